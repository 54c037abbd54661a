#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sdk/analytics/consent_gated_adaptor.h"

namespace plix::analytics {

// One app event for the social SDK, queued or outgoing.
struct FacebookEventArgs {
  std::string eventName;
  std::optional<float> sumValue;
  std::optional<std::map<std::string, std::string>> parameters;
};

// The destination that is the social SDK's app events: level completions, successful purchases and
// custom events. Every resume initialises the SDK when needed and activates the app, which also makes
// the adaptor ready. It sets no user id.
class FacebookAnalyticsAdaptor : public ConsentGatedAdaptor<FacebookEventArgs> {
 public:
  using EventArgs = FacebookEventArgs;

  explicit FacebookAnalyticsAdaptor(std::string name = "FacebookAnalyticsAdaptor");

  void OnApplicationPause(bool pauseStatus) override;
  void TrackLevelComplete(const EventData& eventData) override;
  void TrackCustomEvent(const EventData& eventData) override;
  void TrackIAPResponse(const EventData& eventData) override;

 protected:
  void Deliver(const EventArgs& args) override;

 private:
  void SendEvent(std::string eventName) { Send(EventArgs{std::move(eventName), std::nullopt, std::nullopt}); }
  void SendEvent(std::string eventName, std::map<std::string, std::string> parameters) {
    Send(EventArgs{std::move(eventName), std::nullopt, std::move(parameters)});
  }
  void SendEvent(std::string eventName, float sumValue, std::map<std::string, std::string> parameters) {
    Send(EventArgs{std::move(eventName), sumValue, std::move(parameters)});
  }
  void OnActivated();

  // Lets the SDK's initialisation callback find out whether the adaptor still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plix::analytics
