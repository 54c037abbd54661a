/*
 * Drives the data controller with hand-made NFT lists and checks what it stores, asks the local
 * service for and announces. The fixture swaps the login fixture's service for one with known
 * balances and reward windows, logs in, then records the controller's events. A test usually
 * starts by invoking the discovery's event or a level completion and steps the world until the
 * answer shows. The controllers keep static state, so it is reset both before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "starlume_sdk/core/level_events.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"
#include "starlume_sdk/nft/starlume_data_controller.h"
#include "tests/starlume/core/starlume_fixture.h"

namespace nft_test {
namespace {

using starlume::core::LevelEvents;
using starlume::core::StarlumeController;
using starlume::nft::NftData;
using starlume::nft::StarlumeCallsController;
using starlume::nft::StarlumeDataController;

constexpr const char* kWallet = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";

NftData Nft(const std::string& id, const std::string& balance = "0") {
  NftData nft;
  nft.NftId = id;
  nft.OwnerAddress = kWallet;
  nft.NftBalance = balance;
  return nft;
}

// The data controller against the local SL, logged in, whose balance and window tables the test sets.
class DataControllerTest : public starlume_test::StarlumeLoginTest {
 protected:
  // Static state is cleared first, so that nothing of an earlier test reaches this one. The
  // inherited service is then stopped and replaced, and NewProcess runs last, once the new tables
  // are being served.
  DataControllerTest() {
    StarlumeDataController::Reset();
    StarlumeCallsController::Reset();
    LevelEvents::Reset();
    service->Stop();
    services::SlService::Options options;
    options.dataDir = dir.File("sl-tables");
    options.domain = starlume_test::kDomain;
    services::SlServiceSettings settings;
    settings.apiKeys.push_back(starlume_test::kApiKey);
    // The second field is the NFT's id and the third its balance text. Ids 2 and 3 carry the
    // unusable balances, an empty text and a negative number.
    settings.tokenBalances = {{"", "1", "12"},    {"", "2", ""},  {"", "3", "-3"},
                              {"", "5", "250.5"}, {"", "6", "1"}, {"", "7", "1"}};
    // Windows are in seconds, while the controller reports whole minutes: 3599 gives 59 and 59
    // gives 0. Ids 6 and 7 lie far outside the range of an int of minutes.
    settings.rewardingWindows = {
        {"1", 3599}, {"2", 59}, {"3", 0}, {"5", 7200}, {"6", 9223372036854775807}, {"7", -9223372036854775807}};
    options.settings = settings;
    auto started = services::SlService::Start(options);
    EXPECT_TRUE(started.ok()) << started.error();
    if (started) service = std::move(*started);
    NewProcess();
  }
  ~DataControllerTest() override {
    controller.Dispose();
    StarlumeDataController::Reset();
    StarlumeCallsController::Reset();
    LevelEvents::Reset();
  }

  void SetUp() override {
    AddDispatcher();
    LogIn();
    StarlumeController::WalletData().WalletAddress = kWallet;
    controller.Init();
    StarlumeDataController::AllNftDatasUpdateCompleted().Subscribe(
        [this](const std::vector<NftData>& nfts) { completed.push_back(nfts); });
    // This event and the completion below write to the same vector, so a test can check which of
    // the two came first.
    StarlumeDataController::SelectedNftGone().Subscribe([this] { order.push_back("gone"); });
    StarlumeDataController::AllNftDatasUpdateCompleted().Subscribe(
        [this](const std::vector<NftData>&) { order.push_back("completed"); });
    StarlumeDataController::RewardsForLevelReceived().Subscribe(
        [this](const std::string& current, const std::string& earned) {
          rewards.push_back({current, earned});
        });
  }

  // Hands `nfts` over as a discovery does and steps until the balances are in.
  void Refresh(const std::vector<NftData>& nfts) {
    StarlumeCallsController::NftDatasRefreshed().Invoke(nfts);
    // The wait ends as soon as completed holds something, so a test that refreshes a second time
    // must clear it first or it returns at once. A failed assertion here leaves only this helper,
    // not the test.
    ASSERT_TRUE(StepUntil([&] { return !completed.empty(); }));
  }
  int Requests(const std::string& name) const {
    int count = 0;
    // Counts requests whose body contains the name, each once however often it occurs there, over
    // all that the service has recorded.
    for (const auto& request : service->Requests()) count += request.body.find(name) != std::string::npos ? 1 : 0;
    return count;
  }

  StarlumeDataController controller;
  std::vector<std::vector<NftData>> completed;
  std::vector<std::string> order;
  std::vector<std::pair<std::string, std::string>> rewards;
};

TEST_F(DataControllerTest, BalancesAndWindowsAreAskedForNftByNftAndMarkTheRewardableOnes) {
  Refresh({Nft("1"), Nft("2"), Nft("3")});
  ASSERT_EQ(completed.size(), 1u);
  const auto& nfts = completed[0];
  ASSERT_EQ(nfts.size(), 3u);
  EXPECT_EQ(nfts[0].NftBalance, "12");
  EXPECT_EQ(nfts[0].RemainingRewardWindow, 59);
  EXPECT_TRUE(nfts[0].Rewardable);
  // An empty text and -3 are stored as "0"; a window under a minute is no window.
  EXPECT_EQ(nfts[1].NftBalance, "0");
  EXPECT_EQ(nfts[1].RemainingRewardWindow, 0);
  EXPECT_FALSE(nfts[1].Rewardable);
  EXPECT_EQ(nfts[2].NftBalance, "0");
  // One request per NFT also shows that the unusable balances of 2 and 3 were accepted as answers
  // and not asked for again.
  EXPECT_EQ(Requests("getTokenBalance"), 3);
  EXPECT_EQ(Requests("getRewardingWindow"), 3);
  EXPECT_TRUE(tw.log().Contains("Token Balance Request Succeeded. joqBalance:12, nftId:1"));
  EXPECT_TRUE(tw.log().Contains("RewardingWindowRequestResulted with status:SuccessCompleted, window:3599, nftId:1"));
  ASSERT_TRUE(StarlumeDataController::NftDatas());
  EXPECT_EQ((*StarlumeDataController::NftDatas())[0].NftBalance, "12");
}

TEST_F(DataControllerTest, AWindowOfMoreMinutesThanAWindowHoldsIsHeldToThem) {
  Refresh({Nft("6"), Nft("7")});
  ASSERT_EQ(completed.size(), 1u);
  // The seconds divided by 60 give 153722867280912930 minutes, far above the int maximum, so the
  // result must stop at that maximum instead of wrapping round to a negative window.
  EXPECT_EQ(completed[0][0].RemainingRewardWindow, 2147483647);
  EXPECT_TRUE(completed[0][0].Rewardable);
  EXPECT_EQ(completed[0][1].RemainingRewardWindow, -2147483648);
  // The negative window stays negative when held to the range, and so does not make the NFT
  // rewardable although its balance is 1.
  EXPECT_FALSE(completed[0][1].Rewardable);
  EXPECT_TRUE(
      tw.log().Contains("The rewarding window's secs 9223372036854775807 are more minutes than a window holds"));
}

TEST_F(DataControllerTest, FailingBalanceRequestsShareTheOneWaitOfTheRefresh) {
  // The client sends a failed request again and again; none of its answers succeeds.
  services::Fault refused;
  refused.call = "getTokenBalance";
  service->Faults().Add(refused, 100000);
  double started = tw.world().time().unscaledTime;
  // The balances passed in differ from those in the service's table, so finding "4" and "6"
  // afterwards proves that the old values were kept.
  Refresh({Nft("1", "4"), Nft("2", "5"), Nft("3", "6")});
  double took = tw.world().time().unscaledTime - started;
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0][0].NftBalance, "4");
  EXPECT_EQ(completed[0][2].NftBalance, "6");
  EXPECT_GE(tw.log().Count("Token Balance Request Failed With Status:"), 1);
  // Windows are asked for only after the balances, so a refresh whose balances all fail sends no
  // window request.
  EXPECT_EQ(Requests("getRewardingWindow"), 0);
  // 500 steps of 10 ms in all, not per NFT.
  EXPECT_GE(took, 5.0);
  // Three separate waits, one after another, would take 15 seconds and break this bound.
  EXPECT_LT(took, 10.0);
}

struct GoneCase {
  const char* name;
  const char* storedId;
  // Without a value the wallet's ids are unknown, which is different from an empty list: an
  // unknown set must not make the selection count as gone.
  std::optional<std::vector<std::string>> associated;
  std::vector<std::string> order;
};

class SelectedNft : public DataControllerTest, public testing::WithParamInterface<GoneCase> {};

TEST_P(SelectedNft, IsGoneBeforeTheListIsAnnouncedOnlyWhenNoAssociationOfACompleteReadGaveIt) {
  // Both the stored selection and the associated ids must be in place before the refresh, since
  // they are compared when its list arrives.
  StarlumeDataController::SaveNftId(GetParam().storedId);
  StarlumeCallsController::AssociatedNftIds(GetParam().associated);
  // The list holds NFT 1 only: the others were skipped (too young, a failed download).
  Refresh({Nft("1")});
  EXPECT_EQ(order, GetParam().order);
}

// These must stand above the instantiation: it copies them during static initialisation, which
// follows the order of definition within a source file.
const std::vector<std::string> kGone{"gone", "completed"};
const std::vector<std::string> kStays{"completed"};

INSTANTIATE_TEST_SUITE_P(Cases, SelectedNft,
                         testing::Values(GoneCase{"NotInTheWallet", "9", std::vector<std::string>{"1", "2"}, kGone},
                                         GoneCase{"InTheList", "1", std::vector<std::string>{"1", "2"}, kStays},
                                         // Skipped by the discovery, but still the wallet's.
                                         GoneCase{"SkippedButHeld", "2", std::vector<std::string>{"1", "2"}, kStays},
                                         // A read failed or the refresh read fewer than the wallet holds.
                                         GoneCase{"AssociationsUnknown", "9", std::nullopt, kStays},
                                         // A cleared selection is stored as an empty text.
                                         GoneCase{"ClearedSelection", "", std::vector<std::string>{"1"}, kStays}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataControllerTest, OpeningTheNftListAsksForTheBalancesAgain) {
  // No list has been handed over yet, so this click has nothing to ask for and must not announce a
  // completion.
  StarlumeDataController::NftSelectionPanelClicked().Invoke();
  tw.Step(5);
  EXPECT_TRUE(completed.empty());
  Refresh({Nft("1")});
  completed.clear();
  StarlumeDataController::NftSelectionPanelClicked().Invoke();
  ASSERT_TRUE(StepUntil([&] { return !completed.empty(); }));
  // One request from the refresh and one from the second click; the first click sent none.
  EXPECT_EQ(Requests("getTokenBalance"), 2);
}

struct RewardCase {
  const char* name;
  const char* oldBalance;
  const char* nftId;
  std::vector<std::pair<std::string, std::string>> rewards;
  // The balance kept with the selected NFT afterwards. It takes the service's value even where no
  // reward is announced.
  const char* storedAfter;
};

class LevelReward : public DataControllerTest, public testing::WithParamInterface<RewardCase> {};

TEST_P(LevelReward, IsAskedForFiveSecondsAfterTheLevelAndAnnouncesWhatWasEarned) {
  auto selected = Nft(GetParam().nftId, GetParam().oldBalance);
  StarlumeController::SetSelectedNftData(selected);
  double started = tw.world().time().unscaledTime;
  LevelEvents::LevelCompleted().Invoke(3);
  ASSERT_TRUE(StepUntil([&] { return tw.log().Contains("Token Balance Request Succeeded"); }));
  EXPECT_GE(tw.world().time().unscaledTime - started, 5.0);
  // The log line can come before the announcement, so a few more steps let the event arrive, or
  // show that none does.
  tw.Step(3);
  EXPECT_EQ(rewards, GetParam().rewards);
  EXPECT_EQ(StarlumeController::WalletData().SelectedNftData.NftBalance, GetParam().storedAfter);
}

// Announced amounts have two decimals while the stored text stays as served: 12 minus 10.5 is
// announced as "12.00" and "1.50", but "12" is stored. An unchanged balance announces nothing, and
// neither does an empty earlier one, as there is nothing to subtract from.
INSTANTIATE_TEST_SUITE_P(Cases, LevelReward,
                         testing::Values(RewardCase{"Earned", "10.5", "1", {{"12.00", "1.50"}}, "12"},
                                         RewardCase{"SameBalance", "12", "1", {}, "12"},
                                         // Doubles keep a large balance exact to the cent.
                                         RewardCase{"LargeBalance", "250.25", "5", {{"250.50", "0.25"}}, "250.5"},
                                         RewardCase{"NoEarlierBalance", "", "1", {}, "12"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wallet's address is the wallet flow's to store (tests/starlume/wallet).
TEST_F(DataControllerTest, TheStoredKeysFollowTheSelectionAndTheDisconnection) {
  StarlumeController::WalletConnectedToPolygon().Invoke(kWallet);
  EXPECT_FALSE(StarlumeDataController::HasWalletAddress());
  StarlumeController::SetSelectedNftData(Nft("5"));
  EXPECT_EQ(StarlumeDataController::GetSelectedNftId(), "5");
  EXPECT_EQ(StarlumeDataController::GetOwnerAddress(), kWallet);
  StarlumeController controllerObject;
  controllerObject.Disconnected();
  // Disconnecting removes the selected id's key, but the owner's key stays with an empty text, so
  // HasOwnerAddress alone does not prove that a wallet is known.
  ASSERT_TRUE(StepUntil([] { return !StarlumeDataController::HasSelectedNft(); }));
  EXPECT_TRUE(StarlumeDataController::HasOwnerAddress());
  EXPECT_EQ(StarlumeDataController::GetOwnerAddress(), "");
  controller.Dispose();
  // After Dispose the controller no longer follows the selection, so this one must not be stored.
  StarlumeController::SetSelectedNftData(Nft("5"));
  EXPECT_FALSE(StarlumeDataController::HasSelectedNft());
}

}  // namespace
}  // namespace nft_test
