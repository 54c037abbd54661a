/*
 * Runs the registered scenes from the shipped assets and checks the way between judge room, case
 * and bonus scene, along with what is paid, logged and saved on it. The fixture turns
 * "enable_meta" off, so the judge room moves on to the case scene as soon as the A/B module
 * completes. A test therefore sets its A/B values first, completes the modules, loads the judge
 * room and steps until InCase(). Levels count from 0 in the save and from 1 in the log, so level 4
 * is the fifth case and is logged as 5.
 */
#include "game/scene_registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/json.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ui/query.h"
#include "game/bonus/bonus_scene.h"
#include "game/characters/level_spawn_system.h"
#include "game/level/ab_test_controlles.h"
#include "game/level/game_c.h"
#include "game/level/game_scenes.h"
#include "game/level/level_asset_holder.h"
#include "game/level/starlume_helper.h"
#include "game/level/transition_system.h"
#include "game/meta/skin_progression_system.h"
#include "game/save/save_load_system.h"
#include "sdk/economy/game_economics_controller.h"
#include "tests/game/game_fixture.h"

namespace {

using game::GameScenes;

// The game's two scenes from the shipped assets, over the SDK's test world.
class GameScenesTest : public game_test::GameTest {
 protected:
  GameScenesTest() {
    engine::Resources::ClearCache();
    StartGame();
    game::RegisterGameScenes(tw.world());
    // The judge room's own scene is tried in its own tests; here it opens the case scene at once.
    ab->bools["enable_meta"] = false;
  }
  // Tests here may point the resources at a temporary folder; the root and the cache are reset so
  // that the next test does not read from it.
  ~GameScenesTest() override {
    engine::Resources::SetRoot({});
    engine::Resources::ClearCache();
  }

  // Asks for the GameC object as well as the scene index, so a test can use GameC::Instance() as
  // soon as this is true.
  bool InCase() { return tw.world().GetActiveScene().buildIndex == GameScenes::Case && game::GameC::Instance(); }
  // Reads the stored text, not the live record, so it tells whether a level has been written. Text
  // that cannot be parsed gives -1, which lets a test poll this before the first save.
  int SavedLevel() {
    auto saved = engine::json::Parse(engine::Prefs::GetString("Data"));
    return saved ? (*saved)["Game"]["Level"]["Value"].get<int>() : -1;
  }
};

TEST_F(GameScenesTest, TheFirstSceneWaitsForTheAbModuleThenOpensTheCaseScene) {
  tw.world().LoadScene(GameScenes::JudgeRoom);
  // With the A/B module still open, ten frames must not leave the judge room.
  tw.Step(10);
  EXPECT_EQ(tw.world().GetActiveScene().buildIndex, GameScenes::JudgeRoom);
  ab->strings["level_sequence"] = "2,1";
  ab->Complete();
  ASSERT_TRUE(tw.StepUntil([this] { return InCase(); }, 10));
  // The objects of the first scene live on.
  for (bool alive : {game::SaveLoadSystem::Instance() != nullptr, game::TransitionSystem::Instance() != nullptr,
                     game::StarlumeHelper::Instance() != nullptr, game::ABTestControlles::Instance() != nullptr})
    EXPECT_TRUE(alive);
  // The A/B text counts cases from 1 and the record from 0, so "2,1" becomes {1, 0} and the case
  // at index 1 is played first.
  EXPECT_EQ(game::SLS::Data().Game.LevelSequence, (std::vector<int>{1, 0}));
  // Gives the case scene time to spawn its level before the characters and the courtroom are
  // looked up.
  tw.Step(2);
  ASSERT_NE(game::LevelSpawnSystem::Instance()->levelAsset(), nullptr);
  EXPECT_EQ(game::LevelSpawnSystem::Instance()->levelAsset()->name, "Game/Levels/LeakingRoof");
  EXPECT_NE(tw.world().Find("Tenant"), nullptr);
  EXPECT_NE(tw.world().Find("Landlord"), nullptr);
  EXPECT_NE(tw.world().Find("CourtroomDay"), nullptr);
}

TEST_F(GameScenesTest, ALevelEndInTheCaseScenePaysAndReportsThreeAndAHalfSecondsLater) {
  ab->Complete();
  consentModule->Complete();
  tw.world().LoadScene(GameScenes::JudgeRoom);
  ASSERT_TRUE(tw.StepUntil([this] { return InCase(); }, 20));
  EXPECT_TRUE(tw.log().Has("<color=white>StartLevel</color> uniqueLevelID:1"));
  auto* economy = plix::economy::GameEconomicsController::Instance();
  ASSERT_NE(economy, nullptr);
  int coinsBefore = economy->GetTotalCoins();
  // The case ends as lost, yet it is logged as completed and paid, because "no_lose" is left alone
  // here. The last test turns it off and gets FailLevel instead.
  game::GameC::Instance()->LevelEnd(false);
  // 3.4 s and then 0.2 s more put the checks on either side of the 3.5 s mark.
  tw.StepSeconds(3.4);
  EXPECT_FALSE(tw.log().Contains("CompleteLevel"));
  tw.StepSeconds(0.2);
  EXPECT_TRUE(tw.log().Has("<color=white>CompleteLevel</color> uniqueLevelID:1"));
  EXPECT_EQ(economy->GetTotalCoins(), coinsBefore + 50);
  // Polled, because a change of the record can reach the preferences later than the change itself.
  ASSERT_TRUE(tw.StepUntil([this] { return SavedLevel() == 1; }, 100));
}

TEST_F(GameScenesTest, VisitingTheFirstSceneAgainMakesNoSecondLongLivedObjects) {
  ab->Complete();
  tw.world().LoadScene(GameScenes::JudgeRoom);
  ASSERT_TRUE(tw.StepUntil([this] { return InCase(); }, 20));
  tw.world().LoadScene(GameScenes::JudgeRoom);
  ASSERT_TRUE(tw.StepUntil([this] { return InCase(); }, 20));
  // Two more frames, so that duplicates which remove themselves are gone before the count.
  tw.Step(2);
  EXPECT_EQ(tw.world().FindObjectsOfType<game::SaveLoadSystem>().size(), 1u);
  EXPECT_EQ(tw.world().FindObjectsOfType<game::TransitionSystem>().size(), 1u);
  EXPECT_EQ(tw.world().FindObjectsOfType<game::StarlumeHelper>().size(), 1u);
  EXPECT_EQ(tw.world().FindObjectsOfType<game::ABTestControlles>().size(), 1u);
}

TEST_F(GameScenesTest, ACaseSceneWithoutCasesPlaysNothingAndDoesNotFail) {
  testing_support::TempDir dir;
  // The new folder is empty, so neither the case list nor a case can be found. The root is changed
  // and the cache emptied before the first scene loads; anything cached from the shipped assets
  // would hide the gap.
  engine::Resources::SetRoot(dir.path());
  engine::Resources::ClearCache();
  ab->Complete();
  tw.world().LoadScene(GameScenes::JudgeRoom);
  ASSERT_TRUE(tw.StepUntil([this] { return InCase(); }, 20));
  tw.Step(3);
  EXPECT_TRUE(tw.log().Contains("LevelAssetHolder: the case list cannot be read"));
  EXPECT_TRUE(tw.log().Contains("LevelAssetHolder: there is no case to play"));
  EXPECT_EQ(game::LevelSpawnSystem::Instance()->Character_1(), nullptr);
  // Ending a level that never spawned must still run through to its report; the 4 s are longer
  // than the 3.5 s delay.
  game::GameC::Instance()->LevelEnd(true);
  tw.StepSeconds(4);
  EXPECT_TRUE(tw.log().Has("<color=white>CompleteLevel</color> uniqueLevelID:1"));
}

// A debug level outside the save's range: the case scene opens and stores the range's nearest end.
struct DebugLevel {
  const char* name;
  // Written into the scene's JSON as the level that debug mode opens.
  int levelToLoad;
  // The level expected in the save: 0 for values below the range and MaxLevel for values above it.
  int stored;
};

void PrintTo(const DebugLevel& level, std::ostream* out) { *out << level.name; }

class DebugLevelTest : public GameScenesTest, public ::testing::WithParamInterface<DebugLevel> {};

TEST_P(DebugLevelTest, OpensTheCaseSceneAndIsStoredAsTheNearestEndOfTheSavesRange) {
  namespace fs = std::filesystem;
  testing_support::TempDir dir;
  // The assets are copied while the root still points at the shipped ones, so the patch below
  // changes the copy alone.
  fs::copy(engine::Resources::Root(), dir.path(), fs::copy_options::recursive);
  auto scene = engine::Resources::LoadJson("Game/CaseScene");
  ASSERT_TRUE(scene.ok()) << scene.error();
  auto patched = *scene;
  patched["debugMode"] = true;
  patched["levelToLoad"] = GetParam().levelToLoad;
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the scene reads it.
  std::ofstream(dir.File("Game/CaseScene.json")) << patched.dump();
  engine::Resources::SetRoot(dir.path());
  // LoadJson above read the shipped scene and may have cached it; without this the scene could
  // open unpatched.
  engine::Resources::ClearCache();
  // 7 is neither end of the range, so the level found later must come from the debug setting and
  // not from the old save.
  engine::Prefs::SetString("Data", R"({"Game":{"Level":{"Value":7}}})");
  ab->Complete();
  tw.world().LoadScene(GameScenes::JudgeRoom);
  ASSERT_TRUE(tw.StepUntil([this] { return InCase(); }, 20));
  tw.Step(3);
  EXPECT_EQ(game::SLS::Data().Game.Level.Value(), GetParam().stored);
  EXPECT_TRUE(tw.log().Contains("Game/CaseScene: levelToLoad " + std::to_string(GetParam().levelToLoad) +
                                " is out of range 0 to 1000000000"));
  ASSERT_TRUE(tw.StepUntil([this] { return SavedLevel() == GetParam().stored; }, 100));
}

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, DebugLevelTest,
    ::testing::Values(DebugLevel{"BelowZero", -5, 0}, DebugLevel{"IntegerMin", std::numeric_limits<int>::min(), 0},
                      DebugLevel{"IntegerMax", std::numeric_limits<int>::max(), game::GameData::MaxLevel}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameScenesTest, AfterTheFifthCasesWinTheBonusSceneOpensAndSkippingItCountsTheVisit) {
  ab->Complete();
  consentModule->Complete();
  ads->Complete();
  tw.world().LoadScene(GameScenes::JudgeRoom);
  ASSERT_TRUE(tw.StepUntil([this] { return InCase(); }, 20));
  // The fifth case: its win raises the level to 5, the first that leads to the bonus scene.
  game::SLS::Data().Game.Level.Value(4);
  game::GameC::Instance()->LevelEnd(true);
  // The two delays follow one another: the win screen comes after the first, its "No thanks"
  // button after the second. The 0.2 s are a margin.
  tw.StepSeconds(game::GameC::LevelEndDelay + game::SkinProgressionSystem::NoThanksDelay + 0.2);
  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "No thanks"));
  ASSERT_TRUE(tw.StepUntil([this] { return tw.world().GetActiveScene().buildIndex == GameScenes::Bonus; }, 10));
  tw.StepSeconds(game::CustomUIControll::SkipButtonDelay + 0.1);
  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "SkipBonusButton"));
  // Skipping goes back by way of the judge room, which opens the case scene at once in this
  // fixture.
  ASSERT_TRUE(tw.StepUntil([this] { return InCase(); }, 20));
  EXPECT_EQ(engine::Prefs::GetInt("BonusLevelNumber"), 1);
  EXPECT_EQ(engine::Prefs::GetInt("BonusPopUpState"), 1);
}

// The lose screen's "No thanks" after the fifth case opens the bonus scene from inside its handler, which
// then hides the screen and restarts the level: tapped as a player taps, in a frame's input phase, the
// handler finishes on a live screen and the load takes effect at the frame's end.
TEST_F(GameScenesTest, NoThanksAfterTheFifthCaseLostOpensTheBonusSceneFromInsideAFrame) {
  // Needed for a real loss: without it a lost case is treated as completed and the lose screen
  // does not come up.
  ab->bools["no_lose"] = false;
  ab->Complete();
  consentModule->Complete();
  ads->Complete();
  tw.world().LoadScene(GameScenes::JudgeRoom);
  ASSERT_TRUE(tw.StepUntil([this] { return InCase(); }, 20));
  game::SLS::Data().Game.Level.Value(4);
  game::GameC::Instance()->LevelEnd(false);
  // Steps up to 600 frames for the button and keeps the object the last search found; it stays
  // null if none appears, which the ASSERT below catches.
  auto* noThanks = [this]() -> engine::GameObject* {
    engine::GameObject* found = nullptr;
    tw.StepUntil([&] { return (found = engine::ui::FindTappable(tw.world(), "No thanks")) != nullptr; }, 600);
    return found;
  }();
  ASSERT_NE(noThanks, nullptr);
  bool made = false;
  // The tap is just queued here. It is carried out during the next step, and the callback then
  // reports whether it was made.
  engine::ui::QueueTap(tw.world(), *noThanks, [&made](bool tapped) { made = tapped; });
  tw.Step();
  EXPECT_TRUE(made);
  ASSERT_TRUE(tw.StepUntil([this] { return tw.world().GetActiveScene().buildIndex == GameScenes::Bonus; }, 10));
  EXPECT_TRUE(tw.log().Has("<color=white>FailLevel</color> uniqueLevelID:5"));
  // Declining after a loss still moves the save on from 4 to 5, the level that leads to the bonus
  // scene.
  EXPECT_EQ(SavedLevel(), 5);
}

}  // namespace
