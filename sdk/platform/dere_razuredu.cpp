#include "sdk/platform/dere_razuredu.h"

#include "engine/json.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "platform/stand_in.h"

namespace plix::platform {
namespace {

using Bridge = ::platform::Facade<IDereRazuredu, LocalDereRazuredu>;

}  // namespace

void LocalDereRazuredu::Initialize(AppProperties appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                                   std::shared_ptr<const DereRazureduSettings>) {
  // The bridge owns the runner object; the SDK's own one is used when the scene already has it.
  auto& world = engine::World::Get();
  auto* runner = world.FindObjectOfType<PlixMainThreadRunner>(true);
  if (!runner) {
    auto* object = world.CreateGameObject("PlixMainThreadRunner");
    world.DontDestroyOnLoad(object);
    runner = object->AddComponent<PlixMainThreadRunner>();
  }
  {
    std::lock_guard lock(mutex_);
    ++initializeCount_;
    appProperties_ = std::move(appProperties);
    sessionPropertyFetcher_ = std::move(sessionPropertyFetcher);
    runner_ = runner->Queue();
  }
  LoadConsent();
}

void LocalDereRazuredu::RunFromMainThread(std::function<void()> action) {
  std::shared_ptr<MainThreadQueue> runner;
  {
    std::lock_guard lock(mutex_);
    runner = runner_;
  }
  if (!runner) {
    engine::Log::Error("DereRazuredu.RunFromMainThread called before Initialize; the action is dropped.");
    return;
  }
  runner->Add(std::move(action), 0, false);
}

UserLoginData LocalDereRazuredu::LoginData() const {
  std::lock_guard lock(mutex_);
  return loginData_;
}

std::shared_ptr<UserConsentData> LocalDereRazuredu::ConsentData() {
  std::lock_guard lock(mutex_);
  if (!consent_) consent_ = std::make_shared<UserConsentData>();
  return consent_;
}

void LocalDereRazuredu::LoadConsent() {
  auto record = std::make_shared<UserConsentData>();
  if (engine::Prefs::HasKey(ConsentStorageKey)) {
    auto stored = engine::json::Deserialize<UserConsentData>(engine::Prefs::GetString(ConsentStorageKey));
    if (stored) {
      *record = *stored;
    } else {
      // The stored text stays until the next save replaces it.
      engine::Log::Error("[CONSENT] The stored consent record cannot be read (" + stored.error() +
                         "); every consent flag counts as off.");
    }
  }
  std::lock_guard lock(mutex_);
  consent_ = std::move(record);
}

void LocalDereRazuredu::SaveUserConsentData() {
  engine::Prefs::SetString(ConsentStorageKey, engine::json::Serialize(*ConsentData()));
}

void LocalDereRazuredu::UpdateUserConsent(bool adConsent, bool analyticsConsent) {
  auto record = ConsentData();
  record->AdConsent = adConsent;
  record->AnalyticsConsent = analyticsConsent;
  SaveUserConsentData();
  std::lock_guard lock(mutex_);
  consentUpdates_.push_back({adConsent, analyticsConsent});
}

std::vector<LocalDereRazuredu::ConsentUpdate> LocalDereRazuredu::ConsentUpdates() const {
  std::lock_guard lock(mutex_);
  return consentUpdates_;
}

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

void DereRazuredu::Initialize(AppProperties appProperties, SessionPropertyDelegate sessionPropertyFetcher,
                              std::shared_ptr<const DereRazureduSettings> settingsOverride) {
  Bridge::Get()->Initialize(std::move(appProperties), std::move(sessionPropertyFetcher), std::move(settingsOverride));
}

void DereRazuredu::RunFromMainThread(std::function<void()> action) { Bridge::Get()->RunFromMainThread(std::move(action)); }

UserLoginData DereRazuredu::UserLoginData() { return Bridge::Get()->LoginData(); }

std::shared_ptr<UserConsentData> DereRazuredu::UserConsentData() { return Bridge::Get()->ConsentData(); }
void DereRazuredu::LoadConsent() { Bridge::Get()->LoadConsent(); }
void DereRazuredu::SaveUserConsentData() { Bridge::Get()->SaveUserConsentData(); }

void DereRazuredu::UpdateUserConsent(bool adConsent, bool analyticsConsent) {
  Bridge::Get()->UpdateUserConsent(adConsent, analyticsConsent);
}

engine::Event<>& DereRazuredu::DereRazureduInitialized() {
  static engine::Event<> event;
  return event;
}

IDFAResponseEvent& DereRazuredu::IDFAResponseReceived() {
  static IDFAResponseEvent event;
  return event;
}

std::shared_ptr<IDereRazuredu> DereRazuredu::Instance() { return Bridge::Get(); }

void DereRazuredu::SetInstance(std::shared_ptr<IDereRazuredu> instance) { Bridge::Set(std::move(instance)); }

void DereRazuredu::Reset() {
  Bridge::Set(nullptr);
  DereRazureduInitialized().Clear();
  IDFAResponseReceived().Clear();
}

void FrameworkBridge::ToggleFacebookTracking(bool) {}

}  // namespace plix::platform
