#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "starlume_sdk/analytics/analytics_data.h"
#include "starlume_sdk/analytics/i_analytic.h"
#include "starlume_sdk/core/i_scene_object.h"

namespace starlume::analytics {

// The SDK's play analytics: the SDK session, the current level's replay id and the play-time stopwatches,
// with every event fanned out in the same call to the sinks (the app analytics SDK, then the platform
// service SL). The SDK controller makes one as a controller and one as a scene object; both act on the one
// process-wide state. Main thread.
class StarlumeAnalyticsController : public core::IAnalyticsController {
 public:
  bool IsInitialized() const override;
  // Opens the session, starts the sinks (which send what waited), follows the wallet and the later logins,
  // then sends the session start.
  void Init() override;
  // Ends the sinks and the subscriptions; later events wait in the sinks.
  void Dispose() override;
  void OnApplicationPause(bool pauseStatus) override;
  void OnApplicationQuit() override;

  static engine::Event<>& Initialized();

  static void SendSessionStartedEvent();
  // The play time pauses; the first pause of a running session is sent.
  static void SendSessionPausedEvent();
  // The play time continues; the first continue of a paused session is sent.
  static void SendSessionContinuedEvent();
  static void SendSessionEndedEvent();
  // A new level: a new replay id, the play time starts.
  static void SendLevelStartedEvent(std::optional<Parameters> parameters);
  static void SendLevelFailedEvent(std::optional<Parameters> parameters);
  static void SendLevelCompletedEvent(std::optional<Parameters> parameters);
  static void SendCustomEvent(const std::string& eventName, std::optional<Parameters> parameters);

  // Each made when first asked for.
  static analytics::LevelData& LevelData();
  static analytics::PlayData& PlayData();
  static const std::vector<std::shared_ptr<IAnalytic>>& Analytics();
  // Null before `Init`.
  static const SessionData* CurrentSession();

  // Forgets the state, the sinks' queues and every subscriber (tests).
  static void Reset();
};

// Makes the analytics controller one of the SDK's controllers.
void RegisterAnalyticsSdkClasses();

}  // namespace starlume::analytics
