#include "sdk/platform/dere_razuredu.h"

#include "engine/log.h"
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
  std::lock_guard lock(mutex_);
  ++initializeCount_;
  appProperties_ = std::move(appProperties);
  sessionPropertyFetcher_ = std::move(sessionPropertyFetcher);
  runner_ = runner->Queue();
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

}  // namespace plix::platform
