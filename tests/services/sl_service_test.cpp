/*
 * Checks the SL service from the client's side: a service starts on a temp folder, a Thrift client
 * built by ClientOf posts to it, and the answers are compared with the tables in TestSettings.
 * LogIn comes first in the fixture's tests, because the session id it returns goes into the later
 * balance, window and event calls. Events sent through the client change what later balance calls
 * answer, and they can also be read straight from the service's store. The last test leaves the
 * fixture aside and starts the Kelto and SL services together, to see that requests on one port
 * are told apart by host.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/local_services.h"
#include "services/sl_service.h"
#include "tests/services/service_support.h"
#include "tests/support/test_world.h"

namespace {

using namespace backend::sl;
using service_support::ClientOf;
using service_support::Describe;
using services::SlService;

// The service is started for this domain and the client's endpoint is built from it, so the two
// must stay the same.
constexpr const char* kDomain = "sl.court.test";

// Handed to Describe, which calls it for service errors; other errors give their own text.
std::string Text(const ServiceError& error) { return ToString(error); }

// The expected numbers in the tests below are worked out from these values, so a change here means
// recounting them.
services::SlServiceSettings TestSettings() {
  services::SlServiceSettings settings;
  settings.apiKeys = {"test-sl-key"};
  // Wallet, NFT and tokens. NFT 7 has two rows so that a wallet's own row (900) can be told from
  // the one that serves other wallets (15); NFT 9 has none.
  settings.tokenBalances = {{"0xabc", "7", "900"}, {"", "7", "15"}, {"", "8", "3"}};
  settings.rewardingWindows = {{"7", 3600}};
  settings.levelCompletedTokens = "2.5";
  return settings;
}

class SlServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SlService::Options options;
    options.dataDir = dir_.path();
    options.domain = kDomain;
    options.settings = TestSettings();
    auto service = SlService::Start(options);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a null
    // service_ or client_.
    ASSERT_TRUE(service.ok()) << service.error();
    service_ = std::move(*service);
    client_ = ClientOf<Service::Client>(*service_, Endpoint(kDomain));
  }

  std::string LogIn() {
    LoginRequest request;
    request.__set_apiKey("test-sl-key");
    auto outcome = client_->login(request);
    // EXPECT is used because ASSERT can't return from a function that has a result. After a failed
    // login the test goes on with an empty session id, and the failure is already recorded.
    EXPECT_TRUE(outcome.ok()) << Describe(outcome, Text);
    return outcome.ok() ? outcome.value().sessionID : "";
  }

  // Members are destroyed in reverse order: the client goes first, then the service, and last the
  // folder the service keeps its data in.
  testing_support::TempDir dir_;
  std::unique_ptr<SlService> service_;
  std::unique_ptr<Service::Client> client_;
};

TEST_F(SlServiceTest, TokenBalancesAndRewardingWindowsComeFromTheTables) {
  auto session = LogIn();
  struct Balance {
    const char* wallet;
    const char* nft;
    const char* tokens;
  };
  // 0xabc gets 900 from its own row, 0xdef has no row of its own and gets the 15 for NFT 7, and
  // NFT 9, which is in no row, gives "0" and not an error.
  for (const auto& c : std::vector<Balance>{{"0xabc", "7", "900"}, {"0xdef", "7", "15"}, {"0xdef", "9", "0"}}) {
    auto balance = client_->getTokenBalance(session, c.wallet, c.nft);
    ASSERT_TRUE(balance.ok()) << Describe(balance, Text);
    EXPECT_EQ(balance.value().tokens, c.tokens) << c.wallet << " " << c.nft;
    EXPECT_EQ(balance.value().nftID, c.nft);
    EXPECT_EQ(balance.value().ct, ContractType::JOQ);
  }
  auto open = client_->getRewardingWindow(session, "7");
  ASSERT_TRUE(open.ok());
  EXPECT_EQ(open.value().secs, 3600);
  auto closed = client_->getRewardingWindow(session, "8");
  ASSERT_TRUE(closed.ok());
  EXPECT_EQ(closed.value().secs, 0);
  // A Thrift integer that was never sent also reads as 0, so the flag shows that the service did
  // answer 0 for an NFT without a window.
  EXPECT_TRUE(closed.value().__isset.secs);
  // The same wallet and NFT gave 900 above, so the refusal comes from the session alone.
  EXPECT_EQ(Describe(client_->getTokenBalance("stale", "0xabc", "7"), Text),
            "ServiceError(Code: InvalidSession, Msg: The session is not valid)");
}

TEST_F(SlServiceTest, LoginAndEvents) {
  LoginRequest wrong;
  wrong.__set_apiKey("kelto-key");
  EXPECT_EQ(Describe(client_->login(wrong), Text),
            "ServiceError(Code: InvalidSDKAPIKey, Msg: The SDK API key is not valid)");
  auto session = LogIn();
  AnalyticsEvent event;
  event.__set_name("sl_level_completed");
  event.__set_replay_id("sl-1");
  auto tracked = client_->trackEvents(session, {event});
  ASSERT_TRUE(tracked.ok());
  auto stored = service_->Store().Events();
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "sl_level_completed");
}

// Each accepted "Level_Completed" credits the NFT it names once, its repeats and other events nothing.
TEST_F(SlServiceTest, EachAcceptedLevelCompletedCreditsTheSelectedNft) {
  auto session = LogIn();
  auto event = [](const char* name, const char* replayId, const char* nft) {
    AnalyticsEvent e;
    e.__set_name(name);
    e.__set_replay_id(replayId);
    // The credit goes to the NFT in selected_nft_id; the replay id is what marks an event as a
    // repeat.
    e.__set_data({{"level", "5"}, {"selected_nft_id", nft}});
    return e;
  };
  // From this batch r1 credits NFT 7 and r3 credits NFT 8; r2 has another name and credits
  // nothing.
  ASSERT_TRUE(client_
                  ->trackEvents(session, {event("Level_Completed", "r1", "7"), event("Level_Start", "r2", "7"),
                                          event("Level_Completed", "r3", "8")})
                  .ok());
  // The call still succeeds with a repeat in it: r1 is passed over, while r4 is new and credits
  // NFT 7 a second time.
  ASSERT_TRUE(
      client_->trackEvents(session, {event("Level_Completed", "r1", "7"), event("Level_Completed", "r4", "7")}).ok());
  struct Balance {
    const char* nft;
    const char* tokens;
  };
  // NFT 7: 15 + 2 × 2.5 = 20. NFT 8: 3 + 2.5 = 5.5. NFT 9 was named by no event and stays at 0.
  for (const auto& c : std::vector<Balance>{{"7", "20"}, {"8", "5.5"}, {"9", "0"}}) {
    auto balance = client_->getTokenBalance(session, "0xdef", c.nft);
    ASSERT_TRUE(balance.ok()) << Describe(balance, Text);
    EXPECT_EQ(balance.value().tokens, c.tokens) << c.nft;
  }
}

TEST(LocalServices, BothServicesShareOnePortAndTellHostsApart) {
  testing_support::TempDir dir;
  auto services = services::LocalServices::Start({dir.path(), 0, "127.0.0.1", "kelto.court.test", "sl.court.test"});
  ASSERT_TRUE(services.ok()) << services.error();
  auto& local = **services;
  EXPECT_EQ(local.Kelto().Port(), local.Sl().Port());
  EXPECT_EQ(local.CaFile(), std::filesystem::path(dir.path()) / "local-services-ca.pem");
  EXPECT_TRUE(std::filesystem::exists(local.CaFile()));

  auto kelto =
      ClientOf<backend::kelto::Kelto::Client>(local.Kelto(), backend::kelto::SandboxEndpoint("kelto.court.test"));
  auto sl = ClientOf<Service::Client>(local.Sl(), Endpoint("sl.court.test"));
  EXPECT_TRUE(kelto->isConsentNeeded().ok());
  LoginRequest request;
  request.__set_apiKey("court-local-sl");
  EXPECT_TRUE(sl->login(request).ok());
  // One request in each log shows that neither service saw the other's call. This is counted
  // before the stray request below is sent.
  EXPECT_EQ(local.Kelto().Requests().size(), 1u);
  EXPECT_EQ(local.Sl().Requests().size(), 1u);

  // A host neither service answers for: the loopback address itself, which the certificate names.
  auto settings = local.Sl().TransportSettings();
  // Built by hand because ClientOf takes its settings from a service but the URL here must carry
  // the bare address and the shared port.
  auto transport = std::make_shared<backend::runtime::HttpTransport>(
      "https://127.0.0.1:" + std::to_string(local.Port()) + "/rpc", backend::runtime::HttpTransport::Headers{}, "",
      false, settings);
  Service::Client stray(backend::runtime::MakeBinaryProtocol(transport));
  auto answer = stray.login(request);
  // error() is set for failures other than a service error, so the refusal came as an HTTP status
  // and not as a Thrift answer.
  ASSERT_NE(answer.error(), nullptr);
  EXPECT_NE(answer.error()->message().find("421 (Misdirected Request)"), std::string::npos)
      << answer.error()->message();
}

}  // namespace
