/*
 * Runs one opening of the level-failed offer from Setup to a single exit, EndGame or ContinueGame.
 * The countdown running out, the refusal button or a rewarded ad, whose outcome Update picks up
 * from flags, can lead there. open_ is the shared gate: both exits clear it first, and the button
 * handlers, ad handlers and Update return early while it is false. Each exit sets the game state,
 * invokes resulted_ and then asks the controller to close the active screen, while CloseScreen
 * does the clean-up and raises screenClosed_.
 */
#include "sdk/economy/plix_retry_screen.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/world.h"
#include "sdk/economy/economy_modules.h"
#include "sdk/economy/game_economics_controller.h"

namespace plix::economy {
namespace {

using engine::invariant::ToString;

// These names are passed with this both when a callback is subscribed and when it is removed, so
// the two sides have to use the same constants.
constexpr std::string_view kRewardedHandler = "OnRetryRewarded";
constexpr std::string_view kRewardedFinishedHandler = "OnRetryRewardedFinished";
constexpr std::string_view kInterstitialHandler = "OnRetryInterstitialFinished";

GameEconomicsController* Controller() { return GameEconomicsController::Instance(); }

// Gives 0 when there is no controller, so Setup can still report the failed level.
int TotalCoins() {
  auto* controller = Controller();
  return controller ? controller->GetTotalCoins() : 0;
}

// Reward types without a wording of their own fall back to their enum name.
std::string Question(RewardType rewardType) {
  switch (rewardType) {
    case RewardType::Revive: return "Second\nChance?";
    case RewardType::SkipLevel: return "Pass?";
  }
  return engine::EnumName(rewardType);
}

}  // namespace

void PlixRetryScreen::Init() {
  auto* controller = Controller();
  auto* cameras = _camerasParent.Get();
  if (controller && cameras && controller->GameEconomicsParent())
    cameras->transform().SetParent(&controller->GameEconomicsParent()->transform());
}

void PlixRetryScreen::Setup(int level, RewardType rewardType) {
  _level = level;
  gameObject().SetActive(true);
  _rewardType = rewardType;
  open_ = true;
  // Flags left from an earlier opening are cleared, or an old _adFinished could settle the new
  // offer in the first Update after its ad is requested.
  interstitialOpen_ = false;
  _waitingForAdDismissal = false;
  _adFinished = false;
  if (auto* label = _rewardedText.Get()) label->text = engine::EnumName(rewardType);
  if (auto* label = _middleText.Get()) label->text = Question(rewardType);
  // The bar has to be full before CountDown starts, because the routine takes its starting value
  // from it.
  if (auto* bar = _durationFGImage.Get()) bar->fillAmount = 1;
  _rewardGained = false;
  StopAllCoroutines();
  StartCoroutine(CountDown());
  screenOpened_.Invoke();
  FinishEconomicsLevel(false, level, TotalCoins());
  engine::Log::Info("Retry Screen: Starting countdown..");
}

// One step at the end of each frame, by the frame's share of the countdown.
engine::Routine PlixRetryScreen::CountDown() {
  // fill is the share of time left, kept in a local so that the countdown runs even with no bar
  // set. With 8 seconds and frames of 0.02 s, step is 0.02 / 8 = 0.0025, so a full bar lasts about
  // 400 frames. A total of zero or less makes step equal to fill, which ends the countdown after
  // one frame.
  auto* bar = _durationFGImage.Get();
  float fill = bar ? bar->fillAmount : 1;
  while (fill > 0) {
    co_await engine::EndOfFrame{};
    float step =
        _countDownTotalSeconds > 0 ? engine::Time::deltaTime() / static_cast<float>(_countDownTotalSeconds) : fill;
    fill -= step;
    if (auto* at = _durationFGImage.Get()) at->fillAmount = fill;
  }
  EndGame();
}

// ---------------------------------------------------------------------------------------------
// The second chance

void PlixRetryScreen::OnRewardedButtonClicked() {
  if (!open_ || _waitingForAdDismissal || interstitialOpen_) return;
  engine::Log::Info("Retry screen: Rewarded ad show..");
  // The countdown must not run out and end the game while the ad is up.
  StopAllCoroutines();
  SetEconomicsGameState(core::GameState::AdBreak);
  if (auto ads = EconomicsAdManager()) {
    UnsubscribeRewarded();
    ads->SubscribeRewardedAdRewarded(core::OnRewardedAdRewarded(
        this, std::string(kRewardedHandler),
        WhileAlive(this,
                   [](PlixRetryScreen& screen, const std::string&, const std::string&) { screen.OnRewarded(); })));
    ads->SubscribeRewardedAdFinished(
        core::OnRewardedAdFinished(this, std::string(kRewardedFinishedHandler),
                                   WhileAlive(this, [](PlixRetryScreen& screen, const std::string&,
                                                       const std::string&) { screen.OnRewardedFinished(); })));
    ads->ShowRewardedAd(engine::EnumName(_rewardType));
  }
  // Has to be set before the development-mode calls below, since both handlers ignore calls while
  // it is false. In that mode reward and dismissal are recorded at once, and the next Update
  // continues the game.
  _waitingForAdDismissal = true;
  auto* controller = Controller();
  if (controller && controller->DevelopmentMode()) {
    OnRewarded();
    OnRewardedFinished();
  }
  DispatchEconomicsGameEvent(core::GameEventType::OnRetryAccepted);
}

void PlixRetryScreen::OnRewarded() {
  // A reward reported after Update has settled the offer is dropped, because
  // _waitingForAdDismissal is false by then.
  if (!open_ || !_waitingForAdDismissal) return;
  _rewardGained = true;
  engine::Log::Info("Retry screen: second chance acquired");
}

void PlixRetryScreen::OnRewardedFinished() {
  if (!open_ || !_waitingForAdDismissal) return;
  _adFinished = true;
  engine::Log::Info("Retry screen dismiss second chance");
}

// Waits for the ad's finish and then reads _rewardGained. The two callbacks may come in either
// order as long as both arrive before this runs: finish then reward within one frame still
// continues the game, while a finish alone ends it.
void PlixRetryScreen::Update() {
  if (!open_ || !_waitingForAdDismissal || !_adFinished) return;
  _waitingForAdDismissal = false;
  _adFinished = false;
  engine::Log::Info("Retry screen: update call on dismiss");
  engine::Log::Info("Retry screen unsubscribe events");
  UnsubscribeRewarded();
  if (_rewardGained) {
    ContinueGame();
  } else {
    EndGame();
  }
}

// ---------------------------------------------------------------------------------------------
// The refusal

void PlixRetryScreen::OnRejectButtonClicked() {
  if (!open_ || interstitialOpen_) return;
  engine::Log::Info("Retry Screen: Reject offer button clicked");
  // Sent before the ad check, so the refusal is reported whether or not an interstitial follows.
  DispatchEconomicsGameEvent(core::GameEventType::OnRetryRejected);
  auto ads = EconomicsAdManager();
  if (!ads || !ads->InterstitialAdReadyToShow()) {
    EndGame();
    return;
  }
  // The countdown stops while the interstitial is open, so that the game ends once, when it closes.
  StopAllCoroutines();
  // Set before the ad is shown, so that OnInterstitialFinished accepts a finish reported from
  // inside ShowInterstitialAd.
  interstitialOpen_ = true;
  ads->SubscribeInterstitialAdFinished(
      core::OnInterstitialAdFinished(this, std::string(kInterstitialHandler),
                                     WhileAlive(this, [](PlixRetryScreen& screen, const std::string&,
                                                         const std::string&) { screen.OnInterstitialFinished(); })));
  if (!ads->ShowInterstitialAd()) {
    // Refused after all: no closing will follow.
    UnsubscribeInterstitial();
    EndGame();
  }
}

void PlixRetryScreen::OnInterstitialFinished() {
  if (!open_ || !interstitialOpen_) return;
  engine::Log::Info("Result Screen: Finished wathcing interstitial ad");
  UnsubscribeInterstitial();
  EndGame();
}

// ---------------------------------------------------------------------------------------------
// The way out

void PlixRetryScreen::EndGame() {
  if (!open_) return;
  // Cleared before the listeners and the controller are called, so that a call from there back
  // into either exit returns at once.
  open_ = false;
  engine::Log::Info("Retry Screen: End game");
  StopAllCoroutines();
  SetEconomicsGameState(core::GameState::MainMenu);
  resulted_.Invoke(false, _rewardType);
  if (auto* controller = Controller()) controller->CloseActiveScreen();
}

void PlixRetryScreen::ContinueGame() {
  if (!open_) return;
  open_ = false;
  engine::Log::Info("Retry Screen: Continue game");
  StopAllCoroutines();
  SetEconomicsGameState(core::GameState::CoreGame);
  resulted_.Invoke(true, _rewardType);
  if (auto* controller = Controller()) controller->CloseActiveScreen();
}

// Invokes no result itself, so a close that did not come through an exit leaves resulted_ silent.
// Dropping the flags and callbacks keeps an ad that finishes later from acting on the closed
// screen.
void PlixRetryScreen::CloseScreen() {
  open_ = false;
  interstitialOpen_ = false;
  _waitingForAdDismissal = false;
  UnsubscribeRewarded();
  UnsubscribeInterstitial();
  gameObject().SetActive(false);
  screenClosed_.Invoke();
  SendEconomicsEvent(
      {"GEM_Retry_Screen_Closed", "level_id", ToString(_level), "reward_type", engine::EnumName(_rewardType)});
}

void PlixRetryScreen::UnsubscribeRewarded() {
  RemoveRewardedCallbacks(this, kRewardedHandler, kRewardedFinishedHandler);
}

void PlixRetryScreen::UnsubscribeInterstitial() { RemoveInterstitialFinishedCallback(this, kInterstitialHandler); }

// Covers a screen destroyed without a CloseScreen call.
void PlixRetryScreen::OnDestroy() {
  UnsubscribeRewarded();
  UnsubscribeInterstitial();
}

}  // namespace plix::economy
