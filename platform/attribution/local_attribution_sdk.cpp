/*
 * Logs the attribution calls and plays back the SDK's two callbacks. `Start` stores the
 * configuration, then schedules the attribution data through `answers_` and, after a real-time
 * wait on a scene object, the conversion value through `conversionUpdates_`. Both deliveries hold
 * only a weak pointer and look up their callback when they run, so after a second `Start` they use
 * the newer configuration. The other calls only write to the log.
 */
#include "platform/attribution/local_attribution_sdk.h"

#include "engine/routine.h"
#include "engine/world.h"

namespace standin::attribution {
namespace {

// The scene object whose routine waits out the conversion-value delay.
class AttributionHost : public engine::Component {};

// Both parameters are taken by value because the coroutine outlives the call; references could
// dangle after the wait.
engine::Routine AfterRealtime(double seconds, std::function<void()> action) {
  co_await engine::WaitForSecondsRealtime{static_cast<float>(seconds)};
  action();
}

engine::json::Json CallbackParameters(const Event& event) {
  auto written = engine::json::Json::object();
  // When a key is repeated, the last value is the one logged.
  for (const auto& [key, value] : event.callbackParameters) written[key] = value;
  return written;
}

}  // namespace

LocalAttributionSdk::~LocalAttributionSdk() {
  // The host survives scene loads, so it must be destroyed here. There is none when `Start` never
  // ran inside a world.
  if (auto* host = host_.Get()) host->world().Destroy(host);
}

void LocalAttributionSdk::Start(Configuration configuration) {
  // Built before the configuration is moved into the member below. The token and the secret are
  // logged only as present or not.
  engine::json::Json details{{"appToken", configuration.appToken.empty() ? "empty" : "set"},
                             {"appSecret", configuration.appSecret ? "set" : "none"},
                             {"environment", engine::EnumName(configuration.environment)},
                             {"logLevel", engine::EnumName(configuration.logLevel)},
                             {"eventBuffering", configuration.eventBuffering},
                             {"sendInBackground", configuration.sendInBackground},
                             {"launchDeferredDeeplink", configuration.launchDeferredDeeplink},
                             {"urlStrategy", configuration.urlStrategy},
                             {"callbackReceiver", configuration.callbackReceiver}};
  {
    std::lock_guard lock(mutex_);
    configuration_ = std::move(configuration);
  }
  sent_.Append("start", std::move(details));

  answers_.Deliver([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // The callback is copied under the lock and called after it is released. The mutex is not
    // recursive, so a callback that calls `Start` or `Started` would otherwise deadlock.
    std::function<void(const AttributionData&)> callback;
    {
      std::lock_guard lock(self->mutex_);
      if (self->configuration_) callback = self->configuration_->attributionChanged;
    }
    self->sent_.Append("attributionChanged", {{"adid", "set"}});
    if (callback) callback(AttributionData{"Organic", "Organic", "", self->deviceId_});
  });

  auto* world = engine::World::Current();
  // Without a world there is nothing to run the wait on, so the update is handed over at once and
  // the delay is skipped.
  if (!world) {
    DeliverConversionValue();
    return;
  }
  // One host serves every later `Start`. It is kept across scene loads so that a load does not end
  // a running wait.
  if (!host_.Get()) {
    auto* object = world->CreateGameObject("AttributionSdk");
    world->DontDestroyOnLoad(object);
    object->AddComponent<AttributionHost>();
    host_ = object;
  }
  // Each `Start` begins its own wait, so two starts lead to two updates. The delay is read here;
  // changing it later does not affect a wait already running.
  host_.Get()->GetComponent<AttributionHost>()->StartCoroutine(
      AfterRealtime(conversionValueDelay_, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->DeliverConversionValue();
      }));
}

void LocalAttributionSdk::DeliverConversionValue() {
  conversionUpdates_.Deliver([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    std::function<void(int)> callback;
    {
      std::lock_guard lock(self->mutex_);
      if (self->configuration_) callback = self->configuration_->conversionValueUpdated;
    }
    // The value is read at delivery, so one set during the wait is the one reported.
    self->sent_.Append("conversionValueUpdated", {{"conversionValue", self->conversionValue_}});
    if (callback) callback(self->conversionValue_);
  });
}

void LocalAttributionSdk::OnPause() { sent_.Append("onPause"); }

void LocalAttributionSdk::OnResume() { sent_.Append("onResume"); }

void LocalAttributionSdk::TrackEvent(const Event& event) {
  engine::json::Json details{{"token", event.token}};
  // The currency is logged only along with a revenue.
  if (event.revenue) {
    details["revenue"] = *event.revenue;
    details["currency"] = event.currency;
  }
  if (!event.callbackParameters.empty()) details["callbackParameters"] = CallbackParameters(event);
  sent_.Append("trackEvent", std::move(details));
}

void LocalAttributionSdk::TrackAdRevenue(const AdRevenue& adRevenue) {
  sent_.Append("trackAdRevenue", {{"source", adRevenue.source},
                                  {"revenue", adRevenue.revenue},
                                  {"currency", adRevenue.currency},
                                  {"network", adRevenue.network},
                                  {"adUnit", adRevenue.adUnit},
                                  {"placement", adRevenue.placement}});
}

std::optional<Configuration> LocalAttributionSdk::Started() const {
  std::lock_guard lock(mutex_);
  return configuration_;
}

std::shared_ptr<IAttributionSdk> MakeLocalAttributionSdk() { return std::make_shared<LocalAttributionSdk>(); }

}  // namespace standin::attribution
