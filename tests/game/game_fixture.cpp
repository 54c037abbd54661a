#include "tests/game/game_fixture.h"

#include <fmt/format.h>

#include "engine/device.h"
#include "engine/invariant.h"
#include "game/level/game_data_helper.h"
#include "game/save/save_load_system.h"
#include "sdk/economy/game_economics_initializer.h"

namespace game_test {
namespace {

// Each parameter brings its own leading space, so an empty list adds nothing to the call: a=1 and
// b=2 give " a=1 b=2".
std::string Text(const std::vector<game::StarlumeParameter>& parameters) {
  std::string text;
  for (const auto& p : parameters) text += " " + p.Name + "=" + p.Value;
  return text;
}

// These slots outlive a single test, so they are reset both before a test sets them and after it
// ends.
void PutBackProcessState() {
  game::StarlumeGame::Set(nullptr);
  game::GameDataHelper::IsBannerShowed(false);
  standin::haptics::Haptics::Set(nullptr);
  standin::debug_log::DebugLogWindow::Set(nullptr);
}

}  // namespace

void RecordingStarlume::OnLevelStarted(int currentLevel, int score,
                                       const std::vector<game::StarlumeParameter>& parameters) {
  calls.push_back(fmt::format("OnLevelStarted {} {}{}", currentLevel, score, Text(parameters)));
}

void RecordingStarlume::OnLevelCompleted(int completedLevelId, int score,
                                         const std::vector<game::StarlumeParameter>& parameters) {
  calls.push_back(fmt::format("OnLevelCompleted {} {}{}", completedLevelId, score, Text(parameters)));
}

void RecordingStarlume::OnLevelFailed(int currentLevel, float levelProgressRatio,
                                      const std::vector<game::StarlumeParameter>& parameters) {
  calls.push_back(fmt::format("OnLevelFailed {} {}{}", currentLevel, engine::invariant::ToString(levelProgressRatio),
                              Text(parameters)));
}

void RecordingStarlume::SendCustomEvent(const std::string& eventID,
                                        const std::vector<game::StarlumeParameter>& parameters) {
  calls.push_back("SendCustomEvent " + eventID + Text(parameters));
}

void RecordingStarlume::AdjustHeightForBanner(float bannerHeight) {
  calls.push_back("AdjustHeightForBanner " + engine::invariant::ToString(bannerHeight));
}

void ScriptedAdManager::ShowBannerAd(plix::core::BannerPosition position, int width, int height) {
  calls.push_back(fmt::format("ShowBannerAd {} {} {}", engine::EnumName(position), width, height));
}

GameTest::GameTest() {
  PutBackProcessState();
  // Set ahead of StartGame, because the economy controller made by the hub keeps its save file
  // under this path.
  engine::Device::Update([this](engine::DeviceFacts& facts) { facts.persistentDataPath = dataFolder.path(); });
  game::StarlumeGame::Set(web3);
  standin::haptics::Haptics::Set(haptics);
  standin::debug_log::DebugLogWindow::Set(debugLog);
  plix::economy::UseGameEconomics();
  ads = Bind<ScriptedAdManager, plix::core::IAdManager>("ads");
  ab = Bind<ValuesABTestingManager, plix::core::IABTestingManager>("ab");
  consentModule = Bind<StartingConsentManager, plix::core::IConsentManager>("consent");
}

GameTest::~GameTest() {
  PutBackProcessState();
  engine::Device::Update([](engine::DeviceFacts& facts) { facts.persistentDataPath.clear(); });
}

void GameTest::StartGame(bool advertisementEnabled) {
  auto config = std::make_shared<plix::core::PlixGlobalConfig>();
  config->advertisementEnabled = advertisementEnabled;
  StartHub(nullptr, config);
}

void GameTest::CreateSaveSystem() {
  tw.world().CreateGameObject("SaveLoadSystem")->AddComponent<game::SaveLoadSystem>();
}

std::vector<std::string> GameTest::EventTexts(plix::core::GameEventType kind) const {
  std::vector<std::string> texts;
  for (const auto& event : EventsOf({kind})) {
    std::string text;
    if (event.data) {
      for (const auto& entry : *event.data) {
        if (!text.empty()) text += " ";
        text += entry ? *entry : "<none>";
      }
    }
    texts.push_back(text);
  }
  return texts;
}

}  // namespace game_test
