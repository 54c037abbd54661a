#include "game/bonus/bonus_scene.h"

#include <gtest/gtest.h>

#include "game/characters/interactions.h"
#include "game/save/save_keys.h"
#include "tests/game/scene_fixture.h"

namespace {

using game::CustomUIControll;
using game::GameScenes;
using game::SaveKeys;

class BonusSceneTest : public game_test::ShippedScenesTest {
 protected:
  // Opens the bonus scene after a case, as a win does, with "BonusLevelNumber" at `number`, and steps past
  // the play button's delay. The judge room, when left for, opens the case scene at once.
  void OpenBonus(int number = 0) {
    OpenCaseScene();
    engine::Prefs::SetInt(SaveKeys::BonusLevelNumber, number);
    tw.world().LoadScene(GameScenes::Bonus);
    tw.StepSeconds(CustomUIControll::PlayButtonDelay + 0.1);
  }
  game::HeavenDialogSystem* Dialog() { return tw.world().FindObjectOfType<game::HeavenDialogSystem>(); }
  // Plays for a rewarded ad that pays, then steps past the question's pop-in.
  void Play() {
    ASSERT_TRUE(Tap("PlayBonusButton"));
    ASSERT_EQ(ads->calls.back(), "ShowRewardedAd BonusGame");
    ads->Reward();
    tw.StepSeconds(2);
  }
  int Reports(std::string_view fragment) { return tw.log().Count(fragment); }
};

TEST_F(BonusSceneTest, TheCurrentBonusLevelIsTheStoredNumberModuloTheCount) {
  OpenBonus(9);  // 9 mod 4
  ASSERT_NE(Dialog()->LevelAsset(), nullptr);
  EXPECT_EQ(Dialog()->LevelAsset()->LEVEL_ID, 2);
  EXPECT_NE(tw.world().Find("Grandmother"), nullptr);
  // The second level's answers are pictures.
  Play();
  EXPECT_EQ(tw.world().Find("FirstBonusAnswer")->GetComponent<engine::ui::Image>()->sprite, "Game/Sprites/Halo");
  EXPECT_EQ(TextOf("Text"), "I fed every stray cat in the street.");
}

TEST_F(BonusSceneTest, AHellAnswerIsStillAWinThatPaysTwoHundredOnce) {
  OpenBonus(0);
  ASSERT_TRUE(Dialog()->LevelAsset()->MustWinHeaven);
  int economy = Economy();
  Play();
  EXPECT_FALSE(IsActive("BonusStartPanel"));
  ASSERT_TRUE(Tap("Hell"));
  // The answers pop out but still take taps; a second one pays and reports nothing more.
  Tap("Hell");
  Tap("Heaven");
  // The figure takes its hell look at once.
  auto* figure = tw.world().FindObjectOfType<game::SpecialCharacterAnimations>();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->skinnedMeshRenderer->GetBlendShapeWeight(2), 100);
  tw.StepSeconds(CustomUIControll::ResultDelay - 0.2);
  EXPECT_FALSE(IsActive("BonusWinPanel"));
  tw.StepSeconds(0.3);
  EXPECT_TRUE(IsActive("BonusWinPanel"));
  EXPECT_EQ(TextOf("RewardText"), "+200");
  EXPECT_EQ(Economy(), economy + 200);
  EXPECT_EQ(Reports("<color=white>CompleteLevel</color> uniqueBonusLevelID:1"), 1);
  tw.StepSeconds(4);
  EXPECT_EQ(Economy(), economy + 200);
  EXPECT_EQ(Reports("CompleteLevel</color> uniqueBonusLevelID"), 1);

  ASSERT_TRUE(Tap("BonusWinContinueButton"));
  EXPECT_EQ(ads->calls.back(), "ShowInterstitialAd");
  tw.Step(2);
  EXPECT_FALSE(InScene(GameScenes::Bonus));
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::BonusLevelNumber), 1);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::BonusPopUpState), 1);
}

TEST_F(BonusSceneTest, SkippingCountsTheVisitAndPaysNothing) {
  OpenBonus(4);
  int economy = Economy();
  EXPECT_FALSE(IsActive("SkipBonusButton"));
  tw.StepSeconds(CustomUIControll::SkipButtonDelay - CustomUIControll::PlayButtonDelay);
  auto calls = ads->calls.size();
  ASSERT_TRUE(Tap("SkipBonusButton"));
  // A second tap before the judge room opens counts no second visit.
  Tap("SkipBonusButton");
  tw.Step(2);
  EXPECT_FALSE(InScene(GameScenes::Bonus));
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::BonusLevelNumber), 5);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::BonusPopUpState), 1);
  EXPECT_EQ(Economy(), economy);
  EXPECT_EQ(ads->calls.size(), calls);
}

TEST_F(BonusSceneTest, PlayWithoutAReadyAdOrWithoutARewardKeepsTheStartPanel) {
  ads->rewardedReady = false;
  OpenBonus(0);
  auto calls = ads->calls.size();
  ASSERT_TRUE(Tap("PlayBonusButton"));
  EXPECT_EQ(ads->calls.size(), calls);
  ads->rewardedReady = true;
  ASSERT_TRUE(Tap("PlayBonusButton"));
  ads->Close();
  tw.Step(2);
  EXPECT_TRUE(IsActive("BonusStartPanel"));
  EXPECT_EQ(tw.world().Find("QuestionBubble")->transform().localScale.x, 0);
}

TEST_F(BonusSceneTest, AnEmptyBonusListIsAnErrorAndTheBonusIsSkipped) {
  testing_support::TempDir dir;
  engine::Resources::SetRoot(dir.path());
  engine::Resources::ClearCache();
  OpenBonus(2);
  EXPECT_TRUE(tw.log().Contains("BonusLevelAssetHolder: the bonus level list cannot be read"));
  EXPECT_TRUE(tw.log().Contains("CustomUIControll: there is no bonus level to play; the bonus is skipped"));
  EXPECT_FALSE(InScene(GameScenes::Bonus));
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::BonusLevelNumber), 3);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::BonusPopUpState), 1);
}

}  // namespace
