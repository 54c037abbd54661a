/*
 * Carries the end of a level from the reward offer to the main menu. Setup opens the screen, the
 * player takes or rejects the multiplied reward, CollectReward pays, and an interstitial may
 * follow before ReturnToMainMenu reports the result and asks the controller to close the screen.
 * The flags open_ and collected_ keep late clicks and ad callbacks from paying or leaving twice,
 * and opening_ tells one showing from the next.
 */
#include "sdk/economy/plix_result_screen.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/economy/economy_modules.h"
#include "sdk/economy/game_economics_controller.h"

namespace plix::economy {
namespace {

using engine::invariant::ToString;

// These names, together with the screen as owner, identify the callbacks when they are removed, so
// subscribing and unsubscribing must use the same constant.
constexpr std::string_view kRewardedHandler = "OnResultRewarded";
constexpr std::string_view kRewardedFinishedHandler = "OnResultRewardedFinished";
constexpr std::string_view kInterstitialHandler = "OnResultInterstitialFinished";
// The context of the rewarded callbacks that follow an interstitial shown in a rewarded ad's place; no
// rewarded finished callback follows them.
constexpr std::string_view kInsteadOfRewarded = "InsteadOfRewarded";

GameEconomicsController* Controller() { return GameEconomicsController::Instance(); }

int TotalCoins() {
  auto* controller = Controller();
  return controller ? controller->GetTotalCoins() : 0;
}

bool DevelopmentMode() {
  auto* controller = Controller();
  return controller && controller->DevelopmentMode();
}

void SetText(const engine::Ref<engine::ui::Text>& label, std::string text) {
  if (auto* at = label.Get()) at->text = std::move(text);
}

}  // namespace

void PlixResultScreen::Init() {
  auto* controller = Controller();
  auto* cameras = _camerasParent.Get();
  if (controller && cameras && controller->GameEconomicsParent())
    cameras->transform().SetParent(&controller->GameEconomicsParent()->transform());
}

void PlixResultScreen::Setup(bool success, int levelNo, int levelID) {
  // A wait left over from an earlier showing holds the old number, sees the difference and ends
  // without closing this one.
  ++opening_;
  open_ = true;
  collected_ = false;
  _interstitialCompleted = false;
  // Init moves the cameras under the economy's parent object, so activating the screen does not
  // reach them; they are switched separately here and in CloseScreen.
  if (auto* cameras = _camerasParent.Get()) cameras->SetActive(true);
  gameObject().SetActive(true);
  auto* controller = Controller();
  if (success && controller) _baseReward = controller->GetLevelCoins(levelNo);
  SetText(coinAmountText, ToString(TotalCoins()));
  SetText(earnAmountText, "+" + ToString(_baseReward));
  SetText(multipliedEarnAmountText, ToString(_baseReward * _multiplier));
  _levelPassed = success;
  _rewardMultiplied = false;
  _levelNo = levelNo;
  _levelID = levelID;
  // Raised last, so listeners find the level, reward and flags of this opening already set.
  screenOpened_.Invoke();
}

// ---------------------------------------------------------------------------------------------
// The tripling offer

void PlixResultScreen::OnRewardedButtonClicked() {
  if (!open_ || collected_) return;
  auto ads = EconomicsAdManager();
  if (ads) {
    // The player can click again before the reward is collected; removing the earlier callbacks
    // first keeps one pair per screen.
    UnsubscribeRewarded();
    ads->SubscribeRewardedAdRewarded(
        core::OnRewardedAdRewarded(this, std::string(kRewardedHandler),
                                   WhileAlive(this, [](PlixResultScreen& screen, const std::string& context,
                                                       const std::string&) { screen.OnRewarded(context); })));
    ads->SubscribeRewardedAdFinished(
        core::OnRewardedAdFinished(this, std::string(kRewardedFinishedHandler),
                                   WhileAlive(this, [](PlixResultScreen& screen, const std::string&,
                                                       const std::string&) { screen.OnRewardedFinished(); })));
  }
  if (DevelopmentMode()) {
    OnRewarded(std::string(RewardedContext));
    OnRewardedFinished();
  }
  if (ads) ads->ShowRewardedAd(std::string(RewardedContext));
  engine::Log::Info("Result Screen: Show Rewarded Ad");
  DispatchEconomicsGameEvent(core::GameEventType::OnRewardMultiplyAccepted);
}

void PlixResultScreen::OnRewarded(const std::string& context) {
  if (!open_ || collected_) return;
  engine::Log::Info("Result Screen: Rewarded Ad watched");
  // Only the reward's callback goes: the closing is still to come.
  if (auto ads = EconomicsAdManager())
    ads->UnsubscribeRewardedAdRewarded(core::OnRewardedAdRewarded(this, std::string(kRewardedHandler)));
  // Only noted here. The coins are paid when the ad finishes, through CollectReward.
  _rewardMultiplied = true;
  // An interstitial watched in the rewarded ad's place ends with this callback alone.
  if (context == kInsteadOfRewarded) OnRewardedFinished();
}

void PlixResultScreen::OnRewardedFinished() {
  if (!open_ || collected_) return;
  engine::Log::Info("Result Screen: Rewarded Ad dismissed");
  // Without its reward by now, a reward that comes later pays nothing.
  UnsubscribeRewarded();
  // Pays in either case: the multiplied amount if the reward callback came first, otherwise the
  // base amount.
  CollectReward();
}

void PlixResultScreen::OnRejectOfferButtonClicked() {
  if (!open_ || collected_) return;
  DispatchEconomicsGameEvent(core::GameEventType::OnRewardMultiplyRejected);
  CollectReward();
}

// ---------------------------------------------------------------------------------------------
// The payout, the interstitial and the way out

void PlixResultScreen::CollectReward() {
  if (!open_ || collected_) return;
  // Set before the coins are added, so anything that reacts to the new total and calls back into
  // this screen cannot collect again.
  collected_ = true;
  UnsubscribeRewarded();
  auto* controller = Controller();
  // With a base of 100 and a multiplier of 3, a passed level pays 300 after a watched ad and 100
  // without one. A failed level pays nothing but still goes on to the exit below.
  if (_levelPassed && controller) controller->AddCoins(_rewardMultiplied ? _baseReward * _multiplier : _baseReward);
  if (handleInterstitialAds) {
    ShowInterstitial(_rewardMultiplied);
  } else {
    ReturnToMainMenu();
  }
}

void PlixResultScreen::ShowInterstitial(bool rewardedWatched) {
  // A player who has just earned the multiplied reward is not shown a second ad.
  if (rewardedWatched) {
    ReturnToMainMenu();
    return;
  }
  auto ads = EconomicsAdManager();
  if (ads) {
    ads->SubscribeInterstitialAdFinished(
        core::OnInterstitialAdFinished(this, std::string(kInterstitialHandler),
                                       WhileAlive(this, [](PlixResultScreen& screen, const std::string&,
                                                           const std::string&) { screen.OnInterstitialFinished(); })));
  }
  // Reset before the ad is requested, so a finish reported during the request is not wiped out
  // afterwards.
  _interstitialCompleted = false;
  // When no ad is shown there is no finish to wait for, so the callback is removed and the screen
  // leaves at once.
  if (!ads || !ads->ShowInterstitialAd()) {
    engine::Log::Info("Result Screen: Skip Interstitial ad showing");
    UnsubscribeInterstitial();
    ReturnToMainMenu();
    return;
  }
  if (DevelopmentMode()) {
    LeaveAfterInterstitial();
  } else {
    // The wait runs on the hub, which outlives this screen.
    auto* host = EconomicsHubComponent();
    (host ? host : this)->StartCoroutine(WaitForInterstitial(engine::Ref(this), opening_));
  }
  engine::Log::Info("Result Screen: Show Interstitial ad");
}

// Takes a reference and the opening number because the screen can be destroyed or reopened while
// the routine is suspended.
engine::Routine PlixResultScreen::WaitForInterstitial(engine::Ref<PlixResultScreen> screen, std::uint64_t opening) {
  engine::Log::Info("Waiting for interstitial dismiss.");
  // The wait ends when the screen is gone, reopened, closed or done with its ad. Only the last
  // case may continue to the menu, hence the repeated check after the wait.
  auto over = [screen, opening] {
    auto* at = screen.Get();
    return !at || at->opening_ != opening || !at->open_ || at->_interstitialCompleted;
  };
  co_await engine::WaitUntil{over};
  auto* at = screen.Get();
  if (!at || at->opening_ != opening || !at->open_) co_return;
  engine::Log::Info("Interstitial Ad Finished.");
  at->_interstitialCompleted = false;
  at->LeaveAfterInterstitial();
}

void PlixResultScreen::OnInterstitialFinished() {
  if (!open_) return;
  // Just raises the flag; the waiting routine sees it and does the leaving, outside the ad
  // callback.
  _interstitialCompleted = true;
  engine::Log::Info("Result Screen: Finished wathcing interstitial ad");
}

void PlixResultScreen::LeaveAfterInterstitial() {
  UnsubscribeInterstitial();
  ReturnToMainMenu();
}

void PlixResultScreen::ReturnToMainMenu() {
  if (!open_) return;
  // Cleared first, so the way out runs once per opening even if a listener below calls back into
  // the screen.
  open_ = false;
  engine::Log::Info(_levelPassed ? "Result Screen: Level Passed" : "Result Screen: Level Failed");
  // The payout has already been made, so the total reported here and in the result event includes
  // it.
  FinishEconomicsLevel(_levelPassed, _levelID, TotalCoins());
  engine::Log::Info("Result Screen: Going back to main menu");
  SetEconomicsGameState(core::GameState::MainMenu);
  resulted_.Invoke(_rewardMultiplied, _levelID, TotalCoins());
  if (auto* controller = Controller()) controller->CloseActiveScreen();
}

void PlixResultScreen::CloseScreen() {
  // Closing early also ends a pending interstitial wait, which checks open_. A reward not yet
  // collected is not paid by closing.
  open_ = false;
  UnsubscribeRewarded();
  UnsubscribeInterstitial();
  if (auto* cameras = _camerasParent.Get()) cameras->SetActive(false);
  gameObject().SetActive(false);
  screenClosed_.Invoke();
  SendEconomicsEvent({"GEM_Result_Screen_Closed", "level_id", ToString(_levelID), "base_reward", ToString(_baseReward),
                      "multiplier", ToString(_multiplier)});
}

void PlixResultScreen::UnsubscribeRewarded() {
  RemoveRewardedCallbacks(this, kRewardedHandler, kRewardedFinishedHandler);
}

void PlixResultScreen::UnsubscribeInterstitial() { RemoveInterstitialFinishedCallback(this, kInterstitialHandler); }

// Covers a screen destroyed without being closed, whose ad callbacks would otherwise stay
// registered.
void PlixResultScreen::OnDestroy() {
  UnsubscribeRewarded();
  UnsubscribeInterstitial();
}

}  // namespace plix::economy
