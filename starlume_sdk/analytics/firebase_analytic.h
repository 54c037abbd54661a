#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/app_analytics/app_analytics_sdk.h"
#include "starlume_sdk/analytics/i_analytic.h"

namespace starlume::analytics {

// The app analytics sink: each event goes to the app analytics SDK by name with its parameters, after
// waiting in a queue until the sink is initialised and the player has given the publisher SDK analytics
// consent (the user id too waits for it). Main thread.
class FirebaseAnalytic : public IAnalytic {
 public:
  struct EventArgs {
    std::string EventId;
    std::optional<std::vector<standin::app_analytics::Parameter>> Parameters;
  };

  bool IsInitialized() const override;
  // Sets the user id and the SDK's user properties, then sends what waited.
  void Init() override;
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

  static void SendEvent(EventArgs event);
  static std::size_t QueuedCount();

  // Forgets the queue (tests).
  static void Reset();

 private:
  static void SendSessionTimeEvent(const char* eventName, const char* timeKey);
  static void SendMapEvent(const std::string& eventName, const std::optional<analytics::Parameters>& parameters);
};

}  // namespace starlume::analytics
