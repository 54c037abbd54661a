/*
 * Drives the SDK's panel in a stepped test world and checks which screen, texts, popups and list
 * items it shows as wallet, NFT and reward events arrive. The tests mostly raise the SDK's static
 * events by hand in place of a wallet or contract, and tap the panel's controls by object name or
 * caption. PanelTest builds the panel and holds the shared helpers; fixtures derived from it add a
 * starting state, such as an open NFT list or changed designer data. The events and the panel
 * registration are shared by the whole process, so they are reset around the tests, after the
 * SDK's object has been destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "engine/ui/elements.h"
#include "engine/ui/query.h"
#include "engine/world.h"
#include "starlume_sdk/api/starlume_widget.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"
#include "starlume_sdk/nft/starlume_data_controller.h"
#include "starlume_sdk/ui/nft_images_view.h"
#include "starlume_sdk/ui/panel_template.h"
#include "starlume_sdk/ui/popups.h"
#include "starlume_sdk/ui/starlume_view_controller.h"
#include "tests/starlume/core/starlume_fixture.h"

namespace starlume_test {
namespace {

using namespace starlume::ui;
using starlume::core::ErrorReason;
using starlume::core::NftData;
using starlume::core::StarlumeController;

// Used both as the connected address and as the owner written by Nft(), so the records made here
// belong to the wallet that Connect() announces.
constexpr const char* kWallet = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";

// A record complete enough for a list item and for the selected-NFT screen. The default window of
// 45 minutes lies well above the values below two that are written differently. The texture's name
// carries the id, so a test can tell whose picture is shown: Nft("7") gives "nft-7".
NftData Nft(const std::string& id, std::int32_t window = 45, const std::string& balance = "10") {
  NftData nft;
  nft.NftId = id;
  nft.OwnerAddress = kWallet;
  nft.RemainingRewardWindow = window;
  nft.NftBalance = balance;
  // The 16 bytes are four for each of the 2 x 2 pixels.
  nft.NftTexture = std::make_shared<engine::Texture>(engine::Texture{"nft-" + id, 2, 2, std::vector<std::uint8_t>(16)});
  return nft;
}

// The SDK controller's object from its template, with the panel started as after the platform login.
class PanelTest : public StarlumeTest {
 protected:
  // The order matters: old static state is cleared first, and the panel is registered before
  // Initialize makes the controller's object from it. Init is called by hand because no platform
  // login takes place here that would start the view controller.
  PanelTest() {
    ResetPanel();
    RegisterStarlumePanel();
    StarlumeController::Initialize();
    view = tw.world().FindObjectOfType<StarlumeViewController>(true);
    EXPECT_NE(view, nullptr);
    view->Init();
    // Keeps the picked ids in the order they were raised, so a test can compare the whole sequence
    // and also notice a tap that should have added nothing.
    NftImageBehaviour::NftSelected().Subscribe([this](const NftData& nft) { picked.push_back(nft.NftId); });
    tw.Step();
  }
  // The SDK's object goes first and a step lets its destruction finish, so that its components are
  // gone before the static events they use are reset. The instance is checked because a test may
  // have left none.
  ~PanelTest() override {
    if (auto* controller = StarlumeController::Instance()) tw.world().Destroy(&controller->gameObject());
    tw.Step();
    ResetPanel();
  }
  // These statics outlive a test's world. A handler left in one of them, such as the constructor's
  // lambda that holds this fixture, would run in a later test with a dangling pointer.
  static void ResetPanel() {
    StarlumeViewController::Reset();
    PopupBaseBehaviour::Reset();
    NftImageBehaviour::Reset();
    starlume::api::StarlumeWidget::Reset();
    starlume::nft::StarlumeDataController::Reset();
    starlume::nft::StarlumeCallsController::Reset();
    StarlumeController::UsePanel(nullptr);
  }

  // Sets the state before raising the event, so a handler that reads WalletData already finds the
  // new address and chain. The chain decides the event: 137 raises the Polygon one with the
  // address alone, while 1 raises the other, which carries the chain id too.
  void Connect(int chainId) {
    StarlumeController::SetIsConnected(true);
    StarlumeController::WalletData().WalletAddress = kWallet;
    StarlumeController::WalletData().ConnectedChainId = chainId;
    if (chainId == StarlumeController::POLYGON_CHAIN_ID) {
      StarlumeController::WalletConnectedToPolygon().Invoke(kWallet);
    } else {
      StarlumeController::WalletConnectedToNotPolygon().Invoke(kWallet, chainId);
    }
  }
  // Empties the selection before the event, so handlers no longer find the old NFT. The address in
  // WalletData is left as it is; only the connected flag and the selection change.
  void Disconnect() {
    StarlumeController::SetIsConnected(false);
    StarlumeController::WalletData().SelectedNftData = NftData{};
    StarlumeController::WalletDisconnected().Invoke(kWallet);
  }
  // Stores the record and then passes the stored copy to the event, so that WalletData and the
  // event's argument agree.
  void Select(const NftData& nft) {
    StarlumeController::WalletData().SelectedNftData = nft;
    StarlumeController::NftSelected().Invoke(StarlumeController::WalletData().SelectedNftData);
  }
  // The first step lets objects made or shown since the last frame become tappable, the second
  // lets the tap's effects settle. The result is false when nothing of that name or caption can be
  // tapped, which includes a button that is not interactable.
  bool Tap(const std::string& name) {
    tw.Step();
    bool tapped = engine::ui::TapByNameOrText(tw.world(), name);
    tw.Step();
    return tapped;
  }
  // The one active screen's name, or "" while the panel is hidden.
  std::string Shown() const {
    // The loop below reads each screen's own flag, which stays set while the whole panel is
    // hidden, so a hidden panel has to be ruled out first.
    if (!view->gameObject().activeInHierarchy()) return "";
    std::string shown;
    for (auto* screen : {view->_unCollapsedNotConnectedObject, view->_unCollapsedConnectedNoNftSelectedObject,
                         view->_unCollapsedConnectedNotPolygonChainObject, view->_unCollapsedConnectedNftSelectedObject,
                         view->_unCollapsedConnectedHasNoNftObject, view->_nftsListPanelObject}) {
      // Two active screens would be joined, as in "NotConnectedScreen+NftListScreen". That equals
      // no expected name, so a comparison fails instead of overlooking the second screen.
      if (screen->activeSelf()) shown += (shown.empty() ? "" : "+") + screen->name();
    }
    return shown;
  }
  // Copies the pointers only. An event that rebuilds the list makes them stale, so tests call this
  // again after raising one.
  std::vector<NftImageBehaviour*> Items() const {
    std::vector<NftImageBehaviour*> items;
    for (auto* item : view->_nftImagesView->Items()) items.push_back(item);
    return items;
  }
  // An object of that name, inactive ones included: below the SDK's object, else a live top-level one.
  engine::GameObject* Find(const std::string& name) {
    auto* controller = StarlumeController::Instance();
    if (auto* found = controller ? Below(controller->gameObject(), name) : nullptr) return found;
    return tw.world().Find(name);
  }
  // Searches depth first, starting with the object itself, so among equal names the first in child
  // order is found. An object being destroyed is no match, but its children are still looked at.
  static engine::GameObject* Below(engine::GameObject& object, const std::string& name) {
    if (object.name() == name && !object.IsDestroying()) return &object;
    for (std::size_t i = 0; i < object.transform().childCount(); ++i) {
      if (auto* found = Below(object.transform().GetChild(i)->gameObject(), name)) return found;
    }
    return nullptr;
  }

  // Belongs to the world, not to the fixture. A fixture that destroys and remakes the controller
  // must look it up again.
  StarlumeViewController* view = nullptr;
  std::vector<std::string> picked;
};

// Starting the view picks a screen without showing it: CurrentScreen is already the not-connected
// one while Shown() is still empty. Opening the panel therefore needs no wallet event to have
// something to show.
TEST_F(PanelTest, ThePanelStartsHiddenOnTheNotConnectedScreenAndPopupsAreInitialised) {
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(view->CurrentScreen(), view->_unCollapsedNotConnectedObject);
  EXPECT_TRUE(view->IsInitialized());
  EXPECT_TRUE(tw.log().Contains("[PopupBaseBehaviour] Popup Initialized:ErrorPopup, Not Opened"));
  EXPECT_TRUE(tw.log().Contains("[PopupBaseBehaviour] Popup Initialized:DisconnectWalletPopup, Not Opened"));
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  EXPECT_EQ(Shown(), "NotConnectedScreen");
  ASSERT_TRUE(Tap("StarlumeCollapse"));
  EXPECT_EQ(Shown(), "");
}

// The view controller starts once the SDK has logged in, some frames after its object is made: until
// then the panel is collapsed too, so a person sees only the button that opens it.
class PanelBeforeStartTest : public StarlumeTest {};

// Unlike PanelTest, this calls no Init, so it sees the state the template itself gives the panel
// before the view controller has started.
TEST_F(PanelBeforeStartTest, ThePanelIsCollapsedFromItsFirstFrame) {
  StarlumeViewController::Reset();
  RegisterStarlumePanel();
  StarlumeController::Initialize();
  tw.Step();
  // The snapshot is taken once, after a single step, and both its controls and its texts are
  // searched, since a screen could leak its caption without offering a button.
  auto snapshot = engine::ui::Snapshot(tw.world());
  std::vector<std::string> controls;
  for (const auto& control : snapshot.controls) controls.push_back(control.object->name());
  EXPECT_NE(std::find(controls.begin(), controls.end(), "StarlumeOpenPanel"), controls.end());
  for (const char* hidden : {"StarlumeCollapse", "StarlumeConnect", "StarlumeNftList", "StarlumeWalletMenu"}) {
    EXPECT_EQ(std::find(controls.begin(), controls.end(), hidden), controls.end()) << hidden;
  }
  EXPECT_EQ(std::find(snapshot.texts.begin(), snapshot.texts.end(), "Connect your wallet to play with your NFTs"),
            snapshot.texts.end());
  // The fixture has no teardown of its own, so the test undoes the panel itself, in the order
  // PanelTest's destructor uses: destroy, step, then reset.
  if (auto* controller = StarlumeController::Instance()) tw.world().Destroy(&controller->gameObject());
  tw.Step();
  StarlumeViewController::Reset();
  StarlumeController::UsePanel(nullptr);
}

// Declared ahead because the two types need each other: ScreenCase holds steps that take the
// fixture, and the fixture is parameterised by ScreenCase.
class PanelScreenTest;

// What the text front end draws: the shown screen's texts and its controls, each by name and caption.
TEST_F(PanelTest, ThePanelReadsAsTextsAndNamedControls) {
  // Takes a new snapshot on each call, so the same helper reads the panel before and after it is
  // opened. An entry is the name and the caption with a colon between them, such as
  // "StarlumeOpenPanel:Starlume".
  auto controls = [&] {
    std::vector<std::string> shown;
    for (const auto& control : engine::ui::Snapshot(tw.world()).controls) {
      shown.push_back(control.object->name() + ":" + control.caption);
    }
    return shown;
  };
  auto has = [](const std::vector<std::string>& all, const std::string& one) {
    return std::find(all.begin(), all.end(), one) != all.end();
  };
  tw.Step();
  EXPECT_TRUE(has(controls(), "StarlumeOpenPanel:Starlume"));
  EXPECT_FALSE(has(controls(), "StarlumeConnect:Connect wallet"));

  // Stands in for what the wallet side reports: an open socket, an installed wallet and a prepared
  // connection. The two flags come before the prepared event, so that its handlers find them set.
  StarlumeController::SetIsSocketConnected(true);
  StarlumeController::SetAnySupportedWalletInstalled(true);
  StarlumeController::RaiseWalletPrepared();
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  auto texts = engine::ui::Snapshot(tw.world()).texts;
  EXPECT_TRUE(has(texts, "Connect your wallet to play with your NFTs"));
  EXPECT_TRUE(has(controls(), "StarlumeConnect:Connect wallet"));
  EXPECT_TRUE(has(controls(), "StarlumeCollapse:Close panel"));
}

// One row of the screen table. The steps start with the panel already open, and shown is what
// Shown() must return after them, "" for a hidden panel. The name becomes the end of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct ScreenCase {
  std::string name;
  std::function<void(PanelScreenTest&)> steps;
  std::string shown;
};

// GoogleTest finds this function through the argument's namespace and prints the row by its name;
// without it a failure would print the struct's raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

// The steps are lambdas and a free function outside the class, so the protected helpers they call
// have to be made public here.
class PanelScreenTest : public PanelTest, public ::testing::WithParamInterface<ScreenCase> {
 public:
  using PanelTest::Connect;
  using PanelTest::Disconnect;
  using PanelTest::Select;
  using PanelTest::Tap;
};

// The panel is opened for the row, so a row about the hidden state has to collapse it in its own
// steps. An ASSERT that fails inside the steps leaves only the steps; the screen is still compared
// afterwards.
TEST_P(PanelScreenTest, TheWalletsStateAndThePlayersTapsPickTheScreen) {
  const auto& c = GetParam();
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  c.steps(*this);
  EXPECT_EQ(Shown(), c.shown);
}

// Serves as a row of its own and as the start of others. The count is announced before the tap, as
// it would be by the time a player can open the list. It returns void because ASSERT_TRUE needs
// that, so a failed tap is reported while the caller goes on.
void OpenList(PanelScreenTest& t) {
  t.Connect(137);
  starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(3);
  ASSERT_TRUE(t.Tap("StarlumeNftList"));
}

// The rows vary the chain, the NFT count, the selection and the taps. A count of 0 leads to the
// has-no-NFT screen even from an open list, whereas a count of 3 leaves the open list where it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelScreenTest,
    ::testing::Values(ScreenCase{"ConnectOnPolygonWithNftsNoneSelected",
                                 [](PanelScreenTest& t) {
                                   t.Connect(137);
                                   starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(3);
                                 },
                                 "ConnectedNoNftSelectedScreen"},
                      ScreenCase{"ConnectOnPolygonWithASelectedNft",
                                 [](PanelScreenTest& t) {
                                   // Set without its event, so the connect event alone must lead
                                   // to the selected-NFT screen, by way of what WalletData holds.
                                   StarlumeController::WalletData().SelectedNftData = Nft("7");
                                   t.Connect(137);
                                 },
                                 "ConnectedNftSelectedScreen"},
                      ScreenCase{"ConnectOnAnotherChain", [](PanelScreenTest& t) { t.Connect(1); },
                                 "ConnectedNotPolygonScreen"},
                      ScreenCase{"ConnectOnAnotherChainWhileHiddenThenShow",
                                 [](PanelScreenTest& t) {
                                   // The chain is announced while the panel is hidden. Opening it
                                   // again must show the screen for that event and not the one
                                   // that was showing when it was collapsed.
                                   ASSERT_TRUE(t.Tap("StarlumeCollapse"));
                                   t.Connect(1);
                                   ASSERT_TRUE(t.Tap("StarlumeOpenPanel"));
                                 },
                                 "ConnectedNotPolygonScreen"},
                      ScreenCase{"ZeroNfts",
                                 [](PanelScreenTest& t) {
                                   t.Connect(137);
                                   starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(0);
                                 },
                                 "ConnectedHasNoNftScreen"},
                      ScreenCase{"ZeroNftsThenHideAndShow",
                                 [](PanelScreenTest& t) {
                                   t.Connect(137);
                                   starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(0);
                                   // Collapsing must not lose the choice of screen: after
                                   // reopening, the panel is still on the has-no-NFT screen with
                                   // no further event.
                                   ASSERT_TRUE(t.Tap("StarlumeCollapse"));
                                   ASSERT_TRUE(t.Tap("StarlumeOpenPanel"));
                                 },
                                 "ConnectedHasNoNftScreen"},
                      ScreenCase{"TheListOpens", &OpenList, "NftListScreen"},
                      ScreenCase{"ZeroNftsWhileTheListIsOpen",
                                 [](PanelScreenTest& t) {
                                   OpenList(t);
                                   starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(0);
                                 },
                                 "ConnectedHasNoNftScreen"},
                      ScreenCase{"ThreeNftsWhileTheListIsOpen",
                                 [](PanelScreenTest& t) {
                                   OpenList(t);
                                   starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(3);
                                 },
                                 "NftListScreen"},
                      ScreenCase{"SelectThenCloseTheList",
                                 [](PanelScreenTest& t) {
                                   // A selection does not close the list, as the close button can
                                   // still be tapped. It changes what the list returns to: the
                                   // selected-NFT screen instead of the no-selection one it was
                                   // opened from.
                                   OpenList(t);
                                   t.Select(Nft("7"));
                                   ASSERT_TRUE(t.Tap("StarlumeCloseNftList"));
                                 },
                                 "ConnectedNftSelectedScreen"},
                      ScreenCase{"Disconnect",
                                 [](PanelScreenTest& t) {
                                   t.Connect(137);
                                   starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(3);
                                   t.Disconnect();
                                 },
                                 "NotConnectedScreen"},
                      ScreenCase{"Hide",
                                 [](PanelScreenTest& t) {
                                   t.Connect(137);
                                   ASSERT_TRUE(t.Tap("StarlumeCollapse"));
                                 },
                                 ""}),
    [](const auto& info) { return info.param.name; });

// Counts the view controller's click events, which are what the SDK controller listens to. A tap
// on Connect uses the button up until the wallet is prepared again, so the second tap finds
// nothing it can press and returns false.
TEST_F(PanelTest, TheConnectAndDisconnectButtonsReachTheSdkController) {
  int connects = 0;
  int disconnects = 0;
  StarlumeViewController::ConnectClicked().Subscribe([&] { ++connects; });
  StarlumeViewController::DisconnectClicked().Subscribe([&] { ++disconnects; });
  StarlumeController::SetIsSocketConnected(true);
  StarlumeController::SetAnySupportedWalletInstalled(true);
  StarlumeController::RaiseWalletPrepared();
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  ASSERT_TRUE(Tap("StarlumeConnect"));
  EXPECT_EQ(connects, 1);
  EXPECT_FALSE(Tap("StarlumeConnect")) << "not interactable until the wallet is ready again";

  Connect(137);
  starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(2);
  // The wallet menu leads to the disconnect popup inside the shared container. Confirming there
  // must raise the event once and close both the popup and the container.
  ASSERT_TRUE(Tap("StarlumeWalletMenu"));
  EXPECT_TRUE(Find("StarlumePopups")->activeSelf());
  ASSERT_TRUE(Tap("StarlumeDisconnect"));
  EXPECT_EQ(disconnects, 1);
  EXPECT_FALSE(Find("DisconnectWalletPopup")->activeSelf());
  EXPECT_FALSE(Find("StarlumePopups")->activeSelf());
}

// Two errors open two popups, the second without closing the first. Closing one hides the
// container they share, yet the other keeps its own active flag, which is what activeSelf reads. A
// caller must therefore not take that flag as proof that a popup can be seen.
TEST_F(PanelTest, ClosingOnePopupHidesTheContainerEvenWhileAnotherIsOpen) {
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  StarlumeController::RaiseError(ErrorReason::Other);
  StarlumeController::RaiseError(ErrorReason::NoWallet);
  EXPECT_TRUE(Find("StarlumePopups")->activeSelf());
  Find("NoSupportedWalletPopup")->GetComponent<NoSupportedWalletPopup>()->Close();
  EXPECT_FALSE(Find("StarlumePopups")->activeSelf());
  EXPECT_TRUE(Find("ErrorPopup")->activeSelf());
}

// Help is offered on the selected-NFT screen, so a wallet and a selection are needed before the
// tap. Both are set while the panel is still hidden and show once it opens.
TEST_F(PanelTest, HelpOpensAPopupWithTheDesignersHelpText) {
  Connect(137);
  Select(Nft("7"));
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  ASSERT_EQ(Shown(), "ConnectedNftSelectedScreen");
  ASSERT_TRUE(Tap("Help"));
  EXPECT_TRUE(Find("HelpPopup")->activeInHierarchy());
  auto texts = engine::ui::Snapshot(tw.world()).texts;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Each case won with an NFT selected earns it tokens."), texts.end());
  ASSERT_TRUE(Tap("StarlumePopupClose"));
  EXPECT_FALSE(Find("StarlumePopups")->activeSelf());
}

// Designer data without a help text: the panel offers no Help to tap.
class PanelWithoutHelpTextTest : public PanelTest {
 protected:
  // The base constructor has already built a panel from the full designer data, so that one is
  // destroyed and a second built. The changed asset must be written before the panel is registered
  // again, and view must be looked up again because the old pointer refers to the destroyed
  // object.
  void SetUp() override {
    if (auto* controller = StarlumeController::Instance()) tw.world().Destroy(&controller->gameObject());
    tw.Step();
    ResetPanel();
    // The existing asset is loaded and one key removed, so the help text is the only difference
    // from the data the other tests use.
    auto data = engine::Resources::LoadJson(StarlumePanelData::AssetPath);
    ASSERT_TRUE(data.ok());
    data->erase("HelpText");
    WriteAsset(std::string(StarlumePanelData::AssetPath), data->dump());
    RegisterStarlumePanel();
    StarlumeController::Initialize();
    view = tw.world().FindObjectOfType<StarlumeViewController>(true);
    ASSERT_NE(view, nullptr);
    view->Init();
    tw.Step();
  }
};

// The list button is checked first to show that the screen itself is there and merely lacks Help.
// Find also returns inactive objects, so the null results mean that the button and the popup were
// not made at all, not just hidden.
TEST_F(PanelWithoutHelpTextTest, TheSelectedNftScreenHasNoHelp) {
  Connect(137);
  Select(Nft("7"));
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  ASSERT_EQ(Shown(), "ConnectedNftSelectedScreen");
  EXPECT_TRUE(engine::ui::FindTappable(tw.world(), "StarlumeNftList") != nullptr);
  EXPECT_EQ(Find("StarlumeHelp"), nullptr);
  EXPECT_EQ(Find("HelpPopup"), nullptr);
}

// The field opened names the one popup the reason must open. An empty string equals no popup's
// name, so the row for None expects all of them to stay closed.
struct ErrorCase {
  std::string name;
  ErrorReason reason;
  std::string opened;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class ErrorPopupTest : public PanelTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorPopupTest, EachErrorOpensItsPopup) {
  const auto& c = GetParam();
  StarlumeController::RaiseError(c.reason);
  // Checks the other popups as well as the expected one, including two that no row opens, so an
  // error that opened a second popup would fail here.
  for (const char* popup : {"ErrorPopup", "NoSupportedWalletPopup", "DisconnectWalletPopup", "OpenYourBrowserPopup"}) {
    EXPECT_EQ(Find(popup)->activeSelf(), c.opened == popup) << popup;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorPopupTest,
                         ::testing::Values(ErrorCase{"Other", ErrorReason::Other, "ErrorPopup"},
                                           ErrorCase{"NoWallet", ErrorReason::NoWallet, "NoSupportedWalletPopup"},
                                           ErrorCase{"None", ErrorReason::None, ""}),
                         [](const auto& info) { return info.param.name; });

// The closing is counted rather than noted as a flag, so an announcement made twice would show as
// 2.
TEST_F(PanelTest, TheErrorPopupShowsItsFixedTextAndAnnouncesItsClosing) {
  int closed = 0;
  ErrorPopup::ErrorPopupClosed().Subscribe([&] { ++closed; });
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  StarlumeController::RaiseError(ErrorReason::Other);
  tw.Step();
  auto screen = engine::ui::Snapshot(tw.world());
  EXPECT_NE(std::find(screen.texts.begin(), screen.texts.end(),
                      "Something went wrong, please check your internet and restart the app."),
            screen.texts.end());
  ASSERT_TRUE(Tap("StarlumePopupClose"));
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(Find("ErrorPopup")->activeSelf());
}

// The event carries the new balance first and the earned amount second. The fly-in uses the
// second: "1.50" becomes "+1.50 tokens earned!". It has no parent, so it can appear while the
// panel is collapsed, as it is here.
TEST_F(PanelTest, TheFlyInShowsTheEarnedTokensAndFadesOutOnScaledTime) {
  starlume::nft::StarlumeDataController::RewardsForLevelReceived().Invoke("12.00", "1.50");
  auto* flyIn = Find("StarlumeRewardFlyIn");
  ASSERT_NE(flyIn, nullptr);
  EXPECT_EQ(flyIn->transform().parent(), nullptr) << "a top-level object";
  EXPECT_EQ(flyIn->GetComponentInChildren<engine::ui::Text>()->text, "+1.50 tokens earned!");
  auto* group = flyIn->GetComponent<engine::ui::CanvasGroup>();

  // With a scale of 0, five stepped seconds leave the alpha at 1, which shows that the fade
  // ignores unscaled time. With a scale of 1, one second brings it to about 0.5, so the fade lasts
  // about two seconds. After 1 + 1.1 = 2.1 seconds it is over and the object is gone.
  engine::Time::timeScale(0);
  tw.StepSeconds(5);
  EXPECT_EQ(group->alpha, 1) << "no scaled time passed";
  engine::Time::timeScale(1);
  tw.StepSeconds(1);
  EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
  tw.StepSeconds(1.1);
  EXPECT_EQ(Find("StarlumeRewardFlyIn"), nullptr);
}

// The amounts arrive as text, so one may not be a number. The valid balance "12.00" beside it does
// not help: no fly-in is made, and the log line quotes the amount that was refused.
TEST_F(PanelTest, AnEarnedAmountThatIsNoNumberIsLoggedAndNotShown) {
  starlume::nft::StarlumeDataController::RewardsForLevelReceived().Invoke("12.00", "lots");
  EXPECT_EQ(Find("StarlumeRewardFlyIn"), nullptr);
  EXPECT_TRUE(tw.log().Contains("The earned amount is not a number, no fly-in: lots"));
}

// The status is switched on while the panel is hidden and off once it is open. The same object
// follows both, so the widget does not depend on the panel's state.
TEST_F(PanelTest, TheTopSideWidgetFollowsItsStatusWhetherThePanelIsShownOrHidden) {
  auto* widget = Find("StarlumeTopSideWidget");
  starlume::api::StarlumeWidget::ChangeTopSideWidgetStatus().Invoke(true);
  EXPECT_TRUE(widget->activeSelf());
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  starlume::api::StarlumeWidget::ChangeTopSideWidgetStatus().Invoke(false);
  EXPECT_FALSE(widget->activeSelf());
}

// This screen writes a window of zero as "0 min", where a list item would write "<0min". The text
// is faded as well: an alpha of 100 out of 255 is about 0.39.
TEST_F(PanelTest, TheSelectedNftScreenShowsItsBalanceWindowAndPicture) {
  Connect(137);
  Select(Nft("7", 0, "12.5"));
  ASSERT_TRUE(Tap("StarlumeOpenPanel"));
  EXPECT_EQ(Find("NftBalance")->GetComponent<engine::ui::Text>()->text, "12.5");
  auto* window = Find("RemainingWindow")->GetComponent<engine::ui::Text>();
  EXPECT_EQ(window->text, "0 min");
  EXPECT_NEAR(window->color.a, 100.0f / 255.0f, 1e-6);
  EXPECT_EQ(Find("ProfilePicture")->GetComponent<engine::ui::RawImage>()->texture, "nft-7");

  // A reward puts its first argument, the new balance, on the screen without a new selection, so
  // "12.5" gives way to "15.00". The text is shown as received, trailing zeros included.
  starlume::nft::StarlumeDataController::RewardsForLevelReceived().Invoke("15.00", "2.50");
  EXPECT_EQ(Find("NftBalance")->GetComponent<engine::ui::Text>()->text, "15.00");
  EXPECT_TRUE(tw.log().Contains("Updating Wallet Balance:15.00"));
  Disconnect();
  EXPECT_EQ(Find("ProfilePicture")->GetComponent<engine::ui::RawImage>()->texture, "Starlume/DefaultProfile");
}

// Starts the tests with the list open and three placeholders in it. The taps are checked with
// EXPECT because a constructor cannot use ASSERT, which returns from the function.
class NftListTest : public PanelTest {
 protected:
  NftListTest() {
    Connect(137);
    starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(3);
    EXPECT_TRUE(Tap("StarlumeOpenPanel"));
    EXPECT_TRUE(Tap("StarlumeNftList"));
  }
};

// The count is known before the records, so the list first holds three items that are not
// initialised. The update does not fill these in but replaces them: two records leave two items,
// in the order of the records.
TEST_F(NftListTest, ACountMakesPlaceholdersAndAnUpdateRebuildsTheListFromItsRecords) {
  ASSERT_EQ(Items().size(), 3u);
  for (auto* item : Items()) EXPECT_FALSE(item->Initialized());
  starlume::nft::StarlumeDataController::AllNftDatasUpdateCompleted().Invoke({Nft("7"), Nft("9")});
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_EQ(Items()[0]->gameObject().name(), "Nft_7");
  EXPECT_EQ(Items()[1]->gameObject().name(), "Nft_9");
  // Replaced items are destroyed over the next step, so the children are counted only after it.
  // Two are then left, which shows that none of the three placeholders has stayed behind in the
  // scene.
  tw.Step();
  int alive = 0;
  for (auto* child : Find("NftItems")->GetComponentsInChildren<NftImageBehaviour>(true)) alive += child != nullptr;
  EXPECT_EQ(alive, 2);
  EXPECT_TRUE(tw.log().Contains("Clearing all nft behaviours"));
}

// The selection is an old record of "9" with a balance of 10, and the update brings a newer one
// with 55. The list hands the newer record on through the pick event, so WalletData gets the new
// balance without a tap.
TEST_F(NftListTest, TheSelectedRecordsItemCarriesTheMarkAndTappingItRaisesNothing) {
  StarlumeController::WalletData().SelectedNftData = Nft("9");
  // Turns a pick into a selection, which is the SDK controller's part when a player taps an item.
  // Without it the mark would have no selection event to follow.
  NftImageBehaviour::NftSelected().Subscribe([this](const NftData& nft) { Select(nft); });
  starlume::nft::StarlumeDataController::AllNftDatasUpdateCompleted().Invoke({Nft("7"), Nft("9", 30, "55"), Nft("11")});
  EXPECT_EQ(picked, std::vector<std::string>{"9"}) << "the fresh record of the selected NFT is handed on";
  EXPECT_EQ(StarlumeController::WalletData().SelectedNftData.NftBalance, "55");
  auto marks = [&] {
    std::vector<bool> shown;
    for (auto* item : Items()) shown.push_back(item->_selectionImage->activeSelf());
    return shown;
  };
  EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));

  // Item 9 carries the mark, so tapping it leaves picked at one entry. Tapping 11 adds the second
  // entry, and the mark moves from the middle item to the last.
  ASSERT_TRUE(Tap("Nft_9"));
  EXPECT_EQ(picked.size(), 1u) << "the selected item raises nothing";
  ASSERT_TRUE(Tap("Nft_11"));
  EXPECT_EQ(picked, (std::vector<std::string>{"9", "11"}));
  EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
}

struct WindowCase {
  std::string name;
  std::int32_t minutes;
  std::string shown;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

class NftWindowTest : public NftListTest, public ::testing::WithParamInterface<WindowCase> {};

// From two minutes up the number stands alone, as in "2min". Below that a sign is put before the
// same number, so 1 gives "<1min" and 0 gives "<0min". The rows Two and One lie on either side of
// that limit. The balance must come through unformatted: "1250" gets no separator.
TEST_P(NftWindowTest, TheWindowIsShownInMinutesWithALessThanSignBelowTwo) {
  const auto& c = GetParam();
  starlume::nft::StarlumeDataController::AllNftDatasUpdateCompleted().Invoke({Nft("7", c.minutes, "1250")});
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0]->_remainingWindowText->text, c.shown);
  EXPECT_EQ(Items()[0]->_nftBalanceText->text, "1250");
}

INSTANTIATE_TEST_SUITE_P(Cases, NftWindowTest,
                         ::testing::Values(WindowCase{"FortyFive", 45, "45min"}, WindowCase{"Two", 2, "2min"},
                                           WindowCase{"One", 1, "<1min"}, WindowCase{"Zero", 0, "<0min"}),
                         [](const auto& info) { return info.param.name; });

// A missing texture must not stop the item from being filled. Its window is written and its loaded
// state is shown, with only the pixels left null.
TEST_F(NftListTest, ARecordWithoutAPictureShowsNoPictureAndTheRestOfItsItem) {
  auto nft = Nft("7");
  nft.NftTexture = nullptr;
  starlume::nft::StarlumeDataController::AllNftDatasUpdateCompleted().Invoke({nft});
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0]->_nftRawImage->pixels, nullptr);
  EXPECT_EQ(Items()[0]->_remainingWindowText->text, "45min");
  EXPECT_TRUE(Items()[0]->_loadedObject->activeSelf());
}

class NftListOfFourTest : public NftListTest {
 protected:
  // The base constructor has already opened the list with three placeholders, so the limit of 4
  // applies to the counts a test raises later. The settings are copied and one value changed,
  // which leaves the others as they were.
  NftListOfFourTest() {
    auto settings = starlume::nft::StarlumeContractMethods::Settings();
    settings.MaxNftCount = 4;
    starlume::nft::StarlumeContractMethods::UseSettings(settings);
  }
  // The settings are static, so without this the limit of 4 would carry over into later tests.
  ~NftListOfFourTest() override { starlume::nft::StarlumeContractMethods::Reset(); }
};

// The chain answers the count; the list makes no more placeholders than a refresh reads NFTs.
TEST_F(NftListOfFourTest, ACountAboveTheMostOneRefreshReadsMakesThatManyPlaceholders) {
  // The counts run from the largest 32-bit value down to 5, just one above the limit. Each ends at
  // four items, so a new count replaces the earlier placeholders instead of adding to them, and a
  // huge answer cannot make a huge list.
  for (int count : {2147483647, 1000000, 5}) {
    starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(count);
    EXPECT_EQ(Items().size(), 4u) << count;
  }
  EXPECT_TRUE(tw.log().Contains("The wallet's NFT count 2147483647 is above the most one refresh reads; showing 4"));
  // A negative count is treated as an empty wallet: the four placeholders are dropped and none are
  // made.
  starlume::nft::StarlumeCallsController::WalletNftCountReceived().Invoke(-3);
  EXPECT_TRUE(Items().empty());
}

// The view's own list is empty as soon as the event returns. The objects are looked for only after
// a step, which lets their destruction finish.
TEST_F(NftListTest, ADisconnectEmptiesTheList) {
  starlume::nft::StarlumeDataController::AllNftDatasUpdateCompleted().Invoke({Nft("7"), Nft("9")});
  Disconnect();
  EXPECT_TRUE(Items().empty());
  tw.Step();
  EXPECT_EQ(Find("Nft_7"), nullptr);
  EXPECT_EQ(Find("Nft_9"), nullptr);
}

}  // namespace
}  // namespace starlume_test
