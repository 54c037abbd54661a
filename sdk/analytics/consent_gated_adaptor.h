#pragma once

#include <optional>
#include <string>
#include <utility>

#include "sdk/analytics/analytics_adaptor.h"

namespace plix::analytics {

// Whether the ad consent in force is granted: the stored decision, which every applied consent writes
// before the adaptors hear of it.
bool AdConsentGranted();

// Base of the adaptors that feed an outside SDK. Nothing reaches the SDK unless the analytics consent
// in force is granted: the flag of the last `SetConsent`. Before the first decision, and while the
// adaptor is not ready, records wait in the queue; a grant sends them in order once the adaptor is
// ready, a refusal drops them, and while refused nothing is kept. The user id waits the same way.
template <class Record>
class ConsentGatedAdaptor : public AnalyticsAdaptor {
 public:
  using AnalyticsAdaptor::AnalyticsAdaptor;

  void SetConsent(bool granted) override {
    AnalyticsAdaptor::SetConsent(granted);
    consentDecided_ = true;
    if (!granted) {
      _queuedEvents.Clear();
      heldUserId_.reset();
      return;
    }
    if (isAdaptorReady) Flush();
  }

  void ClearQueue() override {
    if (!consentDecided_) return;
    Flush();
  }

  void SetUserId(const std::string& userId) override {
    if (!consentDecided_) {
      heldUserId_ = userId;
    } else if (isConsentGranted) {
      DeliverUserId(userId);
    }
  }

  bool ConsentDecided() const { return consentDecided_; }
  // Whether what the adaptor is handed now would reach the SDK.
  bool MaySend() const { return consentDecided_ && isConsentGranted; }
  // What waits for the adaptor to be ready or for the first consent decision, in arrival order.
  const std::deque<Record>& QueuedEvents() const { return _queuedEvents.Records(); }

 protected:
  void Send(Record record) {
    if (consentDecided_ && !isConsentGranted) return;
    _queuedEvents.SendOrQueue(isAdaptorReady && consentDecided_, std::move(record),
                              [this](const Record& ready) { Deliver(ready); });
  }

  // Hands one record to the SDK.
  virtual void Deliver(const Record& record) = 0;
  // Hands the user id to the SDK; adaptors that set none leave it empty.
  virtual void DeliverUserId(const std::string& /*userId*/) {}

 private:
  void Flush() {
    if (!isConsentGranted) {
      _queuedEvents.Clear();
      return;
    }
    if (heldUserId_) {
      auto userId = std::move(*heldUserId_);
      heldUserId_.reset();
      DeliverUserId(userId);
    }
    _queuedEvents.Replay([this](const Record& record) { Deliver(record); });
  }

  EventQueue<Record> _queuedEvents;
  std::optional<std::string> heldUserId_;
  bool consentDecided_ = false;
};

}  // namespace plix::analytics
