// The game played through court: the first case, the judge room, a playthrough and a lost case.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "sdk/economy/shop_save.h"
#include "tests/app/e2e/court_run.h"

namespace {

using namespace court_e2e;

TEST(CourtExecutable, AFirstCaseAnsweredRightStageByStageReachesTheWinScreenAndMovesTheLevelOn) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  WithoutTheJudgeRoomScene(data);
  // The first case starts by itself; its answers come up 3 s after each stage's talk.
  std::ofstream(dir.File("case.script")) << AfterConsent(
      "8 tap Hear more from both sides\n"
      "14 tap The baker may keep baking\n"
      "22 quit\n");
  auto run = Court("--ui text --fixed-dt 0.05 --data-dir " + data + " --script " + dir.File("case.script") + " --log " +
                   dir.File("case.log") + " </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("case.log"));
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  EXPECT_TRUE(Has(log, "Info: <color=white>CompleteLevel</color> uniqueLevelID:1\n")) << log;
  EXPECT_TRUE(Has(run.output, "Case won")) << run.output;
  // The screen tells that the last answer was judged right.
  auto answered = run.output.rfind(") The baker may keep baking");
  ASSERT_NE(answered, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("  ~ Right Verdict\n", answered), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Wrong Verdict"), std::string::npos) << run.output;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["BonusPopUpState"], 0);
  auto saved = engine::json::Parse((*prefs)["Data"].get<std::string>());
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ((*saved)["Game"]["Level"]["Value"], 1);

  // One light impulse per judged answer, each as its answer is decided (the diamonds of the win follow).
  std::vector<std::string> impulses;
  for (const auto& record : JsonLines(data + "/haptics.jsonl")) impulses.push_back(record["impulse"]);
  ASSERT_GE(impulses.size(), 2u);
  EXPECT_EQ(impulses[0], "Light");
  EXPECT_EQ(impulses[1], "Light");
}

// A fresh game: consent, the judge room (its two lines and an answer), the first case won and left with
// "No thanks", and the judge room again; the game's counters are stored.
TEST(CourtExecutable, AFreshGamePlaysTheJudgeRoomTheFirstCaseAndTheJudgeRoomAgain) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  // The room's walk-in shows the next-line button at once; its second line comes 2.5 s after a tap; the
  // case scene opens 7 s after the answer.
  std::ofstream(dir.File("loop.script")) << AfterConsent(
      "5 tap NextLineButton\n"
      "8.5 tap NextLineButton\n"
      "10 tap Send them in\n"
      "25 tap Hear more from both sides\n"
      "31 tap The baker may keep baking\n"
      "39 tap No thanks\n"
      "44 quit\n");
  auto run = Court("--ui text --fixed-dt 0.05 --data-dir " + data + " --script " + dir.File("loop.script") + " --log " +
                   dir.File("loop.log") + " </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("loop.log"));
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  std::size_t at = 0;
  for (const char* line : {"Info: <color=white>StartLevel</color> secretaryUniqLevelID:1\n",
                           "Info: <color=white>CompleteLevel</color> secretaryUniqLevelID:1\n",
                           "Info: <color=white>StartLevel</color> uniqueLevelID:1\n",
                           "Info: <color=white>CompleteLevel</color> uniqueLevelID:1\n",
                           "Info: <color=white>StartLevel</color> secretaryUniqLevelID:2\n"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in order\n" << log;
  }
  EXPECT_TRUE(Has(run.output, "Good morning, Your Honour!")) << run.output;
  EXPECT_TRUE(Has(run.output, "Get X3")) << run.output;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["Coins"], (*prefs)["plix-game-economics-module-coin-amount"]);
  EXPECT_GT((*prefs)["SkinFill"].get<double>(), 0);
  EXPECT_EQ((*prefs)["MinRange"], 0);
  EXPECT_EQ((*prefs)["MaxRange"], 17);
}

// The shop save of a data folder: the unlocked ids of a rarity (none when the save or the rarity is
// missing) and the id in use (-1 for none).
struct ShopState {
  std::vector<int> unlocked;
  int inUse = -1;
};

ShopState ShopOf(const std::string& data, plix::economy::ItemRarity rarity) {
  ShopState state;
  auto bytes = ReadFile(data + "/plix-game-economics-module-shop-unlocked-items.save");
  auto save = plix::economy::ReadShopSave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!save.ok()) return state;
  if (auto* unlocked = save->UnlockedShopItems.Find(rarity)) {
    for (int i = 0; i < unlocked->Count(); ++i)
      state.unlocked.push_back(unlocked->Items()[static_cast<std::size_t>(i)]);
  }
  if (auto* inUse = save->InUseItemIds.Find(rarity)) state.inUse = *inUse;
  return state;
}

// The start and complete lines of the judge room (the secretary's level) and the case of each visit in
// `visits`, in order, with the bonus level's lines after the case that `bonusAfter` names.
std::vector<std::string> VisitLines(int visits, int bonusAfter) {
  std::vector<std::string> lines;
  auto add = [&lines](const char* what, const std::string& id) {
    lines.push_back("Info: <color=white>" + std::string(what) + "</color> " + id + "\n");
  };
  for (int n = 1; n <= visits; ++n) {
    for (const char* id : {"secretaryUniqLevelID:", "uniqueLevelID:"}) {
      add("StartLevel", id + std::to_string(n));
      add("CompleteLevel", id + std::to_string(n));
    }
    if (n == bonusAfter) {
      add("StartLevel", "uniqueBonusLevelID:" + std::to_string(n + 1));
      add("CompleteLevel", "uniqueBonusLevelID:" + std::to_string(n + 1));
    }
  }
  add("StartLevel", "secretaryUniqLevelID:" + std::to_string(visits + 1));
  return lines;
}

// Where the first of `lines` is missing from `log` in their order, or "" when all are there.
std::string MissingInOrder(const std::string& log, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const auto& line : lines) {
    at = log.find(line, at);
    if (at == std::string::npos) return line;
    at += line.size();
  }
  return {};
}

// A fresh game played through six judge-room visits and their cases as a player taps it, each step
// waiting for what it taps: the x3 reward taken once (its rewarded ad watched to the end), the outfit
// offer before case 3 declined, the full skin of the fourth win declined, the answer of case 4 paid
// with coins, and the bonus scene after case 5 played (its ad watched) and won.
TEST(CourtExecutable, AScriptedPlaythroughOfSixVisitsWithTheirRewardsOffersAndTheBonusKeepsTheGamesCounters) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  std::ofstream(dir.File("play.script")) << AfterConsent(
      R"(# visit 1: the morning brief; the noisy oven; "Get X3" with its ad watched to the end
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await Send them in
+1 await Hear more from both sides
+1 await The baker may keep baking
+1 await Get X3
+1 await Continue
# visit 2: the busy docket; the leaking roof
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await Let us begin
+1 await Start
+1 await Show me the letters
+1 await The landlord mends the roof
+1 await NoThanksButton
# visit 3: the outfit offer declined; the borrowed ladder
+0.5 await NoThanksDressButton
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await Bring them in
+1 await Start
+1 await Call a witness
+1 await Look behind the shed
+1 await The gardener apologises
+1 await NoThanksButton
# visit 4: the stolen bicycle, its camera paid with 40 coins; the full skin declined
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await Let me see
+1 await Start
+1 await Ask where it was found
+1 await Check the street camera
+1 await NoThanksSkinButton
+1 await NoThanksButton
# visit 5: the missing cake; then the bonus scene, played with its ad and answered
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await Call them in
+1 await Start
+1 await Read the order slip
+1 await The chef brings the candles
+1 await NoThanksButton
+1 await PlayBonusButton
+1 await Heaven
+1 await BonusWinContinueButton
# visit 6: the toll bridge; the dragon's toll
+0.5 await NextLineButton
+0.5 await NextLineButton
+0.5 await I am ready
+1 await Start
+1 await Weigh the cart
+1 await One toll per cart
+1 await The town mends the bridge
+1 await NoThanksButton
# the seventh room
+1 await Show me the painting
+1 quit
)");
  auto run = Court("--fixed-dt 0.05 --data-dir " + data + " --script " + dir.File("play.script") + " --log " +
                   dir.File("play.log") + " </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("play.log"));
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  EXPECT_FALSE(Has(log, "did not become tappable")) << log;
  EXPECT_EQ(MissingInOrder(log, VisitLines(6, 5)), "") << log;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto saved = engine::json::Parse((*prefs)["Data"].get<std::string>());
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ((*saved)["Game"]["Level"]["Value"], 6);
  // 100 to start, 50 a win, 100 for the x3, 200 for the bonus, less the paid answer's 40.
  EXPECT_EQ((*prefs)["plix-game-economics-module-coin-amount"], 100 + 6 * 50 + 100 + 200 - 40);
  EXPECT_EQ((*prefs)["Coins"], (*prefs)["plix-game-economics-module-coin-amount"]);
  // Declined at the fourth win, then two more wins of a quarter each.
  EXPECT_DOUBLE_EQ((*prefs)["SkinFill"].get<double>(), 0.5);
  auto skins = ShopOf(data, plix::economy::ItemRarity::Common);
  EXPECT_TRUE(skins.unlocked.empty());
  // The skin the next fill offers: a position among the locked gavel skins.
  EXPECT_GE((*prefs)["SkinIndex"].get<int>(), 0);
  EXPECT_EQ((*prefs)["BonusLevelNumber"], 1);
  EXPECT_EQ((*prefs)["BonusFillCount"], 1);
  EXPECT_EQ((*prefs)["MinRange"], 0);
  EXPECT_EQ((*prefs)["MaxRange"], 17);
  // The outfit offer declined: the secretary still wears her own outfit, the only one unlocked.
  auto outfits = ShopOf(data, plix::economy::ItemRarity::Rare);
  EXPECT_EQ(outfits.unlocked, std::vector<int>{0});
  EXPECT_EQ(outfits.inUse, 0);

  // Two rewarded ads, the x3 and the bonus, each watched to its end.
  int shown = 0;
  for (const auto& record : JsonLines(data + "/ad_mediation_sdk.jsonl")) {
    if (record["call"] == "showRewardedAd") ++shown;
    if (record["call"] == "rewardedAdHidden") {
      EXPECT_EQ(record["watchedToEnd"], true);
    }
  }
  EXPECT_EQ(shown, 2);
}

// With losing on, a wrong answer ends the case on the lose screen with a medium impulse, and "No
// thanks" skips the case: the next room is the second.
TEST(CourtExecutable, WithLosingOnAWrongAnswerShowsTheLoseScreenAndNoThanksSkipsTheCase) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  WithRemoteValues(data, R"({"no_lose": false})");
  std::ofstream(dir.File("lose.script")) << AfterConsent(
      "+0.5 await NextLineButton\n"
      "+0.5 await NextLineButton\n"
      "+0.5 await Send them in\n"
      "+1 await The oven must go\n"
      "+1 await No thanks\n"
      "+1 await NextLineButton\n"
      "+1 quit\n");
  auto run = Court("--ui text --fixed-dt 0.05 --data-dir " + data + " --script " + dir.File("lose.script") + " --log " +
                   dir.File("lose.log") + " </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto log = ReadFile(dir.File("lose.log"));
  EXPECT_FALSE(Has(log, "did not become tappable")) << log;
  EXPECT_EQ(MissingInOrder(log, {"Info: <color=white>StartLevel</color> uniqueLevelID:1\n",
                                 "Info: <color=white>FailLevel</color> uniqueLevelID:1\n",
                                 "Info: <color=white>StartLevel</color> secretaryUniqLevelID:2\n"}),
            "")
      << log;
  EXPECT_FALSE(Has(log, "CompleteLevel</color> uniqueLevelID:1")) << log;
  EXPECT_TRUE(Has(run.output, "  Case lost\n")) << run.output;
  // The screen tells that the answer was judged wrong before the lose screen comes up.
  auto answered = run.output.rfind(") The oven must go");
  ASSERT_NE(answered, std::string::npos) << run.output;
  auto told = run.output.find("  ~ Wrong Verdict\n", answered);
  EXPECT_NE(told, std::string::npos) << run.output;
  EXPECT_LT(told, run.output.find("  Case lost\n", answered)) << run.output;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  auto saved = engine::json::Parse((*prefs)["Data"].get<std::string>());
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ((*saved)["Game"]["Level"]["Value"], 1);
  EXPECT_EQ((*prefs)["Coins"], 100);  // a lost case pays nothing
  std::vector<std::string> impulses;
  for (const auto& record : JsonLines(data + "/haptics.jsonl")) impulses.push_back(record["impulse"]);
  EXPECT_NE(std::find(impulses.begin(), impulses.end(), "Medium"), impulses.end());
}

}  // namespace
