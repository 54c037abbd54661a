/*
 * Checks how saved progress turns into the case to play and the scenery around it, and how case
 * files are read. Progress first goes through the level sequence, when there is one, and the
 * result is then wrapped to the number of cases loaded; scenery skips the sequence and wraps the
 * raw progress. The asset tests write small JSON files into a temporary folder that serves as the
 * resource root, load them through LevelAsset or LevelAssetHolder, and look at the names and log
 * lines that come out. Root and cache are global, so the fixture sets them up and puts them back
 * around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/resources.h"
#include "game/level/environment_spawn_system.h"
#include "game/level/level_asset.h"
#include "game/level/level_asset_holder.h"
#include "game/save/save_load_system.h"
#include "tests/support/test_world.h"

namespace {

using game::LevelAsset;
using game::LevelAssetHolder;
using game::SLS;

struct Progress {
  int progress;
  int caseIndex;
};

TEST(LevelSequence, ProgressMapsToTheSequenceEntryAtItsRemainder) {
  game::GameData data;
  data.LevelSequence = {2, 2, 0};  // the remote text "3,3,1"
  // Progress 3 is one past the three entries: 3 % 3 = 0 gives entry 0 again, which is case 2.
  for (auto [progress, caseIndex] : {Progress{0, 2}, Progress{1, 2}, Progress{2, 0}, Progress{3, 2}})
    EXPECT_EQ(data.GetLevelFromSequenceAt(progress), caseIndex) << progress;
}

TEST(LevelSequence, WithoutASequenceTheCaseIsTheProgressItself) {
  game::GameData data;
  for (int progress : {0, 1, 17, 41}) EXPECT_EQ(data.GetLevelFromSequenceAt(progress), progress);
}

// Case assets written into a temporary assets folder.
class LevelAssetsTest : public ::testing::Test {
 protected:
  // The cache is cleared as well as the root changed, because tests reuse paths such as "List" and
  // a cached asset from an earlier one would hide the new file. The save system is needed for
  // SLS::Data().
  LevelAssetsTest() {
    engine::Resources::SetRoot(dir.path());
    engine::Resources::ClearCache();
    t.world().CreateGameObject("Save")->AddComponent<game::SaveLoadSystem>();
  }
  ~LevelAssetsTest() override {
    engine::Resources::SetRoot({});
    engine::Resources::ClearCache();
  }
  // Takes a resource path without its extension. The stream is a temporary, so the file is flushed
  // and closed by the end of the statement and can be loaded right away.
  void Write(const std::string& path, const std::string& text) {
    auto file = std::filesystem::path(dir.path()) / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  // A case with `answers` answer stages, its litigant named after the case.
  void WriteCase(const std::string& path, int answers) {
    std::string stages;
    for (int i = 0; i < answers; ++i)
      stages += std::string(i ? "," : "") + R"({"ButtonStage": 7, "FirstButtonBool": true})";
    Write(path, R"({"DialogsTextSetting": [{"StageIndex": 5}, {"StageIndex": 5}], "DialogButtonSetting": [)" + stages +
                    R"(], "CharacterOne": ")" + path + R"("})");
  }
  // The list is loaded inside the batch, so the holder has its cases, or its lack of them, before
  // it starts. The tests read its start-up errors straight after this returns, without a step.
  LevelAssetHolder* Holder(const std::string& list) {
    t.world().BeginBatch();
    auto* holder = t.world().CreateGameObject("Holder")->AddComponent<LevelAssetHolder>();
    holder->LoadLevelAssets(list);
    t.world().EndBatch();
    return holder;
  }

  // Declared before the world, so the folder is destroyed after it and outlives whatever the world
  // still holds.
  testing_support::TempDir dir;
  testing_support::TestWorld t;
};

TEST_F(LevelAssetsTest, StageNumbersAreRestoredOnLoad) {
  WriteCase("Levels/A", 3);
  auto asset = LevelAsset::Load("Levels/A");
  ASSERT_TRUE(asset.ok()) << asset.error();
  EXPECT_EQ((*asset)->DialogsTextSetting[1].StageIndex, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*asset)->DialogButtonSetting[static_cast<std::size_t>(i)].ButtonStage, i);
  EXPECT_EQ((*asset)->name, "Levels/A");
}

TEST_F(LevelAssetsTest, ThirtyCasesShowCaseFiveAtProgressThirtyFiveWithTheDefaultSequence) {
  std::string list;
  for (int i = 0; i < 30; ++i) {
    WriteCase("Levels/C" + std::to_string(i), 1);
    list += std::string(i ? "," : "") + "\"Levels/C" + std::to_string(i) + "\"";
  }
  Write("List", R"({"levelAsset": [)" + list + "]}");
  auto* holder = Holder("List");
  ASSERT_EQ(holder->LevelAssetsCount(), 30);
  // Forty entries for thirty cases bring both wraps into play. Progress 35 gives entry 35, and 35
  // % 30 is case 5. Progress 40 wraps in the sequence first, to entry 0 and case 0; without the
  // sequence it would be 40 % 30, case 10.
  for (int i = 0; i < 40; ++i) SLS::Data().Game.LevelSequence.push_back(i);
  SLS::Data().Game.Level.Value(35);
  EXPECT_EQ(holder->ReturnCurrentAsset()->name, "Levels/C5");
  EXPECT_EQ(holder->GetLevelAsset(40)->name, "Levels/C0");
  EXPECT_EQ(holder->GetLevelAsset(39)->name, "Levels/C9");
}

TEST_F(LevelAssetsTest, CasesThatCannotBeUsedAreLeftOutWithAnErrorNamingThem) {
  WriteCase("Levels/Good", 1);
  Write("Levels/Broken", "{ not json");
  Write("Levels/Mistyped", R"({"DialogButtonSetting": "no"})");
  WriteCase("Levels/Silent", 0);
  Write("List",
        R"({"levelAsset": ["Levels/Missing", "Levels/Broken", "Levels/Good", "Levels/Mistyped", "Levels/Silent"]})");
  auto* holder = Holder("List");
  // A case left out takes no slot, so the good one, third in the list, becomes the only entry and
  // progress 0 finds it.
  ASSERT_EQ(holder->LevelAssetsCount(), 1);
  EXPECT_EQ(holder->ReturnCurrentAsset()->name, "Levels/Good");
  for (const char* name : {"Levels/Missing", "Levels/Broken", "Levels/Mistyped", "Levels/Silent"})
    EXPECT_TRUE(t.log().Contains(std::string("LevelAssetHolder: left out case ") + name)) << name;
  EXPECT_TRUE(t.log().Contains("case Levels/Silent: it has no answer stage"));
  EXPECT_FALSE(t.log().Contains("there is no case to play"));
}

TEST_F(LevelAssetsTest, AnEmptyHolderIsAnErrorAtStartAndAnswersNoCase) {
  Write("List", R"({"levelAsset": []})");
  auto* holder = Holder("List");
  EXPECT_TRUE(t.log().Contains("LevelAssetHolder: there is no case to play"));
  EXPECT_EQ(holder->ReturnCurrentAsset(), nullptr);
  EXPECT_EQ(holder->GetLevelAsset(3), nullptr);
}

TEST_F(LevelAssetsTest, SceneryFollowsTheRawProgressNotTheSequence) {
  for (const char* name : {"Scenery/A", "Scenery/B", "Scenery/C"}) {
    std::string path = name;
    engine::Resources::RegisterTemplate(
        path, [path](engine::World& w, engine::GameObject*) { return w.CreateGameObject(path); });
  }
  // The two rules give different answers here: the sequence maps progress 7 to 0, which would be
  // Scenery/A, while the raw 7 % 3 = 1 picks Scenery/B.
  SLS::Data().Game.LevelSequence = {2, 0, 0, 0, 0, 0, 0, 0};
  SLS::Data().Game.Level.Value(7);
  t.world().BeginBatch();
  auto* point = t.world().CreateGameObject("Point");
  point->transform().position({1, 2, 3});
  auto* scenery = t.world().CreateGameObject("Scenery")->AddComponent<game::EnvironmentSpawnSystem>();
  scenery->spawnDatas = {{"Scenery/A"}, {"Scenery/B"}, {"Scenery/C"}};
  scenery->spawnPoint = point;
  t.world().EndBatch();
  t.Step();
  auto* made = t.world().Find("Scenery/B");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform().position(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(t.world().Find("Scenery/A"), nullptr);
  EXPECT_EQ(t.world().Find("Scenery/C"), nullptr);
}

TEST_F(LevelAssetsTest, AnEmptySceneryEntryMakesNothing) {
  SLS::Data().Game.Level.Value(1);
  auto* scenery = t.world().CreateGameObject("Scenery")->AddComponent<game::EnvironmentSpawnSystem>();
  // Progress 1 lands on the empty path. The object count is taken after the spawner itself exists,
  // so an equal count means it added nothing.
  scenery->spawnDatas = {{"Scenery/A"}, {""}};
  auto before = t.world().AllObjects().size();
  t.Step();
  EXPECT_EQ(t.world().AllObjects().size(), before);
}

}  // namespace
