#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "backend/sl/wavro_platform_client.h"
#include "starlume_sdk/analytics/i_analytic.h"

namespace starlume::analytics {

// The platform sink: each event becomes an SL analytics event with the platform's predefined parameters,
// waits in one queue until the sink and the SL client are ready, and goes to the SL client, which sends it
// in batches. The SL client keeps a batch that failed and sends it again itself, so a failure is only
// logged here. Every event is also stored (`StoredAnalyticEvents`) from the moment it is sent until SL
// has accepted it; what an earlier process left stored goes out once, ahead of this process's events, at
// the first `Init`. The queue is shared with the client's worker threads under one lock; the rest is main
// thread.
class WavroAnalytic : public IAnalytic {
 public:
  bool IsInitialized() const override;
  // Follows the client's request results, then sends what waited.
  void Init() override;
  // Later events wait in the queue.
  void Dispose() override;
  void SendSessionStartedEvent() override;
  void SendSessionPausedEvent() override;
  void SendSessionContinuedEvent() override;
  void SendSessionEndedEvent() override;
  void SendLevelStartedEvent(std::optional<Parameters> parameters) override;
  void SendLevelFailedEvent(std::optional<Parameters> parameters) override;
  void SendLevelCompletedEvent(std::optional<Parameters> parameters) override;
  void SendCustomEvent(const std::string& eventName, std::optional<Parameters> parameters) override;
  void SendWalletConnectedEvent(const std::string& walletAddress) override;
  void SendWalletDisconnectedEvent(const std::string& walletAddress) override;

  static void SendEvent(const std::string& eventName, std::optional<Parameters> parameters);
  // Hands every queued event to the SL client, stamped with the current session's id.
  static void SendStoredEvents();

  static std::vector<backend::sl::AnalyticsEvent> QueuedEvents();

  // Forgets the queue and the client subscriptions (tests).
  static void Reset();

 private:
  static void SendSessionTimeEvent(const char* eventName, const char* timeKey);
};

}  // namespace starlume::analytics
