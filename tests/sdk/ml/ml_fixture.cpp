/*
 * Sets up the record containers over a preferences store and lets a test replay restarts.
 * `Restart` replaces the container objects while the store stays, and `Reopen` closes and opens
 * the SQLite file, so a test that calls both and then `LoadAll` reads what was really written.
 */
#include "tests/sdk/ml/ml_fixture.h"

#include "engine/json.h"
#include "engine/resources.h"
#include "sdk/ml/record_folder.h"

namespace ml_test {

MlTest::MlTest() {
  StartHub();
  At(kStart);
  Restart();
}

// The preferences store is global state, so it is detached before the next test.
MlTest::~MlTest() { engine::Prefs::SetStore(nullptr); }

void MlTest::Restart() {
  levels = std::make_shared<LevelContainer>();
  sessions = std::make_shared<SessionContainer>();
  rewarded = std::make_shared<RewardedAdContainer>();
  interstitials = std::make_shared<InterstitialAdContainer>();
  banners = std::make_shared<BannerAdContainer>();
  levels->Sessions(sessions);
}

std::vector<int> MlTest::LoadAll() {
  return {levels->Load(), sessions->Load(), rewarded->Load(), interstitials->Load(), banners->Load()};
}

void MlTest::UseSqlite() {
  auto opened = engine::SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
  // A failed assertion leaves this function but not the test that called it.
  ASSERT_TRUE(opened.ok()) << opened.error();
  sqlite = std::move(*opened);
  engine::Prefs::SetStore(sqlite);
}

// Both owners, the global one and the member, must let go before the file is opened again.
void MlTest::Reopen() {
  engine::Prefs::SetStore(nullptr);
  sqlite.reset();
  UseSqlite();
}

std::map<std::string, std::string> KeyedTexts(const std::string& fixture) {
  std::map<std::string, std::string> texts;
  auto text = engine::ReadFileText(std::string(COURT_TEST_FIXTURES) + "/ml/" + fixture);
  EXPECT_TRUE(text.ok()) << fixture;
  if (!text) return texts;
  auto document = engine::json::Parse(*text);
  EXPECT_TRUE(document.ok()) << document.error();
  if (!document) return texts;
  for (auto& [key, value] : document->items()) texts[key] = value.dump();
  return texts;
}

std::map<std::string, std::string> MlTest::Stored(std::string_view containerKey) {
  return RecordFolder::StoredTexts(engine::Prefs::Store(), containerKey);
}

}  // namespace ml_test
