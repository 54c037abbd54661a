/*
 * Turns level, purchase and custom event data into app events for the social SDK. The Track
 * methods build an event and pass it to `Send` through `SendEvent`; `Deliver` makes the logging
 * call. A resume with consent initialises the SDK if needed, and then `OnActivated` activates
 * first the app and then the adaptor.
 */
#include "sdk/analytics/facebook_analytics_adaptor.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "platform/social/social_sdk.h"
#include "sdk/analytics/event_layout.h"

namespace plix::analytics {
namespace {

using standin::social::SocialSdk;

constexpr const char* kMalformed = "[FacebookAnalyticsAdaptor] Received eventData is not constructed properly.";

}  // namespace

FacebookAnalyticsAdaptor::FacebookAnalyticsAdaptor(std::string name)
    : ConsentGatedAdaptor<FacebookEventArgs>(std::move(name)) {}

void FacebookAnalyticsAdaptor::Deliver(const EventArgs& args) {
  SocialSdk::Get()->LogAppEvent(args.eventName, args.sumValue, args.parameters);
}

void FacebookAnalyticsAdaptor::OnApplicationPause(bool pauseStatus) {
  // The SDK is initialised and activated only while the analytics consent is granted.
  if (pauseStatus || !MaySend()) return;
  auto sdk = SocialSdk::Get();
  if (sdk->IsInitialized()) {
    OnActivated();
    return;
  }
  // The weak pointer expires with the adaptor, so a callback that comes after its destruction does
  // not touch `this`.
  sdk->Init([alive = std::weak_ptr<bool>(alive_), this] {
    if (alive.lock()) OnActivated();
  });
}

void FacebookAnalyticsAdaptor::OnActivated() {
  SocialSdk::Get()->ActivateApp();
  Activate();
}

void FacebookAnalyticsAdaptor::TrackLevelComplete(const EventData& eventData) {
  EventLayout data(eventData);
  auto level = data.Str(0);
  // Level "12" sends 12 as the sum; text that is not a number sends 1. `fb_level` keeps the text
  // either way.
  SendEvent("fb_mobile_level_achieved", engine::invariant::ParseFloat(level).value_or(1), {{"fb_level", level}});
}

void FacebookAnalyticsAdaptor::TrackIAPResponse(const EventData& eventData) {
  EventLayout data(eventData);
  data.Require(7);
  // Only a purchase that went through is reported.
  if (engine::invariant::ParseBool(data.Str(6)) != true) return;
  SendEvent("fb_mobile_purchase", data.Float(2),
            {{"fb_currency", data.Str(1)},
             {"fb_num_items", data.Str(2)},
             {"fb_content_type", data.Str(3)},
             {"fb_content_id", data.Str(4)},
             {"fb_description", data.Str(5)}});
}

void FacebookAnalyticsAdaptor::TrackCustomEvent(const EventData& eventData) {
  EventLayout data(eventData);
  auto eventName = data.Str(0);
  if (data.Size() == 1) {
    SendEvent(std::move(eventName));
    return;
  }
  std::map<std::string, std::string> parameters;
  for (std::size_t i = 1; i < data.Size(); i += 2) {
    // A name without a value or a repeated name drops the whole event: with 4 elements, element 3
    // has no partner, so nothing is sent.
    if (i + 1 >= data.Size() || !parameters.emplace(data.Str(i), data.Str(i + 1)).second) {
      engine::Log::Error(kMalformed);
      return;
    }
  }
  SendEvent(std::move(eventName), std::move(parameters));
}

}  // namespace plix::analytics
