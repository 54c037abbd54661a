/*
 * Checks when the save record is written to the "Data" preference, how it is read back, and how
 * int lists are stored by ArrayPrefs. SaveWorld pairs a stepped world with a store that records
 * the record's writes, so a test can count them and inspect their text. Changes go through
 * SLS::Data(): the first is written at once, and later ones inside the same time window share one
 * trailing write unless a pause or quit writes it sooner. Stored text must be in place before
 * CreateSaveSystem(), which loads it. Tests that loop over cases build a new SaveWorld for each,
 * so no open window or save object carries over.
 */
#include "game/save/save_load_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "engine/world.h"
#include "game/save/array_prefs.h"
#include "game/save/save_keys.h"
#include "tests/support/test_world.h"

namespace {

using game::SaveLoadSystem;
using game::SLS;
using testing_support::TestWorld;

// Remembers every text written under "Data".
class RecordingStore : public engine::MemoryPrefsStore {
 public:
  std::vector<std::string> writes;

 protected:
  // Writes of other keys and calls without a value are passed over. std::get throws if "Data"
  // holds something other than a string, which fails the test.
  void Persist(std::string_view key, const engine::PrefValue* value) override {
    if (key == "Data" && value) writes.push_back(std::get<std::string>(*value));
  }
};

// Compared as exact text, so the order of the fields matters too. With an empty LevelSequence,
// LevelFromSequence is the level itself, here 1.
const std::string kNewRecordAtLevel1 =
    R"({"Game":{"Level":{"Value":1},"LevelSequence":[],"Coins":{"Value":0},"TutorialShown":{"Value":false},)"
    R"("SecretaryData":{"LevelToShowOffer":[]},"LevelFromSequence":1},)"
    R"("Settings":{"SoundEnabled":{"Value":true},"VibrationEnabled":{"Value":true}},)"
    R"("TutorialData":{"Passed":{"Value":[]}}})";

// A stepped world whose preferences store records the writes of the save record.
struct SaveWorld {
  // The recording store is put in place before any save object exists, so both the load and the
  // writes go through it.
  explicit SaveWorld(double frameSeconds = 0.1) : t(frameSeconds), store(std::make_shared<RecordingStore>()) {
    engine::Prefs::SetStore(store);
  }

  SaveLoadSystem* CreateSaveSystem(const char* name = "Save") {
    return t.world().CreateGameObject(name)->AddComponent<SaveLoadSystem>();
  }

  const std::vector<std::string>& writes() const { return store->writes; }

  TestWorld t;
  std::shared_ptr<RecordingStore> store;
};

// One world per test with frames of 0.1 s. The tests that need several worlds use TEST and build
// SaveWorld themselves.
class GameSave : public testing::Test, public SaveWorld {};

TEST_F(GameSave, ANewInstallWritesNothingUntilItsFirstChangeThenTheWholeRecord) {
  CreateSaveSystem();
  // Three seconds, longer than the write window, so a delayed first write would show up here.
  t.Step(30);
  EXPECT_TRUE(writes().empty());
  // The write happens inside the setter: no frame is stepped before the check.
  SLS::Data().Game.Level.Value(1);
  EXPECT_EQ(writes(), (std::vector<std::string>{kNewRecordAtLevel1}));
  EXPECT_EQ(engine::Prefs::GetString("Data"), kNewRecordAtLevel1);
}

TEST(GameSaveWindow, WritesAreRateLimitedToOnePerWindowWithOneTrailingWrite) {
  struct Case {
    const char* name;
    std::vector<int> levels;  // one change per frame of 0.1 s
    std::size_t writesAfterFirstFrame;
    std::size_t writesInTheEnd;
  };
  // Three changes write 1 at once, then hold 2 and 3 back and write 3 alone when the window
  // closes. A new record already has level 0, so setting 0 is no change and writes nothing.
  const Case cases[] = {
      {"one change", {1}, 1, 1},
      {"three changes within 0.2 s", {1, 2, 3}, 1, 2},
      {"the same value again", {0, 0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SaveWorld w;
    w.CreateSaveSystem();
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      SLS::Data().Game.Level.Value(c.levels[i]);
      if (i == 0) {
        EXPECT_EQ(w.writes().size(), c.writesAfterFirstFrame);
      }
      w.t.Step();
    }
    w.t.Step(6);  // 0.9 s after the first change: the window is still open
    EXPECT_EQ(w.writes().size(), c.writesAfterFirstFrame);
    w.t.Step(30);
    ASSERT_EQ(w.writes().size(), c.writesInTheEnd);
    // The case without a change has no writes, and back() on an empty vector is undefined.
    if (!w.writes().empty()) {
      EXPECT_NE(w.writes().back().find(R"("Level":{"Value":)" + std::to_string(c.levels.back()) + "}"),
                std::string::npos);
    }
  }
}

TEST_F(GameSave, ASettingSetToItsCurrentValueWritesNothingAndRaisesNoEvent) {
  CreateSaveSystem();
  auto& sound = SLS::Data().Settings.SoundEnabled;
  std::vector<bool> changes;
  // The listener runs inside the setter, so the count it sees proves the order: the record is
  // already written when the listener is called.
  sound.OnValueChanged.Subscribe([&](bool value) {
    changes.push_back(value);
    EXPECT_EQ(writes().size(), 1u) << "the save is asked for before listeners hear of the change";
  });
  // Sound is on by default, so this sets the value it already has.
  sound.Value(true);
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(changes.empty());
  sound.Value(false);
  EXPECT_EQ(changes, (std::vector<bool>{false}));
}

TEST_F(GameSave, AStoredRecordLoadsOverTheDefaults) {
  // The record leaves out Settings, which must keep its defaults, and holds the keys "Extra" and
  // "Unknown", which loading must pass over. The stored LevelFromSequence of 99 does not match the
  // list and is worked out anew at the next save.
  engine::Prefs::SetString("Data", R"({"Game":{"Level":{"Value":7},"LevelSequence":[4,2],"LevelFromSequence":99,)"
                                   R"("Extra":1},"TutorialData":{"Passed":{"Value":[3]}},"Unknown":{}})");
  // The setup's own SetString was recorded as well; clearing it leaves just the writes made by the
  // save system.
  store->writes.clear();
  CreateSaveSystem();
  auto& data = SLS::Data();
  EXPECT_EQ(data.Game.Level.Value(), 7);
  EXPECT_EQ(data.Game.LevelSequence, (std::vector<int>{4, 2}));
  EXPECT_EQ(data.TutorialData.Passed.Value(), (std::vector<int>{3}));
  EXPECT_TRUE(data.Settings.SoundEnabled.Value());
  EXPECT_TRUE(data.Settings.VibrationEnabled.Value());
  EXPECT_TRUE(writes().empty()) << "loading writes nothing";

  data.Game.Level.Value(8);
  ASSERT_EQ(writes().size(), 1u);
  EXPECT_NE(writes()[0].find(R"("LevelFromSequence":4})"), std::string::npos);  // 8 mod 2 -> entry 0
}

TEST(GameSaveLoad, ACorruptRecordLoadsTheDefaultsAndLogsAnError) {
  // The texts cover a syntax error, a top level that is not an object, and fields of the wrong
  // type. Each gives the defaults and exactly one error.
  for (const char* text :
       {"{not json", "null", "[]", R"({"Game":{"Level":{"Value":"seven"}}})", R"({"Settings":{"SoundEnabled":1}})"}) {
    SCOPED_TRACE(text);
    SaveWorld w;
    engine::Prefs::SetString("Data", text);
    w.CreateSaveSystem();
    EXPECT_EQ(SLS::Data().Game.Level.Value(), 0);
    EXPECT_TRUE(SLS::Data().Settings.SoundEnabled.Value());
    auto errors = w.t.log().texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the stored \"Data\" cannot be read"), std::string::npos);
    EXPECT_EQ(engine::Prefs::GetString("Data"), text) << "the unreadable text stays until the next save";
  }
}

// A stored level outside 0 to a billion reads as the nearest end of that range, with a warning naming the
// key and the field; loading still writes nothing.
TEST(GameSaveLoad, AStoredLevelOutOfRangeReadsAsTheNearestEndWithAWarning) {
  struct Case {
    const char* stored;
    int level;
    const char* warning;  // none for a level in range
  };
  // Both ends belong to the range: a billion is kept without a warning, while 2147483647 is
  // lowered to it with one. The smallest int checks the lower end at the limit of the type.
  const Case cases[] = {
      {"-1", 0, "Game.Level.Value -1 is out of range 0 to 1000000000; it reads as 0"},
      {"-2147483648", 0, "Game.Level.Value -2147483648 is out of range 0 to 1000000000; it reads as 0"},
      {"2147483647", 1'000'000'000,
       "Game.Level.Value 2147483647 is out of range 0 to 1000000000; it reads as 1000000000"},
      {"1000000000", 1'000'000'000, nullptr},
      {"17", 17, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    SaveWorld w;
    // The number is spliced in as raw JSON text, so it reaches the loader just as a stored record
    // would hold it.
    engine::Prefs::SetString("Data", std::string(R"({"Game":{"Level":{"Value":)") + c.stored + "}}}");
    w.store->writes.clear();
    w.CreateSaveSystem();
    EXPECT_EQ(SLS::Data().Game.Level.Value(), c.level);
    EXPECT_TRUE(w.writes().empty());
    auto warnings = w.t.log().texts(engine::LogLevel::Warning);
    if (!c.warning) {
      EXPECT_TRUE(warnings.empty());
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], std::string("SaveLoadSystem: the stored \"Data\": ") + c.warning);
  }
}

TEST_F(GameSave, ListContentsChangedInPlaceWaitForTheNextSave) {
  CreateSaveSystem();
  // push_back works on the list behind the reference and bypasses the setter, so nothing asks for
  // a save. LevelSequence is a plain vector and behaves the same way.
  SLS::Data().TutorialData.Passed.Value().push_back(2);
  SLS::Data().Game.LevelSequence = {5, 6};
  EXPECT_TRUE(writes().empty());
  // No earlier write has opened a window, so the explicit save is written at once and carries both
  // lists.
  SLS::Save();
  ASSERT_EQ(writes().size(), 1u);
  EXPECT_NE(writes()[0].find(R"("LevelSequence":[5,6])"), std::string::npos);
  EXPECT_NE(writes()[0].find(R"("Passed":{"Value":[2]})"), std::string::npos);
}

TEST_F(GameSave, ALaterSaveObjectDestroysItselfAndTheFirstRecordStays) {
  CreateSaveSystem("First");
  // A value that differs from the default, so that a record replaced by the second object would be
  // noticed.
  SLS::Data().Game.Coins.Value(40);
  t.world().RegisterScene(1, "Next", [](engine::World& w, const engine::Scene&) {
    w.CreateGameObject("Second")->AddComponent<SaveLoadSystem>();
  });
  engine::SceneManager::LoadScene(1);
  // One frame covers the scene change and the removal of the second object.
  t.Step();
  EXPECT_EQ(SaveLoadSystem::Instance()->gameObject().name(), "First");
  EXPECT_EQ(t.world().Find("Second"), nullptr);
  EXPECT_EQ(SLS::Data().Game.Coins.Value(), 40);
}

TEST(GameSaveWindow, AChangeInsideTheWindowIsWrittenOnPauseAndOnQuit) {
  const std::pair<const char*, std::function<void(engine::World&)>> cases[] = {
      {"pause", [](engine::World& w) { w.SendApplicationPause(true); }},
      {"quit", [](engine::World& w) { w.Quit(); }},
  };
  for (const auto& [name, notice] : cases) {
    SCOPED_TRACE(name);
    SaveWorld w;
    w.CreateSaveSystem();
    engine::Time::timeScale(0);  // a paused game: the window would never close
    SLS::Data().Game.Level.Value(1);
    // The first change is written at once and opens the window; this one has to wait in it.
    SLS::Data().Game.Level.Value(2);
    w.t.Step(50);
    EXPECT_EQ(w.writes().size(), 1u);
    // Returning from a pause is not a reason to write: the pending change stays pending.
    w.t.world().SendApplicationPause(false);
    EXPECT_EQ(w.writes().size(), 1u);
    notice(w.t.world());
    ASSERT_EQ(w.writes().size(), 2u);
    EXPECT_NE(w.writes().back().find(R"("Level":{"Value":2})"), std::string::npos);
    // The first notice wrote the pending change, so a repeat finds none and must not write the
    // record again.
    notice(w.t.world());
    EXPECT_EQ(w.writes().size(), 2u) << "nothing left to write";
  }
}

// The size follows from the format: three ints take 1 + 3 * 4 = 13 bytes, which makes 20
// characters with padding. An empty list still stores its type byte, so it differs from a missing
// key. Each case is also read back.
TEST(ArrayPrefs, StoresIntArraysAsBase64OfATypeByteAndLittleEndianInts) {
  struct Case {
    std::vector<int> values;
    const char* text;
  };
  const Case cases[] = {
      {{1, 0, 1}, "AQEAAAAAAAAAAQAAAA=="},
      {{-1, 256, 2147483647}, "Af////8AAQAA////fw=="},
      {{}, "AQ=="},
  };
  for (const auto& [values, text] : cases) {
    SCOPED_TRACE(text);
    TestWorld t;
    game::ArrayPrefs::SetIntArray(game::SaveKeys::OpenedSkinIndexes, values);
    EXPECT_EQ(engine::Prefs::GetString("OpenedSkinIndexes"), text);
    EXPECT_EQ(game::ArrayPrefs::GetIntArray("OpenedSkinIndexes"), values);
  }
}

TEST(ArrayPrefs, AMissingKeyIsEmptyAndAnUnreadableOneIsEmptyWithAnError) {
  TestWorld t;
  EXPECT_TRUE(game::ArrayPrefs::GetIntArray("OpenedSkinIndexes").empty());
  // A missing key is normal and leaves the log empty, unlike the unreadable texts below, which
  // give the same empty list but log an error.
  EXPECT_TRUE(t.log().lines().empty());
  for (const char* text : {"AgEAAAA=", "AQEAAA==", "not base64!", ""}) {
    SCOPED_TRACE(text);
    // Cleared for each text, so the error found below belongs to this one.
    t.log().Clear();
    engine::Prefs::SetString("OpenedSkinIndexes", text);
    EXPECT_TRUE(game::ArrayPrefs::GetIntArray("OpenedSkinIndexes").empty());
    EXPECT_TRUE(t.log().Has(R"(ArrayPrefs: "OpenedSkinIndexes" does not hold an int array; reading it as empty)"));
  }
}

}  // namespace
