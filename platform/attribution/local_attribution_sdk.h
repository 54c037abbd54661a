#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/object.h"
#include "platform/attribution/attribution_sdk.h"
#include "platform/stand_in.h"

namespace standin::attribution {

// Once started, delivers attribution data with a device id a moment later (`answers()`: the next
// frame unless held) and, after `ConversionValueDelay` seconds of unscaled time, one conversion-value
// update (`conversionUpdates()`: held updates wait for the test to release them). Calls go to
// attribution_sdk.jsonl; the app token, the app secret and the device id are written as "set".
class LocalAttributionSdk : public IAttributionSdk, public std::enable_shared_from_this<LocalAttributionSdk> {
 public:
  ~LocalAttributionSdk() override;

  void Start(Configuration configuration) override;
  void OnPause() override;
  void OnResume() override;
  void TrackEvent(const Event& event) override;
  void TrackAdRevenue(const AdRevenue& adRevenue) override;

  AnswerControl& answers() { return answers_; }
  AnswerControl& conversionUpdates() { return conversionUpdates_; }
  const SentLog& sent() const { return sent_; }
  void ConversionValueDelay(double seconds) { conversionValueDelay_ = seconds; }
  void ConversionValue(int value) { conversionValue_ = value; }
  // The device id the attribution data carries.
  const std::string& DeviceId() const { return deviceId_; }
  // The configuration last started with.
  std::optional<Configuration> Started() const;

 private:
  void DeliverConversionValue();

  mutable std::mutex mutex_;
  AnswerControl answers_;
  AnswerControl conversionUpdates_;
  SentLog sent_{"attribution_sdk.jsonl"};
  std::optional<Configuration> configuration_;
  double conversionValueDelay_ = 3;
  int conversionValue_ = 1;
  std::string deviceId_ = "local-attribution-device";
  engine::Ref<engine::GameObject> host_;
};

}  // namespace standin::attribution
