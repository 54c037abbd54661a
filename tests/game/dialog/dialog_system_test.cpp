/*
 * Checks what an answer in the court dialog leads to: a verdict, the next stage, a payment, a
 * rewarded ad or a toast. The tests build a scene around an adjusted case, step the world through
 * the opening talk, click and compare the shared journal with the expected notices. Several clear
 * the journal just before the click, so that only its consequences remain. The step lengths follow
 * the dialog's delays, so a change to those delays has to be carried over here.
 */
#include "game/dialog/dialog_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/save/save_load_system.h"
#include "sdk/economy/game_economics_controller.h"
#include "tests/game/dialog/dialog_fixture.h"

namespace {

using game_test::DialogTest;
using game_test::Journal;
using standin::haptics::Impulse;

// Counts the light impulses alone; impulses of another kind do not change the result.
int Lights(const std::vector<Impulse>& played) {
  return static_cast<int>(std::count(played.begin(), played.end(), Impulse::Light));
}

// One verdict case. `setup` adjusts the plain case before the scene is built and may be empty,
// `answer` is 1 or 2, and `notices` is the entire journal from the click to the end of the wait,
// in order.
struct VerdictRow {
  std::string name;
  int stages;
  std::function<void(game::LevelAsset&)> setup;
  int answer;
  Journal notices;
  int stageAfter;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure instead
// of the bytes of the struct.
void PrintTo(const VerdictRow& row, std::ostream* os) { *os << row.name; }

class VerdictTest : public DialogTest, public ::testing::WithParamInterface<VerdictRow> {};

TEST_P(VerdictTest, TheAnswerGivesItsNoticesInOrderAndEndsTheLevelWithItsOutcome) {
  const auto& row = GetParam();
  auto asset = Case(row.stages);
  // Calling an empty std::function throws, so rows without a setup are skipped here.
  if (row.setup) row.setup(asset);
  Build(asset);
  // Two seconds cover both opening lines, so none of their talk notices can land in the cleared
  // journal.
  tw.StepSeconds(2);
  notices.clear();
  Click(row.answer);
  tw.StepSeconds(3.6);
  EXPECT_EQ(notices, row.notices);
  EXPECT_EQ(dialog->currentDialogStage(), row.stageAfter);
  // One answer gives one light impulse, whether it wins, loses or only advances.
  EXPECT_EQ(Lights(haptics->Played()), 1);
}

const Journal kBothLoseEffects{"effect Lose1", "effect Lose2"};

// A plain right answer at stage 0 of 3 only moves on to stage 1 and starts its talk. At stage 0 of
// 1, or with isUniqLevel set, it ends the level as won, and the uniq stage still shows both
// characters losing. A wrong answer at stage 0 of 3 ends the level as lost, without a SetCoins
// entry. The row names become test names, so they may hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, VerdictTest,
    ::testing::Values(VerdictRow{"RightAtTheLastStage",
                                 1,
                                 {},
                                 1,
                                 {"finish", "effect Win1", "effect Lose2", "win first", "lose second", "verdict",
                                  "OnWin", "SetCoins 50", "LevelEnd won"},
                                 0},
                      // The both-lose effects come once per finish-level subscriber: the recorder, then the dialog.
                      VerdictRow{"RightAtAUniqStage",
                                 3,
                                 [](game::LevelAsset& a) { a.DialogButtonSetting[0].isUniqLevel = true; },
                                 1,
                                 {"finish", "effect Lose1", "effect Lose2", "effect Lose1", "effect Lose2",
                                  "lose first", "lose second", "verdict", "OnWin", "SetCoins 50", "LevelEnd won"},
                                 0},
                      VerdictRow{"RightAtAMiddleStageAdvancesWithTalk",
                                 3,
                                 {},
                                 1,
                                 {"talk first", "first talks", "talk second", "second talks"},
                                 1},
                      VerdictRow{"WrongWithBothLosing",
                                 3,
                                 [](game::LevelAsset& a) { a.DialogButtonSetting[0].canLoseThoCharacters = true; },
                                 2,
                                 {"finish", "effect Lose1", "effect Lose2", "effect Lose1", "effect Lose2",
                                  "lose first", "lose second", "verdict", "OnLose", "LevelEnd lost"},
                                 0},
                      VerdictRow{"WrongAtTheFirstStage",
                                 3,
                                 {},
                                 2,
                                 {"finish", "effect Win2", "effect Lose1", "win second", "lose first", "verdict",
                                  "OnLose", "LevelEnd lost"},
                                 0},
                      VerdictRow{"BothLosingIsNotReadForARightAnswer",
                                 1,
                                 [](game::LevelAsset& a) { a.DialogButtonSetting[0].canLoseThoCharacters = true; },
                                 1,
                                 {"finish", "effect Win1", "effect Lose2", "win first", "lose second", "verdict",
                                  "OnWin", "SetCoins 50", "LevelEnd won"},
                                 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(DialogTest, TheFirstCaseStartsByItselfAndTheSecondLineFollowsAfterTheDelay) {
  Build(Case(2));
  EXPECT_TRUE(notices.empty());
  tw.StepSeconds(0.3);
  EXPECT_EQ(notices, (Journal{"start", "talk first", "first talks"}));
  // Only the first letter is compared, as the line may still be in the middle of being typed.
  EXPECT_EQ(firstLine->text.substr(0, 1), "f");
  // Brings the time to 0.85 s, past the 0.5 s delay before the second line.
  tw.StepSeconds(0.55);
  EXPECT_EQ(notices, (Journal{"start", "talk first", "first talks", "talk second", "second talks"}));
  tw.StepSeconds(1);
  EXPECT_EQ(firstLine->text, "first 0");
  EXPECT_EQ(secondLine->text, "second 0");
  EXPECT_EQ(engine::ui::CaptionTextOf(first->gameObject())->text, "right 0");
}

TEST_F(DialogTest, ALaterCaseWaitsForTheStartButton) {
  // The stored level has to be 3 before the scene starts, so a save system is needed ahead of
  // Build to hold it.
  CreateSaveSystem();
  game::SLS::Data().Game.Level.Value(3);
  Build(Case(2));
  tw.StepSeconds(1);
  EXPECT_TRUE(notices.empty());
}

// Without a first line both first-talk notices are left out, but the level still starts and the
// second line still gets its turn.
TEST_F(DialogTest, AnEmptyFirstLineStartsNoTalkAndIsTypedEmpty) {
  auto asset = Case(1);
  asset.DialogsTextSetting[0].FirstCharacterText.clear();
  Build(asset);
  tw.StepSeconds(1);
  EXPECT_EQ(notices, (Journal{"start", "talk second", "second talks"}));
  EXPECT_EQ(firstLine->text, "");
}

TEST_F(DialogTest, DoubleClicksGiveOneVerdict) {
  Build(Case(1));
  tw.StepSeconds(1);
  // Both buttons are clicked before any time passes. The first click counts, so the level is won
  // although the wrong answer was clicked too.
  first->onClick().Invoke();
  second->onClick().Invoke();
  tw.StepSeconds(0.1);
  // This click comes after the decision and must not start a second verdict.
  first->onClick().Invoke();
  tw.StepSeconds(4);
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "verdict"), 1);
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "LevelEnd won"), 1);
  EXPECT_EQ(Lights(haptics->Played()), 1);
  EXPECT_FALSE(first->interactable());
}

TEST_F(DialogTest, AClickScalesTheButtonAndAStageTakesOneDecision) {
  Build(Case(3));
  tw.StepSeconds(1);
  first->onClick().Invoke();
  // The scale changes within the click itself, before a step is made.
  EXPECT_EQ(first->transform().localScale, (engine::Vector3{1.1f, 1.1f, 1.1f}));
  tw.StepSeconds(0.1);
  // During the stage change a click decides nothing.
  first->onClick().Invoke();
  // Still within the 1 s stage change, so a second decision would show here as stage 2.
  tw.StepSeconds(0.2);
  EXPECT_EQ(dialog->currentDialogStage(), 1);
  PassStageChange();
  Click(1);
  EXPECT_EQ(dialog->currentDialogStage(), 2);
}

TEST_F(DialogTest, AFreeJudgeNowAnswerSkipsTheNextStagesTalk) {
  auto asset = Case(3);
  asset.DialogButtonSetting[0].CanJudgeNow_FirstButton = true;
  Build(asset);
  tw.StepSeconds(1);
  notices.clear();
  std::vector<bool> updates;
  // Subscribed after the opening, so the single `true` belongs to this advance: the buttons are
  // refreshed and the lines are not. That is why the text stays "first 0" while the caption
  // becomes "right 1".
  dialog->OnUpdateUI.Subscribe([&updates](bool onlyButtons) { updates.push_back(onlyButtons); });
  Click(1);
  PassStageChange();
  EXPECT_EQ(dialog->currentDialogStage(), 1);
  EXPECT_EQ(updates, (std::vector<bool>{true}));
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(dialog->DialogText().FirstCharacterText, "first 0");
  EXPECT_EQ(engine::ui::CaptionTextOf(first->gameObject())->text, "right 1");
  EXPECT_EQ(Lights(haptics->Played()), 0);
}

// With one stage there is nothing to advance to, so the click leaves no notice even after 4 s, and
// the other answer can still be given.
TEST_F(DialogTest, AFreeJudgeNowAnswerAtTheLastStageOnlyScalesTheButton) {
  auto asset = Case(1);
  asset.DialogButtonSetting[0].CanJudgeNow_FirstButton = true;
  Build(asset);
  tw.StepSeconds(1);
  notices.clear();
  Click(1);
  tw.StepSeconds(4);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(first->transform().localScale, (engine::Vector3{1.1f, 1.1f, 1.1f}));
  // The stage is still open to an answer.
  Click(2);
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "verdict"), 1);
}

// One stage whose right answer costs 30 coins, so that 30 and 29 are the two sides of the limit in
// the tests below. `judgeNow` sets the flag of the first answer only.
game::LevelAsset PaidCase(bool judgeNow) {
  auto asset = DialogTest::Case(1);
  asset.DialogButtonSetting[0].IsFirstButtonForMoney = true;
  asset.DialogButtonSetting[0].CanJudgeNow_FirstButton = judgeNow;
  asset.DialogButtonSetting[0].PriceToUnlock = 30;
  return asset;
}

TEST_F(DialogTest, APaidAnswerWithExactlyThePriceIsPaidWithCoinsAndJudged) {
  Build(PaidCase(true));
  EXPECT_EQ(first->gameObject().GetComponent<engine::ui::Image>()->sprite, "paid");
  EXPECT_TRUE(badge->activeSelf());
  EXPECT_EQ(engine::ui::CaptionTextOf(*badge)->text, "30");
  auto* economy = plix::economy::GameEconomicsController::Instance();
  ASSERT_NE(economy, nullptr);
  // Two counts are in play: the snapshot is set to exactly the price, while the real controller
  // gets 100 so that the charge can be read as a drop of 30 in its total.
  economy->AddCoins(100);
  int before = economy->GetTotalCoins();
  coins->coins = 30;
  tw.StepSeconds(1);
  notices.clear();
  Click(1);
  // An assertion, as the entries are read by index next and a shorter journal would be read past
  // its end.
  ASSERT_GE(notices.size(), 2u);
  EXPECT_EQ(notices[0], "SetCoins -30");
  EXPECT_EQ(notices[1], "finish");
  EXPECT_EQ(economy->GetTotalCoins(), before - 30);
  // rfind with position 0 tests for a prefix. The empty check has to come first, as back() on an
  // empty list is undefined.
  EXPECT_TRUE(ads->calls.empty() || ads->calls.back().rfind("ShowRewardedAd", 0) != 0);
}

TEST_F(DialogTest, APaidAnswerWithFewerCoinsShowsTheRewardedAdAndItsRewardJudges) {
  Build(PaidCase(false));
  // One coin short of the price of 30.
  coins->coins = 29;
  tw.StepSeconds(1);
  notices.clear();
  Click(1);
  EXPECT_EQ(ads->calls.back(), "ShowRewardedAd Open_Paid_Dialog");
  EXPECT_TRUE(notices.empty());
  // Closing without a reward leaves the stage open, so the next click can ask for the ad again.
  ads->Close();
  EXPECT_TRUE(notices.empty()) << "no reward, no verdict";
  Click(1);
  // No step follows, so the verdict has to come from the ad's own callbacks.
  ads->Reward();
  ads->Close();
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "verdict"), 1);
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "OnWin"), 1);
}

TEST_F(DialogTest, APaidAnswerWithoutCoinsOrAnAdShowsTheToast) {
  Build(PaidCase(false));
  // The snapshot stays at its default of 0 coins, so with no ad ready neither way to pay is left.
  ads->rewardedReady = false;
  tw.StepSeconds(1);
  notices.clear();
  auto* toast = game::MenuUI::Instance()->Toaster();
  Click(1);
  tw.StepSeconds(0.3);
  EXPECT_EQ(toast->_container->pivot.y, 2);
  EXPECT_TRUE(notices.empty());
}

TEST_F(DialogTest, WithoutTheAdModuleAPaidAnswerFallsBackToTheToast) {
  // The ad script still reports a rewarded ad as ready; it is the hub's config that switches ads
  // off.
  Build(PaidCase(false), true, false);
  tw.StepSeconds(1);
  Click(1);
  tw.StepSeconds(0.3);
  EXPECT_EQ(game::MenuUI::Instance()->Toaster()->_container->pivot.y, 2);
}

TEST_F(DialogTest, BlueButtonsFromTheAbModuleHoldForLaterStages) {
  ab->strings["button_color"] = "blue";
  // Finished before Build, so the colour is already known when the dialog starts.
  ab->Complete();
  Build(Case(2));
  EXPECT_EQ(dialog->button_color(), "blue");
  EXPECT_EQ(first->gameObject().GetComponent<engine::ui::Image>()->sprite, "blue");
  tw.StepSeconds(1);
  Click(1);
  PassStageChange();
  EXPECT_EQ(dialog->currentDialogStage(), 1);
  EXPECT_EQ(first->gameObject().GetComponent<engine::ui::Image>()->sprite, "blue");
  EXPECT_EQ(second->gameObject().GetComponent<engine::ui::Image>()->sprite, "blue");
}

TEST_F(DialogTest, TheButtonColourWaitsForTheAbModuleToStart) {
  ab->strings["button_color"] = "blue";
  Build(Case(1));
  EXPECT_EQ(dialog->button_color(), "green");
  // No step follows, so the dialog has to repaint its buttons from the module's completion event.
  ab->Complete();
  EXPECT_EQ(dialog->button_color(), "blue");
  EXPECT_EQ(second->gameObject().GetComponent<engine::ui::Image>()->sprite, "blue");
}

TEST_F(DialogTest, AShortTalkListRepeatsTheLastLines) {
  auto asset = Case(2);
  // Leaves two answer stages but one pair of lines, so stage 1 has to show the pair of stage 0
  // again.
  asset.DialogsTextSetting.resize(1);
  Build(asset);
  tw.StepSeconds(1);
  Click(1);
  PassStageChange();
  tw.StepSeconds(1);
  EXPECT_EQ(dialog->DialogText().FirstCharacterText, "first 0");
  EXPECT_EQ(firstLine->text, "first 0");
}

}  // namespace
