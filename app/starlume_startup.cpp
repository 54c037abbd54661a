/*
 * Connects the game to the web3 SDK in two phases, before and after the first scene. The first
 * phase sets up the SDK's configuration, classes, panel and controller, and then installs an
 * adapter as the game's interface. From then on the game's level and custom events pass through
 * that adapter, which changes the parameter type and forwards each call to the SDK's static
 * functions. The adapter has no state of its own.
 */
#include "app/starlume_startup.h"

#include <memory>
#include <string>
#include <vector>

#include "game/level/starlume_game.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "starlume_sdk/api/starlume_event.h"
#include "starlume_sdk/api/starlume_widget.h"
#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/starlume_configs.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/ui/panel_template.h"
#include "starlume_sdk/wallet/starlume_wallet_flow.h"

namespace app {
namespace {

using starlume::api::StarlumeEvent;

// Copies the names and values in their order into the SDK's own list type. An empty list gives an
// empty list, so the SDK is still handed a pointer to a list and not null.
StarlumeEvent::CustomEventParameters Converted(const std::vector<game::StarlumeParameter>& parameters) {
  StarlumeEvent::CustomEventParameters converted;
  converted.reserve(parameters.size());
  for (const auto& parameter : parameters) converted.emplace_back(parameter.Name, parameter.Value);
  return converted;
}

// The game's calls to the web3 SDK, through its static game interface.
class StarlumeGameInterface : public game::IStarlumeGame {
 public:
  void OnLevelStarted(int currentLevel, int score, const std::vector<game::StarlumeParameter>& parameters) override {
    // The converted list is a local passed by address, so that address is good only until the
    // method returns; the same holds for the other event methods.
    auto converted = Converted(parameters);
    StarlumeEvent::OnLevelStarted(currentLevel, score, &converted);
  }
  void OnLevelCompleted(int completedLevelId, int score,
                        const std::vector<game::StarlumeParameter>& parameters) override {
    auto converted = Converted(parameters);
    StarlumeEvent::OnLevelCompleted(completedLevelId, score, &converted);
  }
  void OnLevelFailed(int currentLevel, float levelProgressRatio,
                     const std::vector<game::StarlumeParameter>& parameters) override {
    auto converted = Converted(parameters);
    StarlumeEvent::OnLevelFailed(currentLevel, levelProgressRatio, &converted);
  }
  void SendCustomEvent(const std::string& eventID, const std::vector<game::StarlumeParameter>& parameters) override {
    auto converted = Converted(parameters);
    StarlumeEvent::SendCustomEvent(eventID, &converted);
  }
  void SendSessionPausedEvent() override { starlume::analytics::StarlumeAnalyticsController::SendSessionPausedEvent(); }
  void SendSessionContinuedEvent() override {
    starlume::analytics::StarlumeAnalyticsController::SendSessionContinuedEvent();
  }
  void AdjustHeightForBanner(float bannerHeight) override {
    starlume::api::StarlumeWidget::AdjustHeightForBanner(bannerHeight);
  }
  void ResetStarlumeUI() override { starlume::api::StarlumeWidget::ResetStarlumeUI(); }
};

}  // namespace

void StartStarlumeBeforeFirstScene() {
  // Configuration comes first and the controller after the registrations of the classes and the
  // panel. A new registration belongs before Initialize.
  starlume::core::StarlumeConfigs::Init();
  starlume::analytics::RegisterAnalyticsSdkClasses();
  starlume::wallet::RegisterWalletSdkClasses();
  starlume::ui::RegisterStarlumePanel();
  starlume::core::StarlumeController::Initialize();
  // Installed last, so that a call from the game can reach the SDK through this adapter only after
  // the steps above have run.
  game::StarlumeGame::Set(std::make_shared<StarlumeGameInterface>());
}

void StartStarlumeAfterFirstScene() { starlume::core::SLPlatformController::Init(); }

}  // namespace app
