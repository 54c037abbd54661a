/*
 * Turns the game's reports into string parameter maps and passes them to the analytics
 * controller's static calls. Level reports put their fixed values in first and the custom ones
 * after. Ads have no event of their own: their start and end go out as a session pause and
 * continue.
 */
#include "starlume_sdk/api/starlume_event.h"

#include "engine/invariant.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "starlume_sdk/core/extensions.h"
#include "starlume_sdk/core/starlume_controller.h"

namespace starlume::api {
namespace {

using analytics::Parameters;
using analytics::StarlumeAnalyticsController;

// A name that is in the map already keeps its first value, with the warning.
Parameters Map(std::initializer_list<std::pair<const char*, std::string>> fixed,
               const StarlumeEvent::CustomEventParameters* customParameters) {
  Parameters parameters;
  // The fixed pairs go in first so that a custom parameter cannot replace them: OnLevelStarted(3,
  // 50) with a custom "level" of "9" still sends level 3.
  for (const auto& [key, value] : fixed) core::Extensions::TryAdd(parameters, key, value);
  if (customParameters) {
    for (const auto& parameter : *customParameters)
      core::Extensions::TryAdd(parameters, parameter.Name, parameter.Value);
  }
  return parameters;
}

}  // namespace

void StarlumeEvent::OnLevelStarted(int currentLevel, int score, const CustomEventParameters* customParameters) {
  using engine::invariant::ToString;
  StarlumeAnalyticsController::SendLevelStartedEvent(
      Map({{"level", ToString(currentLevel)}, {"score", ToString(score)}}, customParameters));
}

void StarlumeEvent::OnLevelFailed(int currentLevel, float levelProgressRatio,
                                  const CustomEventParameters* customParameters) {
  using engine::invariant::ToString;
  StarlumeAnalyticsController::SendLevelFailedEvent(
      Map({{"level", ToString(currentLevel)}, {"progression", ToString(levelProgressRatio)}}, customParameters));
}

void StarlumeEvent::OnLevelCompleted(int completedLevelId, int score, const CustomEventParameters* customParameters) {
  using engine::invariant::ToString;
  StarlumeAnalyticsController::SendLevelCompletedEvent(
      Map({{"level", ToString(completedLevelId)}, {"score", ToString(score)}}, customParameters));
  // Runs after the analytics call, so the completed event has already been handed over when
  // subscribers react. An empty NftId counts as no NFT selected, and then only the analytics event
  // is sent.
  if (!core::StarlumeController::WalletData().SelectedNftData.NftId.empty()) LevelCompleted().Invoke(completedLevelId);
}

void StarlumeEvent::OnAdStarted() { StarlumeAnalyticsController::SendSessionPausedEvent(); }

void StarlumeEvent::OnAdEnded() { StarlumeAnalyticsController::SendSessionContinuedEvent(); }

void StarlumeEvent::SendCustomEvent(const std::string& eventID, const CustomEventParameters* customParameters) {
  // With no fixed pairs, every name is free for the game to use; a null pointer gives an empty
  // map.
  StarlumeAnalyticsController::SendCustomEvent(eventID, Map({}, customParameters));
}

}  // namespace starlume::api
