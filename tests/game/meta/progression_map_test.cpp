/*
 * Checks the progress map: the row of numbered case icons, the bonus segments and the stage
 * pictures shown for a saved level. Open saves the level, builds a full map and steps it through
 * its start; the tests then read the texts, sprites and colours, along with the window that the
 * map stores in the prefs. That window and the bonus number carry over from one run to the next,
 * so a test that needs an earlier state writes the prefs before calling Open. The later tests feed
 * in values outside the normal range, which must still end inside the lists.
 */
#include "game/meta/level_progression_meta_system.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/prefs.h"
#include "game/level/level_asset_holder.h"
#include "game/save/save_keys.h"
#include "game/save/save_load_system.h"
#include "tests/support/test_world.h"

namespace {

using game::LevelProgressionMetaSystem;
using game::SaveKeys;

// A map of `icons` icons with four bonus segments, six bonus pictures for two bonus images and three
// stage icons, over a saved level; case 3 of every stage is a boss level.
class ProgressionMapTest : public testing::Test {
 protected:
  // The level is saved before the map exists, because the map takes it in at its start. Calling
  // Open again in one test adds a further map to the same world, and the pointer then refers to
  // the newest one.
  void Open(int level, int icons = 18) {
    tw.world().CreateGameObject("SaveLoadSystem")->AddComponent<game::SaveLoadSystem>();
    game::SLS::Data().Game.Level.Value(level);
    tw.world().BeginBatch();
    auto* holder = tw.world().CreateGameObject("LevelAssetHolder")->AddComponent<game::LevelAssetHolder>();
    for (int i = 0; i < icons; ++i) {
      auto asset = std::make_shared<game::LevelAsset>();
      asset->IsBossLevel = i == 3;
      asset->BossSprite = "Boss";
      holder->levelAsset.push_back(asset);
    }
    auto* object = tw.world().CreateGameObject("Map");
    map = object->AddComponent<LevelProgressionMetaSystem>();
    object->AddComponent<game::LevelProgressionDisabled>();
    map->caseText = Label(*object);
    for (int i = 0; i < icons; ++i) {
      auto* icon = tw.world().CreateGameObject("Icon" + std::to_string(i), object);
      // Icon and label are added in the same pass, so index i means the same case in both lists.
      map->levelIconsList.push_back(icon->AddComponent<engine::ui::Image>());
      map->iconTextList.push_back(Label(*icon));
    }
    map->currentLevelColor = engine::Color{1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
      auto* segment = tw.world().CreateGameObject("Segment", object);
      // Segments start dark, so LitSegments counts only those the map has switched on.
      segment->SetActive(false);
      map->bonusFillAmount.push_back(segment);
    }
    map->bonusCharacterSprites = {"B0", "B1", "B2", "B3", "B4", "B5"};
    map->bonusCharacterIcon = tw.world().CreateGameObject("BonusIcon", object)->AddComponent<engine::ui::Image>();
    for (int i = 0; i < 2; ++i)
      map->bonusImages.push_back(tw.world().CreateGameObject("BonusImage", object)->AddComponent<engine::ui::Image>());
    map->finalProgressionStageObject = tw.world().CreateGameObject("Stage", object)->AddComponent<engine::ui::Image>();
    map->finalProgressionStageIcons = {"S0", "S1", "S2"};
    tw.world().EndBatch();
    tw.Step(2);
  }
  engine::ui::Text* Label(engine::GameObject& parent) {
    return tw.world().CreateGameObject("Label", &parent)->AddComponent<engine::ui::Text>();
  }
  // Reads each segment's own flag, which does not depend on whether the map object around it is
  // active.
  int LitSegments() {
    int lit = 0;
    for (auto& segment : map->bonusFillAmount) lit += segment->activeSelf() ? 1 : 0;
    return lit;
  }

  testing_support::TestWorld tw;
  LevelProgressionMetaSystem* map = nullptr;
};

TEST_F(ProgressionMapTest, TheFirstCaseShowsTheFirstWindowWithoutFillAndHidesTheMap) {
  Open(0);
  EXPECT_EQ(map->caseText->text, "Case 1");
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::MinRange), 0);
  // Both ends of the window belong to it: 0 to 17 are the 18 icons. The fill count of -1 stands
  // for no fill at all, which differs from the 0 a later level can store.
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::MaxRange), 17);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::BonusFillCount), -1);
  EXPECT_FALSE(map->gameObject().activeSelf());
  EXPECT_EQ(map->iconTextList[0]->text, "1");
  EXPECT_EQ(map->levelIconsList[0]->color, (engine::Color{1, 0, 0, 1}));
  // A boss level shows its picture and no number.
  EXPECT_EQ(map->levelIconsList[3]->sprite, "Boss");
  EXPECT_EQ(map->iconTextList[3]->text, "");
}

TEST_F(ProgressionMapTest, PastTheWindowTheRowMovesOnByOneStageAndThePulseAndFillFollow) {
  // The stored window ends at 17 and level 22 lies past it, so the row moves on by its own 18 to
  // run from 18 to 35. The labels count from one, hence 19 to 36, and the current icon is 22 - 18
  // = 4.
  engine::Prefs::SetInt(SaveKeys::MaxRange, 17);
  Open(22);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::MinRange), 18);
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::MaxRange), 35);
  EXPECT_EQ(map->iconTextList[0]->text, "19");
  EXPECT_EQ(map->iconTextList[17]->text, "36");
  EXPECT_EQ(map->levelIconsList[4]->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(engine::Prefs::GetInt(SaveKeys::BonusFillCount), 0);
  // Past the first stage the bonus pictures move on by four.
  EXPECT_EQ(map->bonusImages[0]->sprite, "B4");
  tw.StepSeconds(0.3);
  // Only the current icon pulses. Its neighbour is checked too, so a pulse applied to the whole
  // row would fail here.
  EXPECT_GT(map->levelIconsList[4]->transform().localScale.x, 1.0f);
  EXPECT_FLOAT_EQ(map->levelIconsList[5]->transform().localScale.x, 1.0f);
  map->IOnFinishLevel();
  // Finishing the level starts a wait before the fill. The two steps end 0.1 seconds before and
  // 0.1 seconds after the delay, so the segments must light in between and not at once.
  tw.StepSeconds(LevelProgressionMetaSystem::BonusFillDelay - 0.1);
  EXPECT_EQ(LitSegments(), 0);
  tw.StepSeconds(0.2);
  EXPECT_EQ(LitSegments(), 4);
}

TEST_F(ProgressionMapTest, TheGameStageIconIsTheStageOfTheLevelUpToTheThird) {
  // A stage is 18 cases long: 17 / 18 is stage 0, 19 / 18 is stage 1, and 80 / 18 is stage 4,
  // which is held at the last of the three icons.
  for (auto [level, icon] : {std::pair{17, "S0"}, std::pair{19, "S1"}, std::pair{80, "S2"}}) {
    Open(level);
    EXPECT_EQ(map->finalProgressionStageObject->sprite, icon) << level;
  }
}

TEST_F(ProgressionMapTest, TheFillLightsTheFirstSegmentsOfTheStageCount) {
  Open(2);
  map->CheckBonusLevel(2);
  EXPECT_EQ(LitSegments(), 2);
}

TEST_F(ProgressionMapTest, ABonusNumberPastThePicturesHidesTheBonusIcon) {
  engine::Prefs::SetInt(SaveKeys::BonusLevelNumber, 1);
  Open(1);
  EXPECT_TRUE(map->bonusCharacterIcon->gameObject().activeSelf());
  EXPECT_EQ(map->bonusCharacterIcon->sprite, "B1");
  // The six pictures have the indexes 0 to 5, so 6 is the first number without one. The icon is
  // hidden then, and the list is not read past its end.
  engine::Prefs::SetInt(SaveKeys::BonusLevelNumber, 6);
  Open(1);
  EXPECT_FALSE(map->bonusCharacterIcon->gameObject().activeSelf());
}

// A level below zero (the save never holds one, but the map is not the place to trust that) pulses an
// icon of the row and lights no segment.
TEST_F(ProgressionMapTest, ALevelBelowZeroStaysInsideTheRow) {
  // In C++ the remainder of a negative number is zero or negative, so -1 % 18 is -1 and no valid
  // index. -19 lies more than a full row below zero, and the smallest int cannot be negated
  // without overflow.
  for (int level : {-1, -19, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(level);
    Open(level);
    tw.StepSeconds(0.3);
    int pulsing = 0;
    for (auto& icon : map->levelIconsList) pulsing += icon->transform().localScale.x > 1.0f ? 1 : 0;
    EXPECT_EQ(pulsing, 1);
    // -1 already means no fill, so nothing lower may be stored.
    EXPECT_GE(engine::Prefs::GetInt(SaveKeys::BonusFillCount), -1);
  }
}

// A stored window at the integer's end: the numbers made from it stop at the last one.
TEST_F(ProgressionMapTest, AStoredWindowAtTheIntegersEndShowsNumbersUpToTheLast) {
  // The window starts at 2147483644, and the first label is one more. The third label reaches the
  // largest int; the fourth would overflow, which is undefined for signed numbers, so the labels
  // from there on repeat the last value. The saved level lies below the stored end, so the window
  // does not move.
  engine::Prefs::SetInt(SaveKeys::MinRange, std::numeric_limits<int>::max() - 3);
  engine::Prefs::SetInt(SaveKeys::MaxRange, std::numeric_limits<int>::max());
  Open(game::GameData::MaxLevel);
  EXPECT_EQ(map->iconTextList[0]->text, "2147483645");
  EXPECT_EQ(map->iconTextList[2]->text, "2147483647");
  EXPECT_EQ(map->iconTextList[17]->text, "2147483647");
  EXPECT_EQ(map->caseText->text, "Case 1000000001");
}

TEST_F(ProgressionMapTest, TooFewPicturesAreAnErrorAndTheMissingOnesStayEmpty) {
  tw.world().BeginBatch();
  tw.world().CreateGameObject("SaveLoadSystem")->AddComponent<game::SaveLoadSystem>();
  auto* object = tw.world().CreateGameObject("Map");
  // Built by hand and not through Open, to leave the map with no case text, no icon labels and no
  // bonus icon, besides the lists that are too short. The start has to get through all of that.
  auto* small = object->AddComponent<LevelProgressionMetaSystem>();
  small->levelIconsList.push_back(object->AddComponent<engine::ui::Image>());
  small->finalProgressionStageObject = tw.world().CreateGameObject("Stage")->AddComponent<engine::ui::Image>();
  // A picture left over from before must be cleared, not kept, when the one needed is missing; an
  // empty sprite from the outset could not show the difference.
  small->finalProgressionStageObject->sprite = "old";
  small->finalProgressionStageIcons = {"S0"};
  small->bonusImages.push_back(tw.world().CreateGameObject("BonusImage")->AddComponent<engine::ui::Image>());
  tw.world().EndBatch();
  game::SLS::Data().Game.Level.Value(5);
  tw.Step(2);
  EXPECT_TRUE(
      tw.log().Contains("LevelProgressionMetaSystem: finalProgressionStageIcons holds 1 entries, 3 are needed"));
  EXPECT_TRUE(tw.log().Contains("LevelProgressionMetaSystem: bonusCharacterSprites holds 0 entries, 5 are needed"));
  EXPECT_EQ(small->finalProgressionStageObject->sprite, "");
  EXPECT_EQ(small->bonusImages[0]->sprite, "");
}

}  // namespace
