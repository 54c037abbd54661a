/*
 * Decides, one rule at a time, whether pacing allows an interstitial now. CheckRule is the entry:
 * it collects the ad module, its thresholds and the tracking record, then hands them to the Check
 * of the concrete rule, where an empty result means a pass. Minimum waits, levels and progress
 * pass when they equal their threshold, the maximum counts pass only below it, and the
 * games-played rule passes only above it. A failing Check reads its threshold a second time for
 * the debug text.
 */
#include "sdk/ads/interstitial_ad_rule.h"

#include <chrono>
#include <limits>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/invariant.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/game_data.h"
#include "sdk/data/tracking_data.h"

namespace plix::ads {
namespace {

using engine::invariant::ToString;

// Seconds from one instant to a later one. The earliest instant (no level failed yet) is too far away
// for the difference to fit: that counts as the largest number of seconds.
double SecondsBetween(engine::UtcTime from, engine::UtcTime to) {
  engine::UtcTime::rep difference = 0;
  // With no level failed yet, `from` is the smallest instant there is, so a plain subtraction
  // would overflow the signed count, which is undefined behaviour. The builtin reports the
  // overflow instead.
  if (__builtin_sub_overflow(to.time_since_epoch().count(), from.time_since_epoch().count(), &difference)) {
    return std::numeric_limits<double>::max();
  }
  return std::chrono::duration<double>(engine::UtcTime::duration(difference)).count();
}

}  // namespace

bool InterstitialAdRule::CheckRule(std::string& rejectReasonDebug, std::string& rejectReason) {
  // Cleared up front so that a pass leaves no text behind from a rule checked earlier with the
  // same strings.
  rejectReasonDebug.clear();
  rejectReason.clear();
  auto* hub = core::PlixGameManager::Instance();
  auto ads = hub ? hub->AdManager() : nullptr;
  auto config = ads ? ads->AdConfiguration() : nullptr;
  auto data = hub ? hub->DataManager() : nullptr;
  auto tracking = data ? data->GetTracking() : nullptr;
  if (!config || !tracking || !tracking->Data()) return true;
  // Inputs holds plain references, so the shared pointers above have to stay in scope until Check
  // has returned.
  auto rejection = Check(Inputs{*ads, *config, *tracking->Data()});
  if (!rejection) return true;
  rejectReasonDebug = std::move(rejection->debug);
  rejectReason = std::move(rejection->reason);
  return false;
}

// Applies to the first session only; any later session passes at once. With a minimum of 120, a
// first session 90 seconds after login is rejected and one at 120 passes.
std::optional<InterstitialAdRule::Rejection> SecondsBeforeFirstInterstitialFirstSession::Check(
    const Inputs& inputs) const {
  auto seconds = inputs.tracking.SecondsSinceLastLogin();
  if (!inputs.tracking.IsFirstSession() || seconds >= inputs.config.SecondsBeforeFirstInterstitialInFirstSession()) {
    return std::nullopt;
  }
  return Rejection{fmt::format("Time since login is not enough to show an interstitial ad for the first session. Time "
                               "Since Login: {} / MinTimeSinceLogin: {}",
                               seconds, inputs.config.SecondsBeforeFirstInterstitialInFirstSession()),
                   fmt::format("firstSession timeSinceLogin is not enough. timeSinceLogin: {}", seconds)};
}

// Has no session condition, so where a context lists this rule and the first-session one, the
// larger of the two waits decides during the first session.
std::optional<InterstitialAdRule::Rejection> SecondsBeforeFirstInterstitial::Check(const Inputs& inputs) const {
  auto seconds = inputs.tracking.SecondsSinceLastLogin();
  if (seconds >= inputs.config.SecondsBeforeFirstInterstitial()) return std::nullopt;
  return Rejection{fmt::format("Time since login is not enough to show an interstitial ad. Time Since Login: {} / "
                               "MinTimeSinceLogin: {}",
                               seconds, inputs.config.SecondsBeforeFirstInterstitial()),
                   fmt::format("timeSinceLogin is not enough. timeSinceLogin: {}", seconds)};
}

// With 30 seconds needed, 29 is rejected and 30 passes.
std::optional<InterstitialAdRule::Rejection> SecondsNeededForNextInterstitial::Check(const Inputs& inputs) const {
  auto seconds = inputs.tracking.SecondsSinceLastInsterstitial();
  if (seconds >= inputs.config.SecondsNeededForNextInterstitial()) return std::nullopt;
  return Rejection{fmt::format("Time since last interstitial is not enough to show an interstitial ad. Time Since Last "
                               "Interstitial: {} / Min Time Between Interstitials: {}",
                               seconds, inputs.config.SecondsNeededForNextInterstitial()),
                   fmt::format("timeSinceLastInterstitial is not enough. timeSinceLastInterstitial: {}", seconds)};
}

// The count holds the interstitials already shown, so the comparison is strict: with a maximum of
// 5, a count of 4 still lets the fifth through and a count of 5 rejects. A maximum of 0 rejects
// from the start.
std::optional<InterstitialAdRule::Rejection> MaxInterstitialsPerDay::Check(const Inputs& inputs) const {
  auto count = inputs.tracking.InterstitialCountForCurrentDay();
  if (count < inputs.config.MaxInterstitialsPerDay()) return std::nullopt;
  return Rejection{fmt::format("Max interstitial count for this day is reached. Ads played: {} / MaxInterstitials: {}",
                               count, inputs.config.MaxInterstitialsPerDay()),
                   fmt::format("dailyMaxInterstitialCount reached. interstitialCount: {}", count)};
}

// Same comparison as the daily rule, on the count of the current session. Where both are listed,
// the limit reached first blocks.
std::optional<InterstitialAdRule::Rejection> MaxInterstitialsPerSession::Check(const Inputs& inputs) const {
  auto count = inputs.tracking.InterstitialCountForCurrentSession();
  if (count < inputs.config.MaxInterstitialsPerSession()) return std::nullopt;
  return Rejection{
      fmt::format("Max interstitial count for this session is reached. Ads played: {} / MaxInterstitials: {}", count,
                  inputs.config.MaxInterstitialsPerSession()),
      fmt::format("sessionMaxInterstitialCount reached. interstitialCount: {}", count)};
}

// Before the first level fail the elapsed time is the largest double, which is above any finite
// float threshold, so the rule passes.
std::optional<InterstitialAdRule::Rejection> DelaySecondsAfterLevelFail::Check(const Inputs& inputs) const {
  auto seconds = SecondsBetween(inputs.ads.LastFailTime(), engine::Clock::UtcNow());
  if (seconds >= inputs.config.DelaySecondsAfterLevelFail()) return std::nullopt;
  return Rejection{fmt::format("Time since last level fail is not enough to show an interstitial ad. Time Since Last "
                               "Level Fail: {} / Min Delay After Level Fail: {}",
                               ToString(seconds), ToString(inputs.config.DelaySecondsAfterLevelFail())),
                   fmt::format("timeSinceLastFail is not enough. timeSinceLastFail: {}", ToString(seconds))};
}

// The threshold level itself is allowed: with 5 configured, level 4 is rejected and level 5
// passes.
std::optional<InterstitialAdRule::Rejection> InterstitialAfterLevel::Check(const Inputs& inputs) const {
  auto level = inputs.ads.LastPlayedLevel();
  if (level >= inputs.config.InterstitialAfterLevel()) return std::nullopt;
  return Rejection{fmt::format("Cannot show interstitial ad before level {}. Current Level: {}",
                               inputs.config.InterstitialAfterLevel(), level),
                   fmt::format("minLevelForInterstitial is not reached. lastPlayedLevel: {}", level)};
}

// Strictly more games than the configured number are needed. With a frequency of 2, two games
// since the last interstitial are rejected and the third passes; with 0, one game is still
// required.
std::optional<InterstitialAdRule::Rejection> InterstitialAdFrequency::Check(const Inputs& inputs) const {
  auto games = inputs.ads.GamesPlayedSinceLastInterstitial();
  if (games > inputs.config.InterstitialAdFrequency()) return std::nullopt;
  return Rejection{
      fmt::format("Not enough games played for next interstitial ad. Games Played Since Last "
                  "Interstitial: {} / Ad Freq: {}",
                  games, inputs.config.InterstitialAdFrequency()),
      fmt::format("gamesPlayedSinceLastInterstitial is not enough. gamesPlayedSinceLastInterstitial: {}", games)};
}

// Rejects only when the remote switch is on and a rewarded ad was watched. There is no number to
// report, so both texts are fixed.
std::optional<InterstitialAdRule::Rejection> SkipAfterRewarded::Check(const Inputs& inputs) const {
  if (!inputs.config.SkipAfterRewarded() || !inputs.ads.CurrentRewardedWatchStatus()) return std::nullopt;
  return Rejection{"Player already watched a rewarded video, not showing interstitial.", "skipAfterRewarded."};
}

// Progress equal to the threshold passes: with 0.5 configured, 0.49 is rejected and 0.5 is let
// through.
std::optional<InterstitialAdRule::Rejection> SkipBelowProgress::Check(const Inputs& inputs) const {
  auto progress = inputs.ads.CurrentProgressLevel();
  if (progress >= inputs.config.SkipInterstitialBelowProgress()) return std::nullopt;
  return Rejection{fmt::format("Previous game progress is too low to show an interstitial ad. Last Progress: {} / "
                               "Progress Threshold: {}",
                               ToString(progress), ToString(inputs.config.SkipInterstitialBelowProgress())),
                   "previousGameProgress is too low. previousGameProgress: " +
                       core::PlixExtensions::ToInvariantFixedPointString(progress)};
}

}  // namespace plix::ads
