#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "sdk/platform/app_properties.h"
#include "sdk/platform/framework_bridge.h"
#include "sdk/platform/plix_main_thread_runner.h"
#include "sdk/platform/stored_records.h"

// The Kelto types are declared only: the bridge's callers that read an event include
// backend/kelto/kelto_types.h, so the backend's headers reach no one else through this one.
namespace backend::runtime {
template <class K, class V>
class OrderedMap;
}  // namespace backend::runtime
namespace backend::kelto {
class AnalyticsEvent;
}  // namespace backend::kelto

namespace plix::platform {

struct DereRazureduSettings;

using AnalyticsEvent = backend::kelto::AnalyticsEvent;
// The parameters of one backend analytics event, in the order they were added.
using AnalyticsParameters = backend::runtime::OrderedMap<std::string, std::string>;

using DereRazureduInitCallback = std::function<void()>;
using IDFAResponseEvent = engine::Event<const std::optional<std::string>& /*advertisingId*/, bool /*trackingEnabled*/,
                                        const std::optional<std::string>& /*errorText*/>;
using AnalyticsEventRequestedEvent = engine::Event<const AnalyticsEvent&>;

// The publisher SDK's platform bridge: backend login, the stored login, consent and pending-event
// records, the backend analytics events and the main-thread runner. The SDK reaches it through the
// static `DereRazuredu`.
class IDereRazuredu {
 public:
  virtual ~IDereRazuredu() = default;

  // Once per process; `appProperties` may be missing, as may `settingsOverride` (the settings asset is
  // used then). Main thread.
  virtual void Initialize(std::optional<AppProperties> appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                          std::shared_ptr<const DereRazureduSettings> settingsOverride) = 0;
  // Stores both consents and starts, or arranges again, the backend login. Main thread.
  virtual void UpdateUserConsent(bool adConsent, bool analyticsConsent) = 0;
  // Safe from any thread: the action runs on the main thread in a later frame.
  virtual void RunFromMainThread(std::function<void()> action) = 0;
  // Builds, stores and sends one backend analytics event; without parameters the event carries no
  // data at all. Safe from any thread.
  virtual void TrackAnalyticsEvent(const std::string& eventName, std::optional<AnalyticsParameters> parameters) = 0;

  // A copy of the login record (a default one while none is held).
  virtual UserLoginData LoginData() = 0;
  // The consent record in memory; when none is held, a new one with every flag off, which is kept
  // (not stored). Main thread.
  virtual std::shared_ptr<UserConsentData> ConsentData() = 0;
  // Reloads the consent record from its stored form, replacing the one in memory.
  virtual void LoadConsent() = 0;
  virtual void SaveUserConsentData() = 0;
  // A copy of the lookup record of the pending events (a default one while none is held). Main thread.
  virtual PlixEventLookup EventLookupData() = 0;
  // The events tracked and not yet accepted, in the order they were added.
  virtual std::vector<AnalyticsEvent> PendingAnalyticsEvents() const = 0;

  // The API key of the running platform from the settings; empty before `Initialize`.
  virtual std::string PlatformApiKey() const = 0;
  // Seconds the next login attempt waits after a failure.
  virtual float LoginDelayTimer() const = 0;
  virtual std::string PlixSDKVersion() const = 0;
  virtual int BuildNumber() const = 0;
  virtual std::int64_t AppInstallationTime() const = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool PendingLogin() const = 0;
  // The last advertising-id answer; none before the first.
  virtual std::optional<plix::platform::AdvertisingInfo> AdvertisingInfo() const = 0;

  // Lets go of what it holds in the process (subscriptions, the console output) before it is replaced.
  virtual void Shutdown() {}
};

// `RunFromMainThread` of a body over `queue`: the action runs on the main thread in a later frame; with
// no queue yet (before `Initialize`) it is dropped with an error line.
void QueueOnMainThread(const std::shared_ptr<MainThreadQueue>& queue, std::function<void()> action);

// The static face of the bridge over the process's one body (a `KeltoDereRazuredu` unless a test
// installs another).
class DereRazuredu {
 public:
  static void Initialize(std::optional<AppProperties> appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                         std::shared_ptr<const DereRazureduSettings> settingsOverride = nullptr);
  static void UpdateUserConsent(bool adConsent, bool analyticsConsent);
  static void RunFromMainThread(std::function<void()> action);
  static void TrackAnalyticsEvent(const std::string& eventName, std::optional<AnalyticsParameters> parameters);

  static plix::platform::UserLoginData UserLoginData();
  static std::shared_ptr<plix::platform::UserConsentData> UserConsentData();
  static PlixEventLookup PlixEventLookupData();
  static void LoadConsent();
  static void SaveUserConsentData();
  static std::vector<AnalyticsEvent> PendingAnalyticsEvents();

  static std::string PlatformApiKey();
  static float LoginDelayTimer();
  static std::string PlixSDKVersion();
  static int BuildNumber();
  static std::int64_t AppInstallationTime();
  static bool IsInitialized();
  static bool PendingLogin();
  static std::optional<plix::platform::AdvertisingInfo> AdvertisingInfo();

  // Raised on the main thread after every successful backend login.
  static engine::Event<>& DereRazureduInitialized();
  // Raised with every advertising-id answer; the id may be missing or empty.
  static IDFAResponseEvent& IDFAResponseReceived();
  // Raised with every newly tracked event and every event sent again after a login.
  static AnalyticsEventRequestedEvent& AnalyticsEventRequested();

  static std::shared_ptr<IDereRazuredu> Instance();
  // Null puts back a fresh bridge over the Kelto client.
  static void SetInstance(std::shared_ptr<IDereRazuredu> instance);
  // A fresh bridge over the Kelto client and no subscribers (tests).
  static void Reset();
};

}  // namespace plix::platform
