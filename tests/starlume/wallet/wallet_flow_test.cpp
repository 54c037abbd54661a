/*
 * Runs the SDK controller's wallet flow against a local bridge relay with its registry and a
 * simulated wallet, and checks the resulting events, stored address and log. WalletFlowTest sets
 * these parts up and records the controller's events as strings. A test prepares its conditions,
 * calls Start, and then steps the world until an expected event or count appears, since the
 * answers arrive some steps later. Links the game opens go to the simulated wallet, whose pause
 * and resume are posted back to the world. PanelWalletFlowTest adds the panel, so that taps drive
 * the same path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/ui/query.h"
#include "engine/web_request.h"
#include "platform/wallet/app_check.h"
#include "services/wallet/local_bridge_relay.h"
#include "services/wallet/local_wallet_app.h"
#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"
#include "starlume_sdk/nft/starlume_data_controller.h"
#include "starlume_sdk/ui/nft_images_view.h"
#include "starlume_sdk/ui/panel_template.h"
#include "starlume_sdk/ui/popups.h"
#include "starlume_sdk/ui/starlume_view_controller.h"
#include "starlume_sdk/wallet/starlume_wallet_check_controller.h"
#include "starlume_sdk/wallet/starlume_wallet_flow.h"
#include "tests/services/wallet/wallet_fixture.h"
#include "tests/starlume/core/starlume_fixture.h"

namespace starlume_test {
namespace {

using namespace starlume::core;
using services::wallet::LocalBridgeRelay;
using services::wallet::LocalWalletApp;
using standin::wallet::LocalAppCheck;
using starlume::nft::StarlumeCallsController;
using starlume::nft::StarlumeDataController;

// The simulated wallet answers with the first address, while the second is only stored beforehand.
// The address in an event therefore tells a new connection from a restored one.
constexpr const char* kAccount = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";
constexpr const char* kSaved = "0x00000000000000000000000000000000000000aa";

// The name is put into the JSON without escaping, so it must be plain text, such as "MetaMask", or
// "None" for no default wallet.
std::string HostAsset(const std::string& defaultWallet) {
  return R"({"DefaultWallet": ")" + defaultWallet + R"(", "waitForWalletOnStart": true, "chainId": 137,
             "AppName": "Court", "AppUrl": "https://court.game.test"})";
}

// The controller with its wallet flow against the local relay, registry and simulated wallet, whose
// pause and resume reach the test's world.
class WalletFlowTest : public StarlumeTest {
 protected:
  // The data path, the wallet classes, the asset and the web settings must all be in place before
  // Start makes the controller, which is why this constructor makes none itself.
  WalletFlowTest() {
    engine::Device::Update([&](engine::DeviceFacts& facts) { facts.persistentDataPath = dir.path(); });
    starlume::wallet::RegisterWalletSdkClasses();
    WriteAsset("Starlume/WalletConnect", HostAsset("MetaMask"));
    LocalBridgeRelay::Options options;
    // The variable says where the assets are; without it the path is taken relative to the working
    // directory.
    const char* assets = std::getenv("COURT_ASSETS_DIR");
    options.registryDir = std::filesystem::path(assets ? assets : "assets") / "Wallet" / "Registry";
    options.caFile = dir.File("wallet-ca.pem");
    relay = std::move(LocalBridgeRelay::Start(options)).value();
    // The game's requests and the simulated wallet both use the relay's web settings, so the two
    // sides meet at the same local relay.
    engine::ProcessWebSettings::Set(std::make_shared<engine::WebSettings>(relay->WebSettings()));
    LocalWalletApp::Settings settings;
    settings.web = relay->WebSettings();
    wallet = std::make_unique<LocalWalletApp>(settings);
    // The notice is posted, so the pause runs as part of the world's own work and not inside the
    // wallet's call. The lambda holds a plain pointer to the world, so the wallet has to be gone
    // before the world is.
    auto* world = &tw.world();
    wallet->SetGameNotice(
        [world](bool paused) { world->Post([world, paused] { world->SendApplicationPause(paused); }); });
    wallet->ListenToOpenedLinks();
    StarlumeController::WalletPrepared().Subscribe([this] { ++prepared; });
    StarlumeController::SocketDisconnected().Subscribe([this] { events.push_back("SocketDisconnected"); });
    StarlumeController::WalletConnectedToPolygon().Subscribe(
        [this](const std::string& address) { events.push_back("Polygon " + address); });
    StarlumeController::WalletConnectedToNotPolygon().Subscribe([this](const std::string& address, int chain) {
      events.push_back("NotPolygon " + address + " " + std::to_string(chain));
    });
    StarlumeController::WalletDisconnected().Subscribe(
        [this](const std::string& address) { events.push_back("Disconnected " + address); });
    StarlumeController::Error().Subscribe(
        [this](ErrorReason reason) { events.push_back("Error " + engine::EnumName(reason)); });
  }
  // The controller goes first, with a step to finish its destruction, while the wallet and relay
  // it talks to still exist. The wallet follows and the relay comes last of the three. The
  // remaining lines clear state shared by the whole process, including handlers that may hold a
  // finished test's variables.
  ~WalletFlowTest() override {
    if (controller) tw.world().Destroy(&controller->gameObject());
    tw.Step();
    wallet.reset();
    relay.reset();
    engine::ProcessWebSettings::Reset();
    LocalAppCheck::ResetInstalled();
    SetWalletFlowMaker(nullptr);
    starlume::wallet::StarlumeWalletCheckController::AnySupportedWalletInstalled().Clear();
    starlume::wallet::WalletConnect::WalletPrepared().Clear();
  }

  // Call this after setting the wallet's mode or chain, the stored address and the assets, because
  // the flow begins here. The login is raised through the main thread dispatcher, so its handlers
  // run within a step, and the two steps that follow give it time to arrive.
  void Start() {
    StarlumeController::Initialize();
    tw.Step();
    controller = tw.world().FindObjectOfType<StarlumeController>();
    ASSERT_NE(controller, nullptr);
    MainThreadDispatcher::AddMainThreadCallback([] { SLPlatformController::WavroPlatformLoggedIn().Invoke(); }, 0,
                                                false);
    tw.Step(2);
  }
  // Steps the world until the condition holds and returns false once the 30 seconds have run out,
  // so a lost answer fails the test instead of hanging it.
  template <class Pred>
  bool StepUntil(Pred pred) {
    return tw.StepUntilAnswered(std::move(pred), std::chrono::seconds(30));
  }
  // Compares whole strings, so the address and chain must match too: a recorded "NotPolygon" event
  // is not found by asking for "Polygon" with the same address.
  bool Has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }

  std::unique_ptr<LocalBridgeRelay> relay;
  std::unique_ptr<LocalWalletApp> wallet;
  StarlumeController* controller = nullptr;
  // Goes up with each prepared host. The first makes it 1 and its replacement makes it 2, which is
  // how tests wait for a new host.
  int prepared = 0;
  // Keeps the order and the repeats, so a test can also count how often something happened.
  std::vector<std::string> events;
};

// The link is opened only once a host is prepared, because it carries that host's connection. The
// "Account" entry is waited for on its own, as it need not be written by the time the event
// arrives.
TEST_F(WalletFlowTest, AWalletApprovingOnPolygonConnectsWithItsAddress) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return prepared == 1; }));
  EXPECT_TRUE(tw.log().Contains("Setup default wallet MetaMask"));
  EXPECT_TRUE(StarlumeController::IsSocketConnected());

  controller->OpenDeepLink();
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("Polygon ") + kAccount); }));
  EXPECT_TRUE(StarlumeController::IsConnected());
  EXPECT_EQ(StarlumeController::WalletData().ConnectedChainId, 137);
  EXPECT_TRUE(tw.log().Contains("Session Connected Event Received"));
  ASSERT_TRUE(StepUntil([&] { return engine::Prefs::HasKey("Account"); }));
  EXPECT_EQ(engine::Prefs::GetString("Account"), kAccount);
}

// Chain 1 still counts as connected, but not to Polygon. The last check makes sure the Polygon
// event was not raised along with the other one.
TEST_F(WalletFlowTest, AWalletOnAnotherChainStaysConnectedOffPolygon) {
  wallet->SetChainId(1);
  Start();
  ASSERT_TRUE(StepUntil([&] { return prepared == 1; }));
  controller->OpenDeepLink();
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("NotPolygon ") + kAccount + " 1"); }));
  EXPECT_TRUE(StarlumeController::IsConnected());
  EXPECT_FALSE(StarlumeController::IsConnectedToPolygon());
  EXPECT_FALSE(Has(std::string("Polygon ") + kAccount));
}

struct NoAnswer {
  const char* name;
  LocalWalletApp::Mode mode;
};

void PrintTo(const NoAnswer& c, std::ostream* out) { *out << c.name; }

class WalletFlowWithoutAnswer : public WalletFlowTest, public testing::WithParamInterface<NoAnswer> {};

// Just one of the two counters goes up in either mode, so waiting for their sum to reach 1 fits
// both rows. Afterwards the old host's socket drops and a second host is prepared, which leaves
// the socket connected and the wallet not.
TEST_P(WalletFlowWithoutAnswer, ReturningFromTheWalletReplacesTheHostAfterTwoSeconds) {
  wallet->SetMode(GetParam().mode);
  Start();
  ASSERT_TRUE(StepUntil([&] { return prepared == 1; }));
  controller->OpenDeepLink();
  ASSERT_TRUE(StepUntil([&] { return wallet->Answered() + wallet->Ignored() == 1; }));
  ASSERT_TRUE(StepUntil([&] { return Has("SocketDisconnected"); }));
  ASSERT_TRUE(StepUntil([&] { return prepared == 2; }));
  EXPECT_FALSE(StarlumeController::IsConnected());
  EXPECT_TRUE(StarlumeController::IsSocketConnected());
}

INSTANTIATE_TEST_SUITE_P(Cases, WalletFlowWithoutAnswer,
                         testing::Values(NoAnswer{"Rejected", LocalWalletApp::Mode::Reject},
                                         NoAnswer{"Silent", LocalWalletApp::Mode::Silent}),
                         [](const testing::TestParamInfo<NoAnswer>& info) { return info.param.name; });

// The stored address is enough to announce the wallet: no link is opened here. After the
// disconnect WalletData still holds the address, so code must ask IsConnected and not look for an
// empty address.
TEST_F(WalletFlowTest, ASavedWalletIsRestoredOnPolygonAndKeepsItsAddressAfterTheDisconnect) {
  StarlumeDataController::SaveWalletAddress(kSaved);
  Start();
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("Polygon ") + kSaved); }));
  EXPECT_TRUE(StarlumeController::IsConnected());
  EXPECT_TRUE(StarlumeController::IsConnectedToPolygon());

  controller->DisconnectWallet();
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("Disconnected ") + kSaved); }));
  EXPECT_FALSE(StarlumeController::IsConnected());
  EXPECT_EQ(StarlumeController::WalletData().WalletAddress, kSaved);
}

TEST_F(WalletFlowTest, AFailedNftDiscoveryIsAnErrorAndTheSelectedNftGoneDisconnectsTheWallet) {
  // The test assets name no contract endpoint: the restored wallet's discovery fails.
  StarlumeDataController::SaveWalletAddress(kSaved);
  Start();
  ASSERT_TRUE(StepUntil([&] { return Has("Error Other"); }));
  EXPECT_TRUE(tw.log().Contains("EVM Error:"));
  // Raised by hand, because a discovery that failed cannot report a selected NFT as missing. The
  // controller must answer it by disconnecting the wallet.
  StarlumeDataController::SelectedNftGone().Invoke();
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("Disconnected ") + kSaved); }));
  EXPECT_FALSE(StarlumeController::IsConnected());
}

// Connecting over a restored wallet takes two stages. The request first disconnects the restored
// one and opens no link, so the link count is still 0. Once the next host is prepared, the link
// opens without a second request and the wallet answers with its own address.
TEST_F(WalletFlowTest, ConnectWhileARestoredWalletIsShownOpensTheWalletOnceTheNextHostIsPrepared) {
  StarlumeDataController::SaveWalletAddress(kSaved);
  Start();
  ASSERT_TRUE(StepUntil([&] { return prepared == 1 && Has(std::string("Polygon ") + kSaved); }));
  controller->OpenDeepLink();
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("Disconnected ") + kSaved); }));
  EXPECT_EQ(wallet->LinksOpened(), 0);

  // No wallet has been opened yet that would send a resume on its return, so the test sends one
  // itself.
  tw.world().SendApplicationPause(false);
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("Polygon ") + kAccount); }));
  EXPECT_EQ(wallet->LinksOpened(), 1);
  EXPECT_EQ(prepared, 2);
}

TEST_F(WalletFlowTest, NoSupportedWalletInstalledReportsNoWalletAfterInitialized) {
  LocalAppCheck::SetInstalled({{}, {}});
  bool initializedFirst = false;
  // Notes at the moment of the report whether the controller was already initialised, which could
  // not be told afterwards. The instance is checked first, as the report might come before there
  // is one.
  starlume::wallet::StarlumeWalletCheckController::AnySupportedWalletInstalled().Subscribe([&](bool installed) {
    events.push_back(installed ? "Installed" : "NotInstalled");
    initializedFirst = StarlumeController::Instance() && StarlumeController::Instance()->IsInitialized();
  });
  Start();
  ASSERT_TRUE(StepUntil([&] { return Has("Error NoWallet"); }));
  EXPECT_TRUE(Has("NotInstalled"));
  EXPECT_TRUE(initializedFirst);
  EXPECT_FALSE(StarlumeController::AnySupportedWalletInstalled());
}

// The asset replaces the fixture's before Start reads it. The open socket shows that the flow is
// running, and the 120 further steps give a late request or prepared event the chance to appear,
// since an absence cannot be waited for.
TEST_F(WalletFlowTest, NoDefaultWalletAsksTheRegistryNothingAndPreparesNothing) {
  WriteAsset("Starlume/WalletConnect", HostAsset("None"));
  Start();
  ASSERT_TRUE(StepUntil([&] { return relay->OpenSockets() == 1; }));
  tw.Step(120);
  EXPECT_TRUE(relay->RegistryRequests().empty());
  EXPECT_EQ(prepared, 0);
  EXPECT_FALSE(StarlumeController::IsSocketConnected());
}

TEST_F(WalletFlowTest, NeitherTheLogNorAnyStandInFileHoldsTheUriOrTheKey) {
  std::vector<std::string> keys;
  Start();
  ASSERT_TRUE(StepUntil([&] { return prepared == 1; }));
  auto* flow = dynamic_cast<starlume::wallet::StarlumeWalletFlow*>(controller->walletFlow());
  ASSERT_NE(flow, nullptr);
  // The key must be read while this host is the current one, because the disconnect below brings a
  // new host with its own connection. Both keys are collected, so both sessions are searched for.
  keys.push_back(standin::wallet::ConnectionUri::Parse(flow->host()->ConnectURL())->keyHex);
  controller->OpenDeepLink();
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("Polygon ") + kAccount); }));
  controller->DisconnectWallet();
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("Disconnected ") + kAccount) && prepared == 2; }));
  keys.push_back(standin::wallet::ConnectionUri::Parse(flow->host()->ConnectURL())->keyHex);
  controller->OpenDeepLink();
  // Has would already be true from the first connection, so the second is recognised by counting
  // two equal events.
  ASSERT_TRUE(
      StepUntil([&] { return std::count(events.begin(), events.end(), std::string("Polygon ") + kAccount) == 2; }));

  // Finding "approveSession" shows that the files were really written and read. Without it the
  // searches for the keys would also pass on empty text.
  auto files = services::wallet::testing_wallet::AllFileText(dir.path());
  EXPECT_NE(files.find("approveSession"), std::string::npos);
  // A WalletConnect URI begins with "wc:", so a log without that text holds no whole URI.
  for (const auto& line : tw.log().lines()) EXPECT_EQ(line.text.find("wc:"), std::string::npos) << line.text;
  for (const auto& key : keys) {
    EXPECT_FALSE(tw.log().Contains(key));
    EXPECT_EQ(files.find(key), std::string::npos);
  }
}

// The wallet side keeps the connected wallet's address: stored when the wallet is announced on Polygon,
// deleted when it disconnects, and nothing once the flow has stopped following the controller.
TEST_F(WalletFlowTest, TheFlowStoresTheAddressOfTheWalletOnPolygonAndDeletesItOnTheDisconnect) {
  // Start is not called: the flow is made on a plain controller object and the static events are
  // raised by hand, so just the flow's own handling of them is tested.
  StarlumeController controllerObject;
  starlume::wallet::StarlumeWalletFlow flow(controllerObject);
  flow.Subscribe();
  StarlumeController::WalletConnectedToNotPolygon().Invoke(kAccount, 1);
  EXPECT_FALSE(StarlumeDataController::HasWalletAddress());
  StarlumeController::WalletConnectedToPolygon().Invoke(kAccount);
  // The key is spelled out on purpose: renaming it would lose the addresses that players have
  // already stored, and this check would then fail.
  EXPECT_EQ(engine::Prefs::GetString("key-starlume-wallet-address"), kAccount);
  StarlumeController::WalletDisconnected().Invoke(kAccount);
  EXPECT_FALSE(engine::Prefs::HasKey("key-starlume-wallet-address"));
  // Repeats the event that stored the address before. If the entry came back now, a subscription
  // would have survived.
  flow.Unsubscribe();
  StarlumeController::WalletConnectedToPolygon().Invoke(kAccount);
  EXPECT_FALSE(engine::Prefs::HasKey("key-starlume-wallet-address"));
}

// Leaves out the picture and the reward window, as these tests look only at which NFT is picked.
starlume::nft::NftData Nft(const std::string& id) {
  starlume::nft::NftData nft;
  nft.NftId = id;
  nft.OwnerAddress = kAccount;
  nft.NftBalance = "10";
  return nft;
}

// The controller with its panel: the player's taps reach it.
class PanelWalletFlowTest : public WalletFlowTest {
 protected:
  // The panel is registered here, before Start makes the controller, so that the controller's
  // object comes with it. Selections go into the same list as the wallet's events.
  PanelWalletFlowTest() {
    ResetPanel();
    starlume::ui::RegisterStarlumePanel();
    StarlumeController::NftSelected().Subscribe(
        [this](const starlume::nft::NftData& nft) { events.push_back("NftSelected " + nft.NftId); });
  }
  // Destroys the controller before the panel's statics are reset, which the base destructor would
  // do too late. The pointer is set to null so that the base does not destroy it a second time.
  ~PanelWalletFlowTest() override {
    if (controller) tw.world().Destroy(&controller->gameObject());
    controller = nullptr;
    tw.Step();
    ResetPanel();
  }
  static void ResetPanel() {
    starlume::ui::StarlumeViewController::Reset();
    starlume::ui::PopupBaseBehaviour::Reset();
    starlume::ui::NftImageBehaviour::Reset();
    StarlumeDataController::Reset();
    StarlumeCallsController::Reset();
    StarlumeController::UsePanel(nullptr);
  }
  // Steps before the tap so that new controls can be found, and after it so that its handlers have
  // run.
  bool Tap(const std::string& name) {
    tw.Step();
    bool tapped = engine::ui::TapByNameOrText(tw.world(), name);
    tw.Step();
    return tapped;
  }
};

// One long path, because each stage builds on the one before: connect, failed discovery, pick,
// disconnect. The wallet is reached through the panel's button here, and the single opened link
// shows that the tap asked for it once.
TEST_F(PanelWalletFlowTest, ThePanelsConnectNftPickAndDisconnectActOnTheControllerAndTheAddressIsStored) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return prepared == 1; }));
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  ASSERT_TRUE(Tap("StarlumeConnect"));
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("Polygon ") + kAccount); }));
  EXPECT_EQ(wallet->LinksOpened(), 1);
  EXPECT_EQ(engine::Prefs::GetString("key-starlume-wallet-address"), kAccount);
  // The test assets name no contract endpoint: the discovery fails, and the error popup is closed.
  ASSERT_TRUE(StepUntil([&] { return Has("Error Other"); }));
  ASSERT_TRUE(Tap("StarlumePopupClose"));

  // The wallet's NFTs as a discovery and the balance queries would announce them.
  StarlumeCallsController::WalletNftCountReceived().Invoke(2);
  ASSERT_TRUE(Tap("StarlumeNftList"));
  StarlumeDataController::AllNftDatasUpdateCompleted().Invoke({Nft("7"), Nft("9")});
  // The tap goes through the real controller, which keeps the record in WalletData and stores its
  // id through the data controller.
  ASSERT_TRUE(Tap("Nft_9"));
  EXPECT_TRUE(Has("NftSelected 9"));
  EXPECT_EQ(StarlumeController::WalletData().SelectedNftData.NftId, "9");
  EXPECT_EQ(StarlumeDataController::GetSelectedNftId(), "9");

  ASSERT_TRUE(Tap("StarlumeCloseNftList"));
  ASSERT_TRUE(Tap("StarlumeWalletMenu"));
  ASSERT_TRUE(Tap("StarlumeDisconnect"));
  ASSERT_TRUE(StepUntil([&] { return Has(std::string("Disconnected ") + kAccount); }));
  EXPECT_FALSE(StarlumeController::IsConnected());
  EXPECT_FALSE(engine::Prefs::HasKey("key-starlume-wallet-address"));
  // The controller itself empties the selection on a disconnect, and the stored address is gone
  // too, so a later start would have no wallet to restore.
  EXPECT_EQ(StarlumeController::WalletData().SelectedNftData.NftId, "");
}

}  // namespace
}  // namespace starlume_test
