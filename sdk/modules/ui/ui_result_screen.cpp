/*
 * Runs the end of a level from the score to the main menu. Show resets the screen and picks
 * between the ad offer and a plain continue button. Reject, skip, auto-close or the end of the
 * rewarded ad then leads to Collect and on to AfterCollect, which tries an interstitial and ends
 * in ReturnToMainMenu. The collected_ flag turns later triggers away until the next Show. The
 * interstitial wait runs on the hub and reads a shared InterstitialWait, so the game can return to
 * the menu even when the screen has been destroyed meanwhile.
 */
#include "sdk/modules/ui/ui_result_screen.h"

#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/currency_data.h"
#include "sdk/data/game_data.h"
#include "sdk/data/player_data.h"
#include "sdk/data/record_services.h"
#include "sdk/events/integration_events.h"
#include "sdk/modules/ui/ui_event_items.h"
#include "sdk/modules/ui/ui_shop_content.h"

namespace plix::modules::ui {
namespace {

using engine::invariant::ToString;

constexpr int kScoreCurrencyID = 1;
constexpr int kDepthBits = 24;

}  // namespace

void UIResultScreen::Start() {
  // The camera draws into this texture and the image displays it, so both must hold the same one.
  coinRotateTexture = std::make_shared<engine::RenderTexture>(engine::Screen::width(), engine::Screen::height(),
                                                              kDepthBits, engine::RenderTexture::Format::ARGB32);
  if (coinRotateImage) {
    coinRotateImage->renderTexture = coinRotateTexture;
    coinRotateImage->gameObject().SetActive(true);
  }
  if (coinRotateCamera) coinRotateCamera->targetTexture = coinRotateTexture;
  if (worldObjects) worldObjects->SetActive(true);
  initialized = true;
}

void UIResultScreen::OnDestroy() {
  if (coinRotateTexture) {
    coinRotateTexture->Release();
    // Camera and image let go of the texture too, so neither keeps using it after its release.
    if (coinRotateCamera) coinRotateCamera->targetTexture = nullptr;
    if (coinRotateImage) coinRotateImage->renderTexture = nullptr;
    coinRotateTexture = nullptr;
  }
  // An interstitial handler left subscribed belongs to a wait on the hub, which removes it.
  UnsubscribeRewardedHandlers();
}

void UIResultScreen::SetInteractable(engine::ui::Button* button, bool interactable) {
  if (button) button->interactable(interactable);
}

void UIResultScreen::SetButtonActive(engine::ui::Button* button, bool active) {
  if (button) button->gameObject().SetActive(active);
}

void UIResultScreen::SetButtonsInteractable(bool interactable) {
  SetInteractable(rejectOfferButton, interactable);
  SetInteractable(adWatchButton, interactable);
  SetInteractable(continueButton, interactable);
}

// ---------------------------------------------------------------------------------------------
// Showing

void UIResultScreen::Show(const core::EventData& eventData) {
  auto score = IntItem(eventData, 0);
  auto bestScore = IntItem(eventData, 1);
  auto success = BoolItem(eventData, 5);
  auto rewardedWatched = BoolItem(eventData, 6);
  auto skip = BoolItem(eventData, 7);
  auto autoCloseSeconds = FloatItem(eventData, 8);
  // All items are checked before anything changes, so an invalid event leaves the screen and a
  // running auto-close as they were.
  if (!score || !bestScore || !success || !rewardedWatched || !skip || !autoCloseSeconds) {
    engine::Log::Error(std::string(InvalidEventDataMessage));
    return;
  }
  Show(*score, *bestScore, *success, *rewardedWatched, *skip, *autoCloseSeconds);
}

void UIResultScreen::Show(int score, int bestScore, bool success, bool, bool skip, float autoCloseSeconds) {
  // A timer left from an earlier Show would otherwise collect the reward of this one.
  StopAutoClose();
  // The flag starts out true, so presses before the first Show do nothing; clearing it here opens
  // the screen for one collection.
  collected_ = false;
  rewardDoubled = false;
  levelPassed = success;

  SetText(scoreText, (success ? scorePrefixTextSuccess : scorePrefixTextFail) + ToString(score) +
                         (success ? scoreSuffixTextSuccess : scoreSuffixTextFail));
  SetText(bestScoreText, bestScorePrefixText + ToString(bestScore) + bestScoreSuffixText);

  ResetScale(adWatchButton);
  ResetScale(continueButton);
  if (rejectOfferButton) {
    if (auto* group = rejectOfferButton->gameObject().GetComponent<engine::ui::CanvasGroup>()) group->alpha = 1;
    if (auto* rect = rejectOfferButton->gameObject().GetComponent<engine::ui::RectTransform>())
      rect->anchoredPosition.y = RejectButtonRestY;
  }

  SetText(adWatchButtonText, rewardedAdButtonLabel);
  SetText(rejectOfferButtonText, rejectOfferButtonLabel);
  SetText(continueButtonText, continueButtonLabel);
  SetButtonsInteractable(true);

  auto ads = HubAds();
  // The offer needs a passed level, an ad module and a loaded ad. In any other case the continue
  // button alone is shown, so there is a button to press either way.
  bool offer = success && ads && ads->RewardedAdReadyToShow();
  SetButtonActive(rejectOfferButton, offer);
  SetButtonActive(adWatchButton, offer);
  SetButtonActive(continueButton, !offer);

  // Skipping takes the same path as a rejected offer, so the reward is still collected, but the
  // screen is not activated and no timer starts.
  if (skip) {
    OnRejectOfferButtonClicked();
    return;
  }
  gameObject().SetActive(true);
  // A negative time, the default, means no auto-close; zero still starts the routine.
  if (autoCloseSeconds >= 0) autoClose_ = StartCoroutine(AutoClose(autoCloseSeconds));
}

engine::Routine UIResultScreen::AutoClose(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  // The handle is cleared first because the reject path calls StopAutoClose, which would otherwise
  // stop the very routine that is running it.
  autoClose_ = {};
  OnRejectOfferButtonClicked();
}

void UIResultScreen::StopAutoClose() {
  if (autoClose_) StopCoroutine(autoClose_);
  autoClose_ = {};
}

// ---------------------------------------------------------------------------------------------
// Reject, watch and collect

void UIResultScreen::OnRejectOfferButtonClicked() {
  // A press settles the screen: a pending auto-close would otherwise run this path a second time.
  StopAutoClose();
  if (collected_) return;
  engine::Log::Info("Result Screen: Rewarded Ad offer rejected");
  SetButtonsInteractable(false);
  // Collecting comes first, so listeners get OnRewardCollected before OnRewardMultiplyRejected.
  Collect();
  AfterCollect();
  DispatchGameEvent(core::GameEventType::OnRewardMultiplyRejected);
}

void UIResultScreen::OnAdWatchButtonClicked() {
  StopAutoClose();
  if (collected_) return;
  SetButtonsInteractable(false);
  auto ads = HubAds();
  // Subscribing comes before the ad is requested, so a callback that arrives at once is not
  // missed. The flag keeps the handlers from being added twice.
  if (ads && !adHandlersSubscribed_) {
    ads->SubscribeRewardedAdRewarded(Handler<core::OnRewardedAdRewarded>(this, "HandleOnRewardedAdRewarded",
                                                                         &UIResultScreen::HandleOnRewardedAdRewarded));
    ads->SubscribeRewardedAdFinished(Handler<core::OnRewardedAdFinished>(this, "HandleOnRewardedAdFinished",
                                                                         &UIResultScreen::HandleOnRewardedAdFinished));
    adHandlersSubscribed_ = true;
  }
  if (developmentMode) {
    // The rewarded handler must run before the finished one, which sets collected_ and so closes
    // the way to multiplying.
    HandleOnRewardedAdRewarded(RewardedAdContext, "");
    HandleOnRewardedAdFinished(RewardedAdContext, "");
  }
  if (ads) {
    ads->ShowRewardedAd(RewardedAdContext);
  } else if (!developmentMode) {
    // Without an ad module no ad callback ever comes: the player gets the plain reward.
    engine::Log::Warning("Result Screen: there is no ad module, so the reward is collected without an ad.");
    // Only the finished handler is called, so the reward is collected without being multiplied.
    HandleOnRewardedAdFinished(RewardedAdContext, "");
  }
  engine::Log::Info("Result Screen: Show Rewarded Ad");
  DispatchGameEvent(core::GameEventType::OnRewardMultiplyAccepted);
}

void UIResultScreen::HandleOnRewardedAdRewarded(const std::string&, const std::string&) {
  // A repeated callback would multiply the reward again, and one after the collection would come
  // too late to count.
  if (collected_ || rewardDoubled) return;
  engine::Log::Info("Result Screen: Rewarded Ad watched");
  auto content = HubContent();
  auto contentSettings = content ? content->GetSettings() : nullptr;
  // Without content settings the multiplier is 1, which stands for the plain reward.
  int multiplier = contentSettings ? contentSettings->GetRewardMultiplierAfterAdWatch() : 1;
  if (auto uiManager = HubUI()) uiManager->MultiplyReward(multiplier);
  if (auto ads = HubAds())
    ads->UnsubscribeRewardedAdRewarded(core::OnRewardedAdRewarded(this, "HandleOnRewardedAdRewarded"));
  rewardDoubled = true;
}

// Also reached when the player closes the ad early: the rewarded handler has not run then, so the
// reward is collected unmultiplied.
void UIResultScreen::HandleOnRewardedAdFinished(const std::string&, const std::string&) {
  if (collected_) return;
  engine::Log::Info("Result Screen: Rewarded Ad dismissed");
  UnsubscribeRewardedHandlers();
  Collect();
  AfterCollect();
}

void UIResultScreen::UnsubscribeRewardedHandlers() {
  if (!adHandlersSubscribed_) return;
  // Cleared even when the ad module is gone, so a later ad press subscribes anew.
  adHandlersSubscribed_ = false;
  auto ads = HubAds();
  if (!ads) return;
  // Removing the rewarded handler after the reward was granted finds nothing, which is harmless.
  ads->UnsubscribeRewardedAdRewarded(core::OnRewardedAdRewarded(this, "HandleOnRewardedAdRewarded"));
  ads->UnsubscribeRewardedAdFinished(core::OnRewardedAdFinished(this, "HandleOnRewardedAdFinished"));
}

void UIResultScreen::Collect() {
  // Set before the calls below, so that a listener which triggers reject or an ad callback from
  // within them cannot collect a second time.
  collected_ = true;
  engine::Log::Info("Result Screen: Reward Collected");
  if (auto uiManager = HubUI()) uiManager->CollectReward();
  DispatchGameEvent(core::GameEventType::OnRewardCollected);
}

// ---------------------------------------------------------------------------------------------
// Interstitial and the way back

void UIResultScreen::AfterCollect() {
  auto ads = HubAds();
  if (ads && !interstitialHandlerSubscribed_) {
    // The handler outlives the screen while an interstitial is waited for, so it reaches the wait, not
    // only the screen.
    auto wait = std::make_shared<InterstitialWait>();
    interstitialWait_ = wait;
    ads->SubscribeInterstitialAdFinished(core::OnInterstitialAdFinished(
        this, "HandleOnInterstitialAdFinished",
        [wait, ref = engine::Ref<UIResultScreen>(this)](const std::string& context, const std::string& adUnitID) {
          // The wait is held by shared pointer and marked first, so the hub's condition comes true
          // even if the screen no longer exists. The screen itself is reached only through the
          // reference, which is checked.
          wait->completed = true;
          if (auto* screen = ref.Get()) screen->HandleOnInterstitialAdFinished(context, adUnitID);
        }));
    interstitialHandlerSubscribed_ = true;
  }
  auto* hub = core::PlixGameManager::Instance();
  // The handler is already subscribed here, so an interstitial that finishes during this call
  // still marks the wait as completed. When none is shown, the code below goes straight to the
  // menu.
  if (ads && ads->ShowInterstitialAd()) {
    interstitialCompleted = false;
    // Without a hub nothing could run the wait, and in development mode no dismissal is waited
    // for, so both finish at once.
    if (developmentMode || !hub || !interstitialWait_) {
      FinishInterstitial();
    } else {
      // On the hub, so that it runs whatever happens to the screen.
      engine::Log::Info("Waiting for interstitial dismiss.");
      // The level result is copied into the callback because the screen's own field may be gone
      // when it runs.
      hub->DoAfter(
          [wait = interstitialWait_] { return wait->completed; },
          [ref = engine::Ref<UIResultScreen>(this), owner = static_cast<const void*>(this), levelPassed = levelPassed] {
            engine::Log::Info("Interstitial Ad Finished.");
            if (auto* screen = ref.Get()) {
              screen->interstitialCompleted = false;
              screen->FinishInterstitial();
              return;
            }
            // With the screen gone, its address serves only as the key that, together with the
            // handler name, identifies the subscription; it is not dereferenced.
            if (auto ads = HubAds())
              ads->UnsubscribeInterstitialAdFinished(
                  core::OnInterstitialAdFinished(owner, "HandleOnInterstitialAdFinished"));
            ReturnToMainMenu(nullptr, levelPassed);
          });
    }
    engine::Log::Info("Result Screen: Show Interstitial ad");
    return;
  }
  engine::Log::Info("Result Screen: Skip Interstitial ad showing");
  FinishInterstitial();
}

void UIResultScreen::HandleOnInterstitialAdFinished(const std::string&, const std::string&) {
  interstitialCompleted = true;
  engine::Log::Info("Result Screen: Finished wathcing interstitial ad");
}

void UIResultScreen::FinishInterstitial() {
  // Dropping the wait and clearing the subscription flag makes the next collection create a fresh
  // wait, not one that is already completed.
  interstitialWait_ = nullptr;
  if (interstitialHandlerSubscribed_) {
    interstitialHandlerSubscribed_ = false;
    if (auto ads = HubAds())
      ads->UnsubscribeInterstitialAdFinished(core::OnInterstitialAdFinished(this, "HandleOnInterstitialAdFinished"));
  }
  // Menu return follows the unsubscription, so no interstitial handler of this round is left when
  // the screen is hidden.
  ReturnToMainMenu(this, levelPassed);
}

void UIResultScreen::ReturnToMainMenu(engine::Ref<UIResultScreen> screen, bool levelPassed) {
  if (levelPassed) {
    engine::Log::Info("Result Screen: Level Passed");
    auto dataManager = data::HubDataManager();
    auto player = dataManager ? dataManager->GetPlayerData() : nullptr;
    auto currencies = dataManager ? dataManager->GetCurrency() : nullptr;
    // The level is read before it is raised below: a player on level 4 is reported as finishing 4,
    // and 5 is saved. Without player data the report says level 0.
    int level = player && player->Data() ? player->Data()->currentLevel : 0;
    int coins = CurrencyAmount(currencies ? currencies->Data().get() : nullptr, kScoreCurrencyID);
    if (auto events = HubGameEvents()) events->IntegrationEvents().FinishLevel(true, level, coins, 1.0f);
    data::ChangeAndSave(player, [](data::PlayerData& record) { ++record.currentLevel; });
  } else {
    engine::Log::Info("Result Screen: Level Failed");
  }
  engine::Log::Info("Result Screen: Going back to main menu");
  // The reference is empty when the screen was destroyed; the state change below happens
  // regardless, so the player still reaches the menu.
  if (auto* alive = screen.Get()) alive->gameObject().SetActive(false);
  SetGameState(core::GameState::MainMenu);
}

}  // namespace plix::modules::ui
