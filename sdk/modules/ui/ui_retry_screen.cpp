/*
 * Runs a timed offer in which a player may watch an ad to go on. A Show call writes the labels,
 * activates the object and starts the Countdown coroutine; if nobody clicks, that coroutine ends
 * the game in defeat. A click on retry stops the countdown and asks for the ad, whose callbacks
 * just set flags. Update waits until the offer is pending and the ad is finished, then
 * HandleDismissal picks the outcome by rewardGained. Timeout, rejection and dismissal all leave
 * through Close, which hides the object and sets the next game state.
 */
#include "sdk/modules/ui/ui_retry_screen.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/random.h"
#include "sdk/data/game_data.h"
#include "sdk/data/player_data.h"
#include "sdk/data/record_services.h"
#include "sdk/events/integration_events.h"
#include "sdk/modules/ui/ui_event_items.h"
#include "sdk/modules/ui/ui_shop_content.h"

namespace plix::modules::ui {
namespace {

using engine::invariant::ToString;

constexpr float kRejectButtonRestY = -824;
// The share of frames that log the dismissal flags.
constexpr float kFlagLogChance = 0.01f;

// Gives 0 when the data manager, the player or the player's data is absent, so callers need no
// null checks.
int CurrentLevel() {
  auto dataManager = data::HubDataManager();
  auto player = dataManager ? dataManager->GetPlayerData() : nullptr;
  return player && player->Data() ? player->Data()->currentLevel : 0;
}

}  // namespace

void UIRetryScreen::InitializeRetryScreen() {
  if (initialized) return;
  // The flag takes the result of the subscription: a failed one leaves it false, so a later call
  // tries again, while after a success further calls return at once.
  initialized =
      bus_.OnGameEvent(core::GameEventType::OnLevelProgress, this, "OnLevelProgress", &UIRetryScreen::OnLevelProgress);
}

void UIRetryScreen::OnLevelProgress(const core::EventData& eventData) {
  // An event without a usable ratio leaves the last value in place. HandleDismissal reports that
  // value when the level resumes.
  if (auto ratio = LevelProgressRatio(eventData, "Retry Screen")) _levelProgress = *ratio;
}

void UIRetryScreen::OnDestroy() {
  // Both kinds of handler are bound to this component, so they are removed before it goes away.
  bus_.Clear();
  UnsubscribeAdHandlers();
}

// ---------------------------------------------------------------------------------------------
// Showing and the countdown

void UIRetryScreen::Show(const core::EventData& eventData) {
  // With five items the scores sit at 0 and 1, first is 2, and the duration and texts are read at
  // 2, 3 and 4. With three items first is 0 and they are read at 0, 1 and 2.
  bool withScore = ItemCount(eventData) > 3;
  std::size_t first = withScore ? 2 : 0;
  auto shownDuration = IntItem(eventData, first);
  auto retryText = TextItem(eventData, first + 1);
  auto rejectText = TextItem(eventData, first + 2);
  // Without scores a present 0 stands in, so the shared check below does not reject the event for
  // lacking them.
  auto score = withScore ? IntItem(eventData, 0) : std::optional<int>(0);
  auto bestScore = withScore ? IntItem(eventData, 1) : std::optional<int>(0);
  if (!shownDuration || !retryText || !rejectText || !score || !bestScore) {
    engine::Log::Error(std::string(InvalidEventDataMessage));
    return;
  }
  if (withScore) {
    Show(*score, *bestScore, *shownDuration, *retryText, *rejectText);
  } else {
    ShowNoScore(*shownDuration, *retryText, *rejectText);
  }
}

void UIRetryScreen::Show(int score, int bestScore, int shownDuration, const std::string& retryText,
                         const std::string& rejectText) {
  // Clears the result of an earlier offer; otherwise an ad closed without reward would still count
  // as rewarded.
  rewardGained = false;
  auto ads = HubAds();
  if (!ads || !ads->RewardedAdReadyToShow()) {
    engine::Log::Info("Retry Screen: Rewarded Ad is not ready to show");
    EndGame();
    return;
  }
  SetText(scoreText, scorePrefixText + ToString(score) + scoreSuffixText);
  SetText(bestScoreText, bestScorePrefixText + ToString(bestScore) + bestScoreSuffixText);
  Open(shownDuration, retryText, rejectText);
}

void UIRetryScreen::ShowNoScore(int shownDuration, const std::string& retryText, const std::string& rejectText) {
  rewardGained = false;
  SetText(scoreText, scorePrefixText + scoreSuffixText);
  SetText(bestScoreText, bestScorePrefixText + bestScoreSuffixText);
  Open(shownDuration, retryText, rejectText);
}

void UIRetryScreen::Open(int shownDuration, const std::string& retryText, const std::string& rejectText) {
  SetText(retryButtonText, retryText);
  SetText(rejectButtonText, rejectText);
  duration = shownDuration;
  SetText(durationText, ToString(duration));
  if (durationFGImage) durationFGImage->fillAmount = 0;
  // Close leaves the object inactive, so it is activated again before the coroutine is started on
  // it.
  gameObject().SetActive(true);
  ResetScale(counterContainer);
  ResetScale(rewardedAdButton);
  if (rejectOfferButton) {
    // Puts the button back to full opacity and its resting height, whatever state an earlier
    // showing left it in.
    if (auto* group = rejectOfferButton->gameObject().GetComponent<engine::ui::CanvasGroup>()) group->alpha = 1;
    if (auto* rect = rejectOfferButton->gameObject().GetComponent<engine::ui::RectTransform>())
      rect->anchoredPosition.y = kRejectButtonRestY;
  }
  // A second Show can arrive while a countdown runs. Left alone, the older one would end the game
  // before the new time is up.
  if (countdown_) StopCoroutine(countdown_);
  countdown_ = StartCoroutine(Countdown(duration));
  engine::Log::Info("Retry Screen: Starting countdown..");
}

engine::Routine UIRetryScreen::Countdown(int seconds) {
  // For 5 seconds the fill goes 1, 0.8, 0.6, 0.4, 0.2, a second each, and then the game ends. With
  // 0 or less the loop is skipped, so nothing is divided and the game ends directly.
  for (int t = seconds; t > 0; --t) {
    if (durationFGImage) durationFGImage->fillAmount = static_cast<float>(t) / static_cast<float>(duration);
    SetText(durationText, ToString(t));
    co_await engine::WaitForSeconds{1};
  }
  countdown_ = {};
  EndGame();
}

// ---------------------------------------------------------------------------------------------
// The offer

void UIRetryScreen::OnRetryButtonClicked() {
  engine::Log::Info("Retry screen: Rewarded ad show..");
  // Stopped first, since a countdown running out behind the ad would end the game in defeat.
  if (countdown_) StopCoroutine(countdown_);
  countdown_ = {};
  SetGameState(core::GameState::AdBreak);
  auto ads = HubAds();
  if (ads && !adHandlersSubscribed_) {
    // The handlers are added before the ad is requested, so a callback raised during that request
    // is not missed. The flag keeps a repeated click from adding them twice.
    ads->SubscribeRewardedAdRewarded(Handler<core::OnRewardedAdRewarded>(this, "HandleOnRewardedAdRewarded",
                                                                         &UIRetryScreen::HandleOnRewardedAdRewarded));
    ads->SubscribeRewardedAdFinished(Handler<core::OnRewardedAdFinished>(this, "HandleOnRewardedAdFinished",
                                                                         &UIRetryScreen::HandleOnRewardedAdFinished));
    adHandlersSubscribed_ = true;
  }
  if (ads) ads->ShowRewardedAd(actionType == RetryScreenActionType::SkipLevel ? SkipContext : ContinueContext);
  waitingForAdDismissal = true;
  if (developmentMode) {
    HandleOnRewardedAdRewarded("", "");
    HandleOnRewardedAdFinished("", "");
  } else if (!ads) {
    // Without an ad module no ad callback ever comes: the offer ends as an ad closed without reward.
    engine::Log::Warning("Retry screen: there is no ad module, so no rewarded ad is shown.");
    adFinished = true;
  }
  // Announces the click, not the outcome, which is settled later in Update.
  DispatchGameEvent(core::GameEventType::OnRetryAccepted);
}

void UIRetryScreen::HandleOnRewardedAdRewarded(const std::string&, const std::string&) {
  rewardGained = true;
  engine::Log::Info("Retry screen: second chance acquired");
}

void UIRetryScreen::HandleOnRewardedAdFinished(const std::string&, const std::string&) {
  // HandleDismissal removes these very handlers, so calling it from here would change the
  // subscriptions in the middle of the ad module's own call.
  adFinished = true;
  engine::Log::Info("Retry screen dismiss second chance");
}

void UIRetryScreen::Update() {
  // At 60 frames a second this averages one line about every 1.7 seconds.
  if (engine::Random::value() < kFlagLogChance) {
    engine::Log::Info(std::string(engine::invariant::ToString(waitingForAdDismissal)) + " : " +
                      std::string(engine::invariant::ToString(adFinished)));
  }
  if (waitingForAdDismissal && adFinished) {
    // Both flags are cleared before the handling, so one dismissal is handled once and the next
    // offer starts from a clean state.
    waitingForAdDismissal = false;
    adFinished = false;
    engine::Log::Info("Retry screen: update call on dismiss");
    HandleDismissal();
  }
}

void UIRetryScreen::HandleDismissal() {
  engine::Log::Info("Retry screen unsubscribe events");
  UnsubscribeAdHandlers();
  if (!rewardGained) {
    EndGame();
    return;
  }
  // Without game events just the integration event is skipped; the screen still closes into the
  // rewarded state.
  auto events = HubGameEvents();
  if (actionType == RetryScreenActionType::SkipLevel) {
    if (events) events->IntegrationEvents().SkipLevelRewardApplied();
    Close("Retry Screen: Skip level", core::GameState::GameOverVictory);
  } else {
    if (events) events->IntegrationEvents().ResumeLevel(CurrentLevel(), _levelProgress);
    Close("Retry Screen: Continue game", core::GameState::CoreGame);
  }
}

void UIRetryScreen::UnsubscribeAdHandlers() {
  if (!adHandlersSubscribed_) return;
  // Cleared even when the ad module is gone, so a later offer subscribes anew.
  adHandlersSubscribed_ = false;
  if (auto ads = HubAds()) {
    // The handler to remove is given by owner and name alone, so the names must match those used
    // in OnRetryButtonClicked.
    ads->UnsubscribeRewardedAdRewarded(core::OnRewardedAdRewarded(this, "HandleOnRewardedAdRewarded"));
    ads->UnsubscribeRewardedAdFinished(core::OnRewardedAdFinished(this, "HandleOnRewardedAdFinished"));
  }
}

void UIRetryScreen::OnRejectButtonClicked() {
  engine::Log::Info("Retry Screen: Reject offer button clicked");
  DispatchGameEvent(core::GameEventType::OnRetryRejected);
  EndGame();
}

void UIRetryScreen::EndGame() { Close("Retry Screen: End game", core::GameState::GameOverDefeat); }

void UIRetryScreen::Close(std::string_view line, core::GameState state) {
  engine::Log::Info(std::string(line));
  countdown_ = {};
  gameObject().SetActive(false);
  StopAllCoroutines();
  // The state is set last, so whatever reacts to it finds the screen already hidden and its
  // countdown stopped.
  SetGameState(state);
}

}  // namespace plix::modules::ui
