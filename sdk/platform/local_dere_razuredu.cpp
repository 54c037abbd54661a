/*
 * Acts as an in-memory double of the platform bridge: it records the properties, consent updates
 * and events it is handed, and its getters return them as copies. `Initialize` finds or makes the
 * scene's main-thread runner and keeps that runner's queue, which `RunFromMainThread` then feeds.
 * All fields share one non-recursive mutex, so a method that calls another locking method has to
 * do so while it doesn't hold the lock itself.
 */
#include "sdk/platform/local_dere_razuredu.h"

#include <utility>

#include "engine/world.h"

namespace plix::platform {

void LocalDereRazuredu::Initialize(std::optional<AppProperties> appProperties,
                                   SessionPropertyDelegate sessionPropertyFetcher,
                                   std::shared_ptr<const DereRazureduSettings>) {
  // The SDK's own runner is used when the scene has one.
  auto& world = engine::World::Get();
  auto* runner = world.FindObjectOfType<PlixMainThreadRunner>(true);
  if (!runner) {
    // Made only when the search finds none, and kept across scene loads so that the queue taken
    // from it below stays served.
    auto* object = world.CreateGameObject("PlixMainThreadRunner");
    world.DontDestroyOnLoad(object);
    runner = object->AddComponent<PlixMainThreadRunner>();
  }
  {
    std::lock_guard lock(mutex_);
    // Counts even when `appProperties` is empty, so `IsInitialized` can be true while
    // `BuildNumber` still gives 0.
    ++initializeCount_;
    appProperties_ = std::move(appProperties);
    sessionPropertyFetcher_ = std::move(sessionPropertyFetcher);
    runner_ = runner->Queue();
  }
  // Called after the block above has released the mutex, because `LoadConsent` locks it again.
  LoadConsent();
}

void LocalDereRazuredu::UpdateUserConsent(bool adConsent, bool analyticsConsent) {
  auto record = ConsentData();
  record->AdConsent = adConsent;
  record->AnalyticsConsent = analyticsConsent;
  // Saved before the lock below is taken, since saving locks the same mutex.
  SaveUserConsentData();
  std::lock_guard lock(mutex_);
  consentUpdates_.push_back({adConsent, analyticsConsent});
}

void LocalDereRazuredu::RunFromMainThread(std::function<void()> action) {
  std::shared_ptr<MainThreadQueue> runner;
  {
    // Only the pointer is copied under the lock; queuing happens after it, so `mutex_` is not held
    // during that call. The pointer is null until `Initialize` has run.
    std::lock_guard lock(mutex_);
    runner = runner_;
  }
  QueueOnMainThread(std::move(runner), std::move(action));
}

void LocalDereRazuredu::TrackAnalyticsEvent(const std::string& eventName,
                                            std::optional<AnalyticsParameters> parameters) {
  std::lock_guard lock(mutex_);
  trackedEvents_.push_back({eventName, std::move(parameters)});
}

UserLoginData LocalDereRazuredu::LoginData() {
  std::lock_guard lock(mutex_);
  return loginData_;
}

std::shared_ptr<UserConsentData> LocalDereRazuredu::ConsentData() {
  std::lock_guard lock(mutex_);
  return consent_.DataOrDefault();
}

void LocalDereRazuredu::LoadConsent() {
  std::lock_guard lock(mutex_);
  consent_.Load();
}

void LocalDereRazuredu::SaveUserConsentData() {
  std::lock_guard lock(mutex_);
  consent_.Save();
}

std::string LocalDereRazuredu::PlixSDKVersion() const {
  std::lock_guard lock(mutex_);
  // Gives a placeholder version until properties have been passed in.
  return appProperties_ ? appProperties_->PlixSDKVersion : "0.0.0";
}

int LocalDereRazuredu::BuildNumber() const {
  std::lock_guard lock(mutex_);
  return appProperties_ ? appProperties_->BuildNumber : 0;
}

std::int64_t LocalDereRazuredu::AppInstallationTime() const {
  std::lock_guard lock(mutex_);
  return appProperties_ ? appProperties_->InstallTime : 0;
}

bool LocalDereRazuredu::IsInitialized() const { return InitializeCount() > 0; }

void LocalDereRazuredu::LoginData(UserLoginData data) {
  std::lock_guard lock(mutex_);
  loginData_ = std::move(data);
}

int LocalDereRazuredu::InitializeCount() const {
  std::lock_guard lock(mutex_);
  return initializeCount_;
}

std::optional<AppProperties> LocalDereRazuredu::GivenAppProperties() const {
  std::lock_guard lock(mutex_);
  return appProperties_;
}

SessionPropertyDelegate LocalDereRazuredu::GivenSessionPropertyFetcher() const {
  std::lock_guard lock(mutex_);
  return sessionPropertyFetcher_;
}

std::vector<LocalDereRazuredu::ConsentUpdate> LocalDereRazuredu::ConsentUpdates() const {
  std::lock_guard lock(mutex_);
  return consentUpdates_;
}

std::vector<LocalDereRazuredu::TrackedEvent> LocalDereRazuredu::TrackedEvents() const {
  std::lock_guard lock(mutex_);
  return trackedEvents_;
}

}  // namespace plix::platform
