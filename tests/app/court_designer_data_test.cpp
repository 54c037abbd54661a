// court over designer data and a save that break the game's rules: each fault gives a line naming the
// file or key and the field, and the game still opens its case scene and starts a case.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "tests/support/child_program.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CourtDesignerDataTest : public ::testing::Test {
 protected:
  // The shipped assets with the files of the fixture folder `broken` put over them.
  std::string AssetsWith(const std::string& broken) {
    auto assets = dir.File("assets");
    auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(engine::Resources::Root(), assets, options);
    fs::copy(fs::path(COURT_TEST_FIXTURES) / "court-content" / broken, assets, options);
    return assets;
  }

  // A data folder whose store holds `data` under "Data"; with `withoutRoom` the remote values switch the
  // judge room's scene off.
  std::string DataFolder(const std::string& data, bool withoutRoom) {
    auto folder = dir.File("data");
    fs::create_directories(folder);
    if (withoutRoom) std::ofstream(folder + "/remote-config.json") << R"({"enable_meta": false})";
    if (!data.empty()) {
      auto store = engine::SqlitePrefsStore::Open(folder + "/prefs.sqlite3");
      EXPECT_TRUE(store.ok());
      if (store) (*store)->SetString("Data", data);
    }
    return folder;
  }

  // court on those assets and that folder, consenting at once and quitting at 20 s of game time; its
  // exit code (a sanitizer's report ends it with another).
  int Run(const std::string& assets, const std::string& data) {
    std::ofstream(dir.File("script")) << "1.5 tap YesButton\n20 quit\n";
    testing_support::ChildProgram court(
        {"/usr/bin/env", "COURT_ASSETS_DIR=" + assets, COURT_EXECUTABLE, "--ui", "none", "--fixed-dt", "0.0166667",
         "--data-dir", data, "--script", dir.File("script"), "--log", dir.File("log")},
        true);
    EXPECT_TRUE(court.Started());
    int exitCode = court.Stop(0);
    log = ReadFile(dir.File("log"));
    return exitCode;
  }

  bool Has(const std::string& line) const { return log.find(line + "\n") != std::string::npos; }

  testing_support::TempDir dir;
  std::string log;
};

const char* kCaseStarted = "Info: <color=white>StartLevel</color> uniqueLevelID:";

TEST_F(CourtDesignerDataTest, AHostileSavedLevelAndABrokenCaseMapAndSceneAreNamedAndTheCaseSceneStillPlays) {
  auto assets = AssetsWith("BrokenCaseScene");
  auto data = DataFolder(R"({"Game":{"Level":{"Value":-2147483648}}})", true);
  ASSERT_EQ(Run(assets, data), 0) << log;
  for (const char* line : {
           "Warning: SaveLoadSystem: the stored \"Data\": Game.Level.Value -2147483648 is out of range 0 to "
           "1000000000; it reads as 0",
           "Error: Game content: Game/Levels/NoisyOven: DialogsTextSetting is empty: the litigants would never speak",
           "Error: LevelAssetHolder: left out case Game/Levels/NoisyOven: DialogsTextSetting is empty: the litigants "
           "would never speak",
           "Error: Game content: Game/CaseMeta: levelIcons 2000000000 is out of range 1 to 100; it reads as 100",
           "Warning: Game/CaseMeta: bonusSegments 2000000000 is out of range 0 to 100; it reads as 100",
           "Warning: Game/CaseMeta: bonusImages 2000000000 is out of range 0 to 100; it reads as 100",
           "Warning: Game/CaseScene: dialog.delayBetweenDialogs -2 is out of range 0 to 60; it reads as 0",
           "Warning: Game/CaseScene: scenery is empty; the case scene shows no scenery",
       })
    EXPECT_TRUE(Has(line)) << line << "\n" << log;
  EXPECT_NE(log.find(std::string(kCaseStarted) + "1\n"), std::string::npos) << log;
}

TEST_F(CourtDesignerDataTest, ADebugLevelPastTheLastIsStoredAsTheLastAndNoRoomOpensTheCaseSceneAtOnce) {
  auto assets = AssetsWith("DebugLevelWithoutRooms");
  auto data = DataFolder("", false);
  ASSERT_EQ(Run(assets, data), 0) << log;
  for (const char* line : {
           "Error: Game content: Game/JudgeRoomLevels: levelAsset is empty: the list names no asset",
           "Error: JudgeRoomControl: there is no room asset; the case scene opens at once",
           "Warning: Game/CaseScene: levelToLoad 2147483647 is out of range 0 to 1000000000; it reads as 1000000000",
       })
    EXPECT_TRUE(Has(line)) << line << "\n" << log;
  EXPECT_NE(log.find(kCaseStarted), std::string::npos) << log;
  auto store = engine::SqlitePrefsStore::Open(data + "/prefs.sqlite3");
  ASSERT_TRUE(store.ok());
  auto saved = engine::json::Parse((*store)->GetString("Data"));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ((*saved)["Game"]["Level"]["Value"], 1'000'000'000);
}

}  // namespace
