#pragma once

#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/elements.h"
#include "sdk/core/module_types.h"
#include "sdk/modules/ui/ui_screens.h"

namespace plix::modules::ui {

// The level-end result screen: the score, an offer to multiply the level reward by watching a
// rewarded ad, the collection of the reward, an interstitial, and the way back to the main menu. Each
// `Show` collects the reward once, whichever of reject, skip, auto-close or the watched ad gets there.
class UIResultScreen : public engine::Component, public IUIResultScreen {
 public:
  static constexpr const char* RewardedAdContext = "ExtraCoin";
  // Where the reject button rests before its entrance animation.
  static constexpr float RejectButtonRestY = -824;

  // Designer data.
  // Simulates the ad callbacks at once.
  bool developmentMode = false;
  engine::ui::Text* scoreText = nullptr;
  std::string scorePrefixTextSuccess;
  std::string scorePrefixTextFail;
  std::string scoreSuffixTextSuccess;
  std::string scoreSuffixTextFail;
  engine::ui::Text* bestScoreText = nullptr;
  std::string bestScorePrefixText;
  std::string bestScoreSuffixText;
  engine::ui::Text* rejectOfferButtonText = nullptr;
  engine::ui::Text* adWatchButtonText = nullptr;
  engine::ui::Text* continueButtonText = nullptr;
  engine::ui::Button* rejectOfferButton = nullptr;
  engine::ui::Button* adWatchButton = nullptr;
  engine::ui::Button* continueButton = nullptr;
  engine::ui::RectTransform* rewardContainer = nullptr;
  std::string rewardedAdButtonLabel;
  std::string continueButtonLabel;
  std::string rejectOfferButtonLabel;
  engine::Camera* coinRotateCamera = nullptr;
  engine::ui::RawImage* coinRotateImage = nullptr;
  engine::GameObject* worldObjects = nullptr;

  engine::ui::RectTransform* RewardContainer() const { return rewardContainer; }

  void Show(int score, int bestScore, bool success, bool rewardedWatched, bool skip,
            float autoCloseSeconds = -1) override;
  // The game-over layout of the UI event bus: 0 score and 1 best score (integers), 5 success,
  // 6 rewarded watched and 7 skip ("True" or "False"), 8 auto-close seconds. A missing or unreadable
  // item logs "Sent event data has invalid items." and shows nothing.
  void Show(const core::EventData& eventData);
  void OnAdWatchButtonClicked();
  void OnRejectOfferButtonClicked();
  void InitializeResultScreen() override { initialized = true; }
  static void SetInteractable(engine::ui::Button* button, bool interactable);
  static void SetButtonActive(engine::ui::Button* button, bool active);

  void HandleOnRewardedAdRewarded(const std::string& context, const std::string& adUnitID);
  void HandleOnRewardedAdFinished(const std::string& context, const std::string& adUnitID);
  void HandleOnInterstitialAdFinished(const std::string& context, const std::string& adUnitID);

  bool Initialized() const { return initialized; }
  bool LevelPassed() const { return levelPassed; }
  bool RewardDoubled() const { return rewardDoubled; }
  const std::shared_ptr<engine::RenderTexture>& CoinRotateTexture() const { return coinRotateTexture; }

 protected:
  // Makes the coin camera's texture the size of the screen and shows it.
  void Start() override;
  void OnDestroy() override;

 private:
  // What the interstitial wait on the hub reads, kept apart from the screen, which may be gone by then.
  struct InterstitialWait {
    bool completed = false;
  };

  void SetButtonsInteractable(bool interactable);
  void StopAutoClose();
  void Collect();
  void AfterCollect();
  void FinishInterstitial();
  void UnsubscribeRewardedHandlers();
  engine::Routine AutoClose(float seconds);
  // Reports a passed level, then hides the screen (when it is still there) and sets `MainMenu`.
  static void ReturnToMainMenu(engine::Ref<UIResultScreen> screen, bool levelPassed);

  bool initialized = false;
  bool levelPassed = false;
  std::shared_ptr<engine::RenderTexture> coinRotateTexture;
  bool interstitialCompleted = false;
  bool rewardDoubled = false;
  bool collected_ = true;
  bool adHandlersSubscribed_ = false;
  bool interstitialHandlerSubscribed_ = false;
  engine::Coroutine autoClose_;
  std::shared_ptr<InterstitialWait> interstitialWait_;
};

}  // namespace plix::modules::ui
