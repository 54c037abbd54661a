/*
 * Refreshes a wallet's NFTs against a local gateway and checks the reported count and list, the
 * log and the contract calls made. Many tests give the gateway a script, which returns a text to
 * replace an answer and nullopt to leave a call alone; RefreshAndWait then steps the world until
 * the refresh ends. Other tests run single contract reads as coroutines on an object of their own.
 * The endpoint index and the try count are shared by the reads, so some tests check where failures
 * leave them.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/web_request.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"
#include "starlume_sdk/nft/starlume_request_task.h"
#include "tests/starlume/nft/nft_fixture.h"

namespace nft_test {
namespace {

using starlume::nft::NftAge;
using starlume::nft::StarlumeContractMethods;

// `index` counts from 0 and must lie within the configured list, as the access is not checked.
std::string Rpc(int index) { return StarlumeContractMethods::Settings().RPCS[static_cast<std::size_t>(index)]; }

TEST_F(NftTest, AWalletWithoutNftsReportsZeroAndEndsTheRefresh) {
  ASSERT_TRUE(RefreshAndWait(kEmptyWallet));
  EXPECT_EQ(counts, std::vector<int>{0});
  // No list is reported at all, which differs from a refresh that reports an empty one.
  EXPECT_TRUE(refreshed.empty());
  EXPECT_TRUE(tw.log().Contains(std::string("Wallet:") + kEmptyWallet + " Has 0 Amount Of NFTs"));
  EXPECT_TRUE(tw.log().Contains("[WATCH] All Processes Took:"));
  EXPECT_EQ(gateway->CallsOf("getAssociationByAddressIndex"), 0);
  EXPECT_FALSE(tw.log().Contains("OperationCanceledException"));
}

TEST_F(NftTest, TwelveNftsRunFiveAtATimeAndComeInIndexOrderWithoutTheSkippedOnes) {
  ASSERT_TRUE(RefreshAndWait(kWallet));
  EXPECT_EQ(counts, std::vector<int>{12});
  // Twelve NFTs are enough to fill the five places, so this shows both that work overlaps and that
  // the limit holds.
  EXPECT_EQ(mostInWork, 5);
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(Ids(refreshed[0]), kPlayableIds);
  const auto& first = refreshed[0][0];
  EXPECT_EQ(first.Name, "Test NFT 1");
  EXPECT_EQ(first.Description, "Fixture NFT 1");
  EXPECT_EQ(first.OwnerAddress, kWallet);
  ASSERT_EQ(first.Attributes.size(), 1u);
  EXPECT_EQ(first.Attributes[0].Trait_Type, "Index");
  EXPECT_EQ(first.Attributes[0].Value, "1");
  ASSERT_TRUE(first.NftTexture);
  EXPECT_EQ(first.NftTexture->width, 8);
  EXPECT_EQ(tw.log().Count("ownerOfNftId:"), 8);
  EXPECT_TRUE(tw.log().Contains("Not Enough Time Has Passed Since Nft Born. Nft Id:4"));
  EXPECT_TRUE(tw.log().Contains(
      "Error while getting the nft texture from:https://nft.starlume.test/images/broken.png, skipping."));
  EXPECT_TRUE(tw.log().Contains(", URL:https://nft.starlume.test/images/broken.png"));
  EXPECT_TRUE(tw.log().Contains(", URL:https://nft.starlume.test/metadata/missing.json"));
  EXPECT_TRUE(tw.log().Contains("Error while getting the associated nft id:9, skipping."));
  EXPECT_TRUE(tw.log().Contains("Error while getting the associated nft id:11, skipping."));
  // A skipped NFT has to give its place back too, or later refreshes would have fewer than five.
  EXPECT_EQ(starlume::nft::StarlumeRequestTask::PipelinesInWork(), 0);
  // Every association was read, the skipped NFTs' too.
  std::vector<std::string> all;
  for (int id = 1; id <= 12; ++id) all.push_back(std::to_string(id));
  EXPECT_EQ(starlume::nft::StarlumeCallsController::AssociatedNftIds(), all);
}

// The fixture's pictures are 8 pixels a side; the limits are lowered to meet them.
TEST_F(NftTest, APictureOfMorePixelsThanAllowedSkipsItsNftAndALongOneIsKeptSmaller) {
  // Settings are copied, changed and handed back whole. Two NFTs are enough to show both limits.
  auto settings = StarlumeContractMethods::Settings();
  settings.MaxNftCount = 2;
  StarlumeContractMethods::UseSettings(settings);
  // The first number limits the pixels, the second the longer side. 8 by 8 is 64 pixels, more than
  // 32, so the NFT is skipped although its side of 8 is allowed.
  engine::ProcessWebSettings::Get()->pictureLimits = {32, 8};
  ASSERT_TRUE(RefreshAndWait(kWallet));
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_TRUE(refreshed[0].empty());
  EXPECT_TRUE(tw.log().Contains("the image is 8 by 8 pixels, more than the 32 a picture may have"));
  EXPECT_TRUE(tw.log().Contains("Error while getting the nft texture from:"));

  // Now the 64 pixels are allowed but the side of 8 is longer than 4, so the picture is kept at 4
  // by 4 and its NFT stays.
  engine::ProcessWebSettings::Get()->pictureLimits = {64, 4};
  ASSERT_TRUE(RefreshAndWait(kWallet));
  ASSERT_EQ(refreshed.size(), 2u);
  ASSERT_EQ(Ids(refreshed[1]), (std::vector<std::string>{"1", "2"}));
  for (const auto& nft : refreshed[1]) {
    ASSERT_TRUE(nft.NftTexture);
    EXPECT_EQ(nft.NftTexture->width, 4);
    EXPECT_EQ(nft.NftTexture->height, 4);
  }
  EXPECT_TRUE(tw.log().Contains("pixels is longer than 4 a side; it is kept at 4 by 4"));
}

TEST_F(NftTest, AFailedAssociationReadLeavesTheWalletsNftsUnknown) {
  gateway->SetScript([](const GatewayCall& call) -> std::optional<std::string> {
    // The quotes around the 2 keep an argument such as "12" from matching. The read fails on every
    // try, as the script never stops answering this way.
    if (call.method == "getAssociationByAddressIndex" && call.args.find("\"2\"") != std::string::npos) {
      return "RPC Error: busy";
    }
    return std::nullopt;
  });
  ASSERT_TRUE(RefreshAndWait(kWallet));
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(refreshed[0].size(), kPlayableIds.size() - 1);
  // An empty optional, not a shorter list: one missing association makes the wallet's holdings
  // unknown, though the other NFTs are still reported.
  EXPECT_FALSE(starlume::nft::StarlumeCallsController::AssociatedNftIds());
}

TEST_F(NftTest, ATimeoutAnswerMovesTheReadToTheNextEndpointWhereLaterReadsStay) {
  bool answered = false;
  gateway->SetScript([&](const GatewayCall& call) -> std::optional<std::string> {
    // Fails only the first call to the first endpoint; a return to that endpoint would be answered
    // normally and show up in the loop below.
    if (call.rpc == Rpc(0) && !answered) {
      answered = true;
      return "Timeout: the node did not answer in time";
    }
    return std::nullopt;
  });
  ASSERT_TRUE(RefreshAndWait(kWallet));
  EXPECT_TRUE(tw.log().Contains("RPC Set To Index:1, RPC:" + Rpc(1)));
  auto calls = gateway->Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].rpc, Rpc(0));
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_EQ(calls[i].rpc, Rpc(1)) << calls[i].method;
  EXPECT_EQ(StarlumeContractMethods::RPC_INDEX(), 1);
  EXPECT_EQ(StarlumeContractMethods::CURRENT_TRY_COUNT(), 1);
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(Ids(refreshed[0]), kPlayableIds);
}

TEST_F(NftTest, SixFailingAnswersGiveTheSixthTextWithTheTryCountBackAtOne) {
  int failures = 0;
  gateway->SetScript([&](const GatewayCall&) -> std::optional<std::string> {
    // Numbering the answers shows which try's text the read hands back.
    return "RPC Error: answer " + std::to_string(++failures);
  });
  AddDispatcher();
  // A plain component serves only to run the coroutine.
  auto* host = tw.world().CreateGameObject("Reader")->AddComponent<engine::Component>();
  auto result = std::make_shared<std::string>();
  host->StartCoroutine(StarlumeContractMethods::GetTokenURI("1", result));
  ASSERT_TRUE(tw.StepUntilAnswered([&] { return !result->empty(); }));
  EXPECT_EQ(*result, "RPC Error: answer 6");
  EXPECT_EQ(StarlumeContractMethods::CURRENT_TRY_COUNT(), 1);
  // Six tries use the endpoints 0 to 5. The index moves between tries but not after the last one,
  // so it stays at 5.
  EXPECT_EQ(StarlumeContractMethods::RPC_INDEX(), 5);
  auto calls = gateway->Calls();
  ASSERT_EQ(calls.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(calls[static_cast<std::size_t>(i)].rpc, Rpc(i));
}

TEST_F(NftTest, ACountThatIsNoIntegerIsAnEvmErrorAndNoRefresh) {
  gateway->SetScript([](const GatewayCall& call) -> std::optional<std::string> {
    if (call.method == "getAssociationCount") return "Fatal: node down";
    return std::nullopt;
  });
  ASSERT_TRUE(RefreshAndWait(kWallet));
  EXPECT_EQ(gateway->CallsOf("getAssociationCount"), StarlumeContractMethods::MAX_TRY_COUNT);
  // All tries together raise one error, not one each.
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(refreshed.empty());
  EXPECT_TRUE(tw.log().Contains("EVM Error:"));
  EXPECT_TRUE(tw.log().Contains("[WATCH] All Processes Took:"));
}

TEST_F(NftTest, ADisconnectDuringARefreshCancelsItAndASecondRefreshMeanwhileIsDropped) {
  Controller().RefreshNftDatas(kWallet);
  // Waits until an NFT is being worked on, so the disconnect interrupts a refresh that is well
  // under way.
  ASSERT_TRUE(tw.StepUntilAnswered([] { return starlume::nft::StarlumeRequestTask::PipelinesInWork() > 0; }));
  Controller().RefreshNftDatas(kWallet);
  starlume::core::StarlumeController::WalletDisconnected().Invoke(kWallet);
  ASSERT_TRUE(WaitForRefreshEnd());
  EXPECT_TRUE(refreshed.empty());
  // Two refreshes were asked for but one count was read, so the second was dropped and not queued.
  EXPECT_EQ(gateway->CallsOf("getAssociationCount"), 1);
  EXPECT_TRUE(tw.log().Contains("Cancellation requested"));
  EXPECT_TRUE(tw.log().Contains("OperationCanceledException:"));
  EXPECT_TRUE(tw.log().Contains("[WATCH] All Processes Took:"));
  // A full refresh of this wallet logs eight owners, so fewer owner reads show that the rest was
  // given up.
  EXPECT_LT(gateway->CallsOf("ownerOf"), 8);
  // The next refresh runs again.
  ASSERT_TRUE(RefreshAndWait(kWallet));
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(Ids(refreshed[0]), kPlayableIds);
}

TEST_F(NftTest, ACountAboveTheMostOneRefreshReadsIsThatMostWithAWarning) {
  auto settings = StarlumeContractMethods::Settings();
  settings.MaxNftCount = 3;
  StarlumeContractMethods::UseSettings(settings);
  ASSERT_TRUE(RefreshAndWait(kWallet));
  // The listener hears the wallet's real count of 12, while only 3 associations are read.
  EXPECT_EQ(counts, std::vector<int>{12});
  EXPECT_EQ(gateway->CallsOf("getAssociationByAddressIndex"), 3);
  EXPECT_TRUE(tw.log().Contains("above the most one refresh reads"));
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(Ids(refreshed[0]), (std::vector<std::string>{"1", "2", "3"}));
  // Three of twelve would be a partial list, so the associations count as unknown.
  EXPECT_FALSE(starlume::nft::StarlumeCallsController::AssociatedNftIds());
}

TEST_F(NftTest, AnAgeCheckThatNeverGetsAnAnswerEndsAndSkipsTheNft) {
  gateway->SetScript([](const GatewayCall& call) -> std::optional<std::string> {
    if (call.method == "gameplayLock") return "Error: node busy";
    return std::nullopt;
  });
  auto settings = StarlumeContractMethods::Settings();
  settings.MaxNftCount = 1;
  StarlumeContractMethods::UseSettings(settings);
  ASSERT_TRUE(RefreshAndWait(kWallet));
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_TRUE(refreshed[0].empty());
  // Each of the check's six starts reads the lock on up to six endpoints.
  EXPECT_LE(gateway->CallsOf("gameplayLock"),
            StarlumeContractMethods::MAX_TRY_COUNT * StarlumeContractMethods::MAX_TRY_COUNT);
  // The metadata is read only after the age check has passed, so an unanswered lock saves that
  // call.
  EXPECT_EQ(gateway->CallsOf("tokenURI"), 0);
  EXPECT_TRUE(tw.log().Contains("could not be read from any endpoint"));
}

// The age check of one NFT run to its end on the stepped world.
class AgeCheckTest : public NftTest {
 protected:
  NftAge CheckAge(const std::string& nftId) {
    AddDispatcher();
    auto* host = tw.world().CreateGameObject("Reader")->AddComponent<engine::Component>();
    // Starts as Failed, so a check that ends without writing an answer is not taken for a passed
    // one.
    auto age = std::make_shared<NftAge>(NftAge::Failed);
    bool done = false;
    // The values come in as parameters, which the coroutine keeps in its own frame; captures would
    // live only as long as the lambda object.
    auto check = [](std::string nftId, std::shared_ptr<NftAge> age, bool* done) -> engine::Routine {
      {
        auto run = StarlumeContractMethods::IsEnoughTimePassedAfterNftBorned(nftId, {}, age);
        co_await run;
      }
      *done = true;
    };
    host->StartCoroutine(check(nftId, age, &done));
    EXPECT_TRUE(tw.StepUntilAnswered([&] { return done; }));
    return *age;
  }
};

TEST_F(AgeCheckTest, AnItemAnswerWithAnErrorWordAfterEveryTryStartsTheAgeCheckAgainFromTheLock) {
  int failures = 0;
  gateway->SetScript([&](const GatewayCall& call) -> std::optional<std::string> {
    // Fails one whole round of tries and then stops, so the second round gets the gateway's own
    // answer.
    if (call.method == "items" && failures < StarlumeContractMethods::MAX_TRY_COUNT) {
      ++failures;
      return "Error: try again";
    }
    return std::nullopt;
  });
  EXPECT_EQ(CheckAge("1"), NftAge::OldEnough);
  // One lock read for each start of the check. With six tries, the items are read six times in the
  // first start and once in the second, seven in all.
  EXPECT_EQ(gateway->CallsOf("gameplayLock"), 2);
  EXPECT_EQ(gateway->CallsOf("items"), StarlumeContractMethods::MAX_TRY_COUNT + 1);
}

// A lock and a birth value as the gateway answers them, with the verdict and whether the lock was
// outside its range.
struct LockCase {
  const char* name;
  std::string lock;
  std::string dob;
  NftAge age;
  bool warned;
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class GameplayLockCases : public AgeCheckTest, public testing::WithParamInterface<LockCase> {};

// The lock is seconds in 32 bits; an answer outside them is held to them instead of overflowing.
TEST_P(GameplayLockCases, DecideTheAgeWithoutOverflow) {
  const auto& c = GetParam();
  gateway->SetScript([&](const GatewayCall& call) -> std::optional<std::string> {
    if (call.method == "gameplayLock") return c.lock;
    // The birth value goes in as a JSON string, so even the smallest 64-bit number arrives
    // unchanged as text.
    if (call.method == "items") return R"({"dob":")" + c.dob + R"(","summoned":"false"})";
    return std::nullopt;
  });
  EXPECT_EQ(CheckAge("1"), c.age);
  // Compared with `warned` in both directions: a lock within the range must not cause the warning.
  EXPECT_EQ(tw.log().Contains("gameplayLock answered " + c.lock + " seconds, outside 0 to 4294967295"), c.warned);
}

// 4294967296 is one above the range and is held to 4294967295, which still leaves a birth of 0 too
// young. The negative lock is held to 0, so a birth of 1 is old enough. The largest lock passes
// only with the earliest birth, which lies further back than even the held lock reaches.
INSTANTIATE_TEST_SUITE_P(Answers, GameplayLockCases,
                         testing::Values(LockCase{"AnHour", "3600", "0", NftAge::OldEnough, false},
                                         LockCase{"AnHourForANftBornNow", "3600", "9999999999999", NftAge::TooYoung,
                                                  false},
                                         LockCase{"Int64Max", "9223372036854775807", "0", NftAge::TooYoung, true},
                                         LockCase{"Int64MaxAndTheEarliestBirth", "9223372036854775807",
                                                  "-9223372036854775808", NftAge::OldEnough, true},
                                         LockCase{"AboveUint32", "4294967296", "0", NftAge::TooYoung, true},
                                         LockCase{"Negative", "-9223372036854775808", "1", NftAge::OldEnough, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NftTest, TheAssociationListIsSplitAndHasNftMatchesAnIdExactly) {
  AddDispatcher();
  auto* host = tw.world().CreateGameObject("Reader")->AddComponent<engine::Component>();
  auto list = std::make_shared<std::vector<std::string>>();
  // Both flags start as the opposite of what is expected, so a read that writes nothing fails the
  // test.
  auto held = std::make_shared<bool>(false);
  auto notHeld = std::make_shared<bool>(true);
  int done = 0;
  auto read = [](std::shared_ptr<std::vector<std::string>> list, std::shared_ptr<bool> held,
                 std::shared_ptr<bool> notHeld, int* done) -> engine::Routine {
    {
      auto all = StarlumeContractMethods::GetAddressAssociations(kWallet, list);
      co_await all;
    }
    {
      auto has = StarlumeContractMethods::HasNft(kWallet, "12", held);
      co_await has;
    }
    {
      // The wallet holds "2", but the trailing space makes this another id; neither trimming nor a
      // partial match may find it.
      auto has = StarlumeContractMethods::HasNft(kWallet, "2 ", notHeld);
      co_await has;
    }
    *done = 1;
  };
  host->StartCoroutine(read(list, held, notHeld, &done));
  ASSERT_TRUE(tw.StepUntilAnswered([&] { return done == 1; }));
  ASSERT_EQ(list->size(), 12u);
  EXPECT_EQ(list->front(), "1");
  EXPECT_EQ(list->back(), "12");
  EXPECT_TRUE(*held);
  EXPECT_FALSE(*notHeld);
  EXPECT_TRUE(tw.log().Contains("Trying rpc:" + Rpc(0)));
}

}  // namespace
}  // namespace nft_test
