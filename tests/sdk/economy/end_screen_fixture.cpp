/*
 * Prepares a level-end test in two steps: the constructor binds the fake modules, copies the
 * screen designs into the test's asset folder and registers the test shop, and Start then writes
 * the settings and starts the economy. After that the accessors reach the screens through the
 * controller, and Dispatched turns the recorded game events into texts to compare.
 */
#include "tests/sdk/economy/end_screen_fixture.h"

#include <filesystem>

namespace economy_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDesigns[] = {
    "PlixGameEconomics/HyperCasualUIPrefabs/PlixLevelCompletedScreenHC.json",
    "PlixGameEconomics/HyperCasualUIPrefabs/PlixLevelFailedScreenHC.json",
    "PlixGameEconomics/RealisticUIPrefabs/PlixLevelCompletedScreenRealistic.json",
    "PlixGameEconomics/RealisticUIPrefabs/PlixLevelFailedScreenRealistic.json",
    "PlixGameEconomics/RateUsPrefabs/UIRateUs.json",
};

// A missing array gives an empty list, while a missing text inside one becomes a placeholder, so
// the other texts keep their positions.
std::vector<std::string> Texts(const plix::core::EventData& data) {
  std::vector<std::string> texts;
  for (const auto& text : data.value_or(plix::core::TextArray{})) texts.push_back(text.value_or("<none>"));
  return texts;
}

}  // namespace

EndScreenTest::EndScreenTest() {
  endAds = Bind<FakeEndScreenAds, plix::core::IAdManager>("ads");
  // The inherited pointer has to name the same fake, so that base code setting the ads acts on the
  // bound object.
  ads = endAds;
  states = Bind<RecordedGameStates, plix::core::IGameStateManager>("game states");
  gameEvents = Bind<IntegratedGameEvents, plix::core::IGameEventManager>("game events");
  for (const char* design : kDesigns) {
    auto copy = fs::path(assets.path()) / design;
    fs::create_directories(copy.parent_path());
    // Throws when the source is missing or the copy already exists, so each design may be listed
    // once.
    fs::copy_file(previousRoot / design, copy);
  }
  // The real screens are registered by the economy's start; only the shop is a test screen.
  RegisterScreen<TestShopScreen>(GameEconomicsController::HyperCasualUIShopTemplatePath, "shop");
  RegisterScreen<TestShopScreen>(GameEconomicsController::RealisticUIShopTemplatePath, "shop");
}

void EndScreenTest::Start(const Setup& setup) {
  auto settings = engine::json::Json::object();
  settings["EnableGameEconomics"] = true;
  settings["SelectedStyle"] = setup.style;
  settings["DevelopmentMode"] = setup.developmentMode;
  StartEconomy(EconomyAsset{.json = settings.dump(), .items = {}});
}

// Null before the start, and also when the controller's screen is absent or of another type.
PlixResultScreen* EndScreenTest::ResultScreen() const {
  return controller ? dynamic_cast<PlixResultScreen*>(controller->PlixResultScreen()) : nullptr;
}

PlixRetryScreen* EndScreenTest::RetryScreen() const {
  return controller ? dynamic_cast<PlixRetryScreen*>(controller->PlixRetryScreen()) : nullptr;
}

PlixRateUsPopup* EndScreenTest::RateUsPopup() const {
  return controller ? dynamic_cast<PlixRateUsPopup*>(controller->PlixRateUsPopup()) : nullptr;
}

std::vector<std::vector<std::string>> EndScreenTest::Dispatched(plix::core::GameEventType kind) const {
  std::vector<std::vector<std::string>> found;
  for (const auto& [eventType, data] : gameEvents->dispatched) {
    if (eventType == kind) found.push_back(Texts(data));
  }
  return found;
}

}  // namespace economy_test
