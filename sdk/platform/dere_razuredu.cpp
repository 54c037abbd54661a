/*
 * Forwards the static calls to the process's one bridge body, which Bridge() fetches anew each
 * time, so a body put in by SetInstance is used from the next call on. The three events live here
 * and not in the body, so their subscribers stay when the body is replaced and go only when they
 * unsubscribe or Reset clears them. QueueOnMainThread stands apart as a free function, so that a
 * body can share its rule for a missing queue.
 */
#include "sdk/platform/dere_razuredu.h"

#include <utility>

#include "engine/log.h"
#include "engine/process_instance.h"
#include "sdk/platform/kelto_dere_razuredu.h"

namespace plix::platform {

void QueueOnMainThread(const std::shared_ptr<MainThreadQueue>& queue, std::function<void()> action) {
  if (!queue) {
    engine::Log::Error("DereRazuredu.RunFromMainThread called before Initialize; the action is dropped.");
    return;
  }
  // The 0 is the delay in seconds, as in KeltoDereRazuredu::Later, so the action waits for no set
  // time.
  queue->Add(std::move(action), 0, false);
}

namespace {

// StaticInstance takes its clean-up step as a function pointer, so the virtual call is wrapped in
// a free function.
void ShutDown(IDereRazuredu& body) { body.Shutdown(); }

using Body = engine::StaticInstance<IDereRazuredu, &engine::MakeShared<IDereRazuredu, KeltoDereRazuredu>, &ShutDown>;

std::shared_ptr<IDereRazuredu> Bridge() { return Body::Get(); }

}  // namespace

void DereRazuredu::Initialize(std::optional<AppProperties> appProperties,
                              SessionPropertyDelegate sessionPropertyFetcher,
                              std::shared_ptr<const DereRazureduSettings> settingsOverride) {
  Bridge()->Initialize(std::move(appProperties), std::move(sessionPropertyFetcher), std::move(settingsOverride));
}

void DereRazuredu::UpdateUserConsent(bool adConsent, bool analyticsConsent) {
  Bridge()->UpdateUserConsent(adConsent, analyticsConsent);
}

void DereRazuredu::RunFromMainThread(std::function<void()> action) { Bridge()->RunFromMainThread(std::move(action)); }

void DereRazuredu::TrackAnalyticsEvent(const std::string& eventName, std::optional<AnalyticsParameters> parameters) {
  Bridge()->TrackAnalyticsEvent(eventName, std::move(parameters));
}

// Ahead of the qualified name, the return type is looked up in the namespace and means the record.
// Inside the class the same name means the method, which is why the header spells the type out in
// full.
UserLoginData DereRazuredu::UserLoginData() { return Bridge()->LoginData(); }
std::shared_ptr<UserConsentData> DereRazuredu::UserConsentData() { return Bridge()->ConsentData(); }
PlixEventLookup DereRazuredu::PlixEventLookupData() { return Bridge()->EventLookupData(); }
void DereRazuredu::LoadConsent() { Bridge()->LoadConsent(); }
void DereRazuredu::SaveUserConsentData() { Bridge()->SaveUserConsentData(); }
std::vector<AnalyticsEvent> DereRazuredu::PendingAnalyticsEvents() { return Bridge()->PendingAnalyticsEvents(); }

std::string DereRazuredu::PlatformApiKey() { return Bridge()->PlatformApiKey(); }
float DereRazuredu::LoginDelayTimer() { return Bridge()->LoginDelayTimer(); }
std::string DereRazuredu::PlixSDKVersion() { return Bridge()->PlixSDKVersion(); }
int DereRazuredu::BuildNumber() { return Bridge()->BuildNumber(); }
std::int64_t DereRazuredu::AppInstallationTime() { return Bridge()->AppInstallationTime(); }
bool DereRazuredu::IsInitialized() { return Bridge()->IsInitialized(); }
bool DereRazuredu::PendingLogin() { return Bridge()->PendingLogin(); }
std::optional<AdvertisingInfo> DereRazuredu::AdvertisingInfo() { return Bridge()->AdvertisingInfo(); }

engine::Event<>& DereRazuredu::DereRazureduInitialized() {
  // Made on first use and never deleted, so the reference stays valid even while other statics are
  // destroyed at exit.
  static auto* event = new engine::Event<>;
  return *event;
}

IDFAResponseEvent& DereRazuredu::IDFAResponseReceived() {
  static auto* event = new IDFAResponseEvent;
  return *event;
}

AnalyticsEventRequestedEvent& DereRazuredu::AnalyticsEventRequested() {
  static auto* event = new AnalyticsEventRequestedEvent;
  return *event;
}

std::shared_ptr<IDereRazuredu> DereRazuredu::Instance() { return Bridge(); }

void DereRazuredu::SetInstance(std::shared_ptr<IDereRazuredu> instance) { Body::Set(std::move(instance)); }

void DereRazuredu::Reset() {
  // Null drops the current body, but the events are not part of it and have to be cleared one by
  // one.
  SetInstance(nullptr);
  DereRazureduInitialized().Clear();
  IDFAResponseReceived().Clear();
  AnalyticsEventRequested().Clear();
}

}  // namespace plix::platform
