#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/prefs.h"
#include "sdk/ml/ad_containers.h"
#include "sdk/ml/level_container.h"
#include "sdk/ml/session_container.h"
#include "tests/sdk/sdk_fixture.h"
#include "tests/support/test_world.h"

namespace ml_test {

using namespace plix::ml;

constexpr std::int64_t kStart = 1'700'000'000'000;

// Each key's text of a fixture file of tests/fixtures/ml (an object of key to document).
std::map<std::string, std::string> KeyedTexts(const std::string& fixture);

// The five containers over the test world's store, with server time on the test clock at kStart, the
// hub with its data module (whose session tracking gives the focus losses) and the bridge's
// main-thread runner.
class MlTest : public sdk_test::SdkTest {
 public:
  // Server time (and the device clock) now.
  void At(std::int64_t unixMilliseconds) { SetServerTime(unixMilliseconds); }

 protected:
  MlTest();
  ~MlTest() override;

  // Loads the five containers as the module does; their results in that order: level, session,
  // rewarded, interstitial, banner.
  std::vector<int> LoadAll();
  // Fresh containers, as after a restart (the store stays).
  void Restart();
  // The SQLite preferences store in a temporary folder; `Reopen` closes and opens it again.
  void UseSqlite();
  void Reopen();
  // The container's stored form, key to text.
  static std::map<std::string, std::string> Stored(std::string_view containerKey);

 public:
  std::shared_ptr<LevelContainer> levels;
  std::shared_ptr<SessionContainer> sessions;
  std::shared_ptr<RewardedAdContainer> rewarded;
  std::shared_ptr<InterstitialAdContainer> interstitials;
  std::shared_ptr<BannerAdContainer> banners;
  testing_support::TempDir dir;
  std::shared_ptr<engine::SqlitePrefsStore> sqlite;
};

}  // namespace ml_test
