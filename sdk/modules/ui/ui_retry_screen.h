#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/elements.h"
#include "sdk/core/module_types.h"
#include "sdk/modules/ui/ui_bus_subscriptions.h"
#include "sdk/modules/ui/ui_screens.h"

namespace plix::modules::ui {

enum class RetryScreenActionType { ContinuePlaying, SkipLevel };

// The second-chance screen: it counts down whole seconds while offering to continue the level (or to
// skip it) for a rewarded ad, and ends the game when the time runs out, the offer is rejected or no
// ad is ready. The ad's dismissal is handled in a frame after its callbacks.
class UIRetryScreen : public engine::Component, public IUIRetryScreen {
 public:
  static constexpr const char* ContinueContext = "ExtraLife";
  static constexpr const char* SkipContext = "SkipLevel";

  // Designer data.
  // Simulates the ad callbacks at once.
  bool developmentMode = false;
  RetryScreenActionType actionType = RetryScreenActionType::ContinuePlaying;
  engine::ui::Text* scoreText = nullptr;
  std::string scorePrefixText;
  std::string scoreSuffixText;
  engine::ui::Text* bestScoreText = nullptr;
  std::string bestScorePrefixText;
  std::string bestScoreSuffixText;
  engine::ui::Text* retryButtonText = nullptr;
  engine::ui::Text* rejectButtonText = nullptr;
  engine::ui::Text* durationText = nullptr;
  engine::ui::Image* durationFGImage = nullptr;
  engine::ui::RectTransform* counterContainer = nullptr;
  engine::ui::Button* rewardedAdButton = nullptr;
  engine::ui::Button* rejectOfferButton = nullptr;

  // Listens to the level progress, once.
  void InitializeRetryScreen() override;
  void Show(int score, int bestScore, int duration, const std::string& retryButtonText,
            const std::string& rejectButtonText) override;
  // Without the ad check, and with only the prefixes and suffixes in the score labels.
  void ShowNoScore(int duration, const std::string& retryButtonText, const std::string& rejectButtonText) override;
  // More than three items: score, best score, duration, the two button texts; otherwise duration and
  // the two button texts. A missing or unreadable item logs "Sent event data has invalid items.".
  void Show(const core::EventData& eventData);
  void OnRetryButtonClicked();
  void OnRejectButtonClicked();

  void HandleOnRewardedAdRewarded(const std::string& context, const std::string& adUnitID);
  void HandleOnRewardedAdFinished(const std::string& context, const std::string& adUnitID);
  void OnLevelProgress(const core::EventData& eventData);

  float LevelProgress() const { return _levelProgress; }
  int Duration() const { return duration; }

 protected:
  void Start() override { InitializeRetryScreen(); }
  void Update() override;
  void OnDestroy() override;

 private:
  void Open(int shownDuration, const std::string& retryText, const std::string& rejectText);
  engine::Routine Countdown(int seconds);
  void HandleDismissal();
  void UnsubscribeAdHandlers();
  // Logs the line, hides the screen, stops its routines and sets the state.
  void Close(std::string_view line, core::GameState state);
  void EndGame();

  bool initialized = false;
  float _levelProgress = 0;
  int duration = 0;
  bool rewardGained = false;
  bool waitingForAdDismissal = false;
  bool adFinished = false;
  bool adHandlersSubscribed_ = false;
  engine::Coroutine countdown_;
  BusSubscriptions bus_;
};

}  // namespace plix::modules::ui

template <>
struct engine::EnumNames<plix::modules::ui::RetryScreenActionType> {
  static constexpr std::array<std::string_view, 2> names{"ContinuePlaying", "SkipLevel"};
};
