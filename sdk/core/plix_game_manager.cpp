/*
 * Runs the SDK's modules from one process-wide hub. Inject fills in managers and settings, Awake
 * claims the instance, and Start initializes the modules before it runs the root start-up step.
 * When that step reports completion, the started event is raised and started_ is set; from then on
 * frame, pause and quit calls are passed to the modules in appModules. Login and IDFA responses
 * arrive through subscriptions, wait for the manager they depend on, and then lead to a debug
 * panel or a game event.
 */
#include "sdk/core/plix_game_manager.h"

#include <array>

#include <fmt/format.h>

#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "sdk/platform/backend_client.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::core {
namespace {

// Atomic, so other threads can read it without a data race; it does not keep the hub alive.
std::atomic<PlixGameManager*> g_instance{nullptr};
// Reads as unreachable until the first Update has asked the engine.
std::atomic<engine::NetworkReachability> g_internetReachable{engine::NetworkReachability::NotReachable};

// One slot per DeviceService value, guarded by the mutex; an empty slot means nothing was
// registered.
struct DeviceServiceInitializers {
  std::mutex mutex;
  std::array<std::function<void()>, 4> initialize;
};

DeviceServiceInitializers& DeviceServices() {
  // Created on first use, so registration also works from another file's static initializers,
  // whatever their order.
  static DeviceServiceInitializers services;
  return services;
}

using engine::invariant::ToString;
using platform::BackendClient;
using platform::DereRazuredu;

// Looks for an ASCII letter or a digit from 1 to 9, so "00-00" fails and "00-0a" passes. Other
// characters, such as a space, do not count either.
bool HasCharacterOtherThanZeroAndDash(const std::string& id) {
  for (char c : id) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '1' && c <= '9')) return true;
  }
  return false;
}

}  // namespace

PlixGameManager* PlixGameManager::Instance() { return g_instance.load(); }

bool PlixGameManager::InternetReachable() {
  return g_internetReachable.load() != engine::NetworkReachability::NotReachable;
}

void PlixGameManager::PlixGlobalConfig(std::shared_ptr<const core::PlixGlobalConfig> config) {
  // A null config is replaced by a default one, so readers find an object after this call.
  plixGlobalConfig = config ? std::move(config) : std::make_shared<core::PlixGlobalConfig>();
}

void PlixGameManager::Runner(platform::PlixMainThreadRunner* runner) {
  std::lock_guard lock(runnerMutex_);
  // Keeps a share of the runner's queue and not the component, under the same lock
  // RunFromMainThread takes to read it.
  runner_ = runner ? runner->Queue() : nullptr;
}

// Has to run before Start, which passes over a manager that is still null then.
void PlixGameManager::Inject(engine::Container& container) {
  abTestingSettings = container.Resolve<IABTestingSettings>();
  abTestingManager = container.Resolve<IABTestingManager>();
  gameStateSettings = container.Resolve<IGameStateSettings>();
  gameStateManager = container.Resolve<IGameStateManager>();
  dataSettings = container.Resolve<IDataSettings>();
  dataManager = container.Resolve<IDataManager>();
  adSettings = container.Resolve<IAdSettings>();
  adManager = container.Resolve<IAdManager>();
  analyticsSettings = container.Resolve<IAnalyticsSettings>();
  analyticsManager = container.Resolve<IAnalyticsManager>();
  attributionSettings = container.Resolve<IAttributionSettings>();
  attributionManager = container.Resolve<IAttributionManager>();
  uiSettings = container.Resolve<IUISettings>();
  uiManager = container.Resolve<IUIManager>();
  gameEventSettings = container.Resolve<IGameEventSettings>();
  gameEventManager = container.Resolve<IGameEventManager>();
  gameModSettings = container.Resolve<IGameModSettings>();
  gameModManager = container.Resolve<IGameModManager>();
  gameEconomicsSettings = container.Resolve<IGameEconomicsSettings>();
  gameEconomicsManager = container.Resolve<IGameEconomicsManager>();
  mlSettings = container.Resolve<IMachineLearningSettings>();
  mlManager = container.Resolve<IMachineLearningManager>();
  consentSettings = container.Resolve<IConsentSettings>();
  consentManager = container.Resolve<IConsentManager>();
}

void PlixGameManager::Awake() {
  // A later hub removes its own object and returns before subscribing or setting isInstance_, so
  // its OnDestroy leaves the first hub's registrations alone.
  if (g_instance.load()) {
    world().Destroy(&gameObject());
    return;
  }
  started_ = false;
  isInstance_ = true;
  g_instance = this;
  world().DontDestroyOnLoad(&gameObject());
  BackendClient::LoginSuccessfulEvent().Subscribe(this, "OnLoginSuccessfulEvent", [this] { OnLoginSuccessfulEvent(); });
  std::array<std::function<void()>, 4> services;
  {
    auto& registered = DeviceServices();
    std::lock_guard lock(registered.mutex);
    // Copied under the lock and called outside it: an initializer that registers another one would
    // otherwise lock the same mutex twice.
    services = registered.initialize;
  }
  for (auto& initialize : services) {
    if (initialize) initialize();
  }
}

// Replaces an earlier function for the same service. Registration must come before Awake, which
// reads the slots once; a value outside the four slots makes at() throw.
void PlixGameManager::DeviceServiceInitializer(DeviceService service, std::function<void()> initialize) {
  auto& registered = DeviceServices();
  std::lock_guard lock(registered.mutex);
  registered.initialize.at(static_cast<std::size_t>(service)) = std::move(initialize);
}

void PlixGameManager::Start() {
  // Subscribed before any module starts, so a response that arrives during start-up is not missed.
  DereRazuredu::IDFAResponseReceived().Subscribe(
      this, "OnIDFAResponseReceived",
      [this](const std::optional<std::string>& id, bool trackingEnabled, const std::optional<std::string>& error) {
        OnIDFAResponseReceived(id, trackingEnabled, error);
      });

  // This order is also the order of appModules, and so of the later Update, pause and quit calls.
  InitializeModule(mlManager, mlSettings);
  InitializeModule(gameEventManager, gameEventSettings);
  InitializeModule(dataManager, dataSettings);
  InitializeModule(gameModManager, gameModSettings);
  InitializeModule(abTestingManager, abTestingSettings);
  InitializeModule(gameStateManager, gameStateSettings);
  InitializeModule(adManager, adSettings);
  InitializeModule(analyticsManager, analyticsSettings);
  InitializeModule(attributionManager, attributionSettings);
  InitializeModule(uiManager, uiSettings);
  InitializeModule(gameEconomicsManager, gameEconomicsSettings);
  InitializeModule(consentManager, consentSettings);

  // Without a root step started_ stays false, so the modules are initialized but get no frame,
  // pause or quit calls.
  if (!_rootInitStep) {
    engine::Log::Error("[INITIALIZER] PlixGameManager has no root start-up step; the SDK cannot start.");
    return;
  }
  // Subscribed before Run, because a step that completes inside Run would raise its event before a
  // later subscriber could hear it.
  _rootInitStep->Initialized().Subscribe(this, "OnRootInitialized", [this] { OnRootInitialized(); });
  _rootInitStep->Run();
}

// A missing manager gets no entry, so the loops over appModules need no null test. Missing
// settings are passed on, and the manager has to cope with them.
template <class Manager, class Settings>
void PlixGameManager::InitializeModule(const std::shared_ptr<Manager>& manager,
                                       const std::shared_ptr<Settings>& settings) {
  if (!manager) return;
  appModules.emplace_back(manager, settings);
  manager->Initialize(settings);
}

void PlixGameManager::OnRootInitialized() {
  // Ignores a repeated completion, including one raised from inside a started callback.
  if (started_ || raisingStartedEvent_) return;
  {
    // The callbacks still read `Started` as false; the SDK has started after them even when one throws.
    struct Starting {
      PlixGameManager& hub;
      ~Starting() {
        hub.raisingStartedEvent_ = false;
        hub.started_ = true;
      }
    } starting{*this};
    raisingStartedEvent_ = true;
    if (onPlixSDKStartedEvent_.HasSubscribers()) onPlixSDKStartedEvent_.Invoke();
  }
  // The event does not come again: a callback subscribed from inside one of the callbacks is called
  // now, once, as any callback subscribed after the start is.
  for (std::size_t i = 0; i < subscribedWhileStarting_.size(); ++i) {
    // Run from a copy, because the callback may unsubscribe itself and so erase the element it was
    // called from.
    auto callback = subscribedWhileStarting_[i];
    callback();
  }
  subscribedWhileStarting_.clear();
}

void PlixGameManager::SubscribeToPlixSDKStartedEvent(OnPlixSDKStartedDelegate callback) {
  // After the start the callback runs at once, inside this call, and is not stored.
  if (started_) {
    callback();
    return;
  }
  if (raisingStartedEvent_) {
    if (callback) subscribedWhileStarting_.push_back(std::move(callback));
    return;
  }
  Add(onPlixSDKStartedEvent_, callback);
}

void PlixGameManager::UnSubscribeToPlixSDKStartedEvent(OnPlixSDKStartedDelegate callback) {
  // The most recent equal subscription goes, whether it waits for the event or for the event's end.
  for (auto it = subscribedWhileStarting_.rbegin(); it != subscribedWhileStarting_.rend(); ++it) {
    if (*it == callback) {
      // A reverse iterator's base is one element past the one it refers to, so it is advanced
      // first to erase the right one.
      subscribedWhileStarting_.erase(std::next(it).base());
      return;
    }
  }
  Remove(onPlixSDKStartedEvent_, callback);
}

void PlixGameManager::Update() {
  // Refreshed before the started test, so InternetReachable is also current while the SDK is
  // starting.
  g_internetReachable = engine::Application::internetReachability();
  if (!started_) return;
  auto deltaTime = engine::Time::deltaTime();
  for (auto& [module, settings] : appModules) module->Update(deltaTime);
}

void PlixGameManager::OnApplicationPause(bool pause) {
  // A pause that comes before the start is not stored or passed on later.
  if (!started_) return;
  for (auto& [module, settings] : appModules) module->OnApplicationPause(pause);
}

void PlixGameManager::OnApplicationQuit() {
  if (!started_) return;
  for (auto& [module, settings] : appModules) module->OnApplicationQuit();
}

void PlixGameManager::OnDestroy() {
  if (!isInstance_) return;
  // compare_exchange_strong overwrites its expected value on failure, so it needs a local copy.
  // The global is cleared only if it still points to this hub.
  PlixGameManager* self = this;
  g_instance.compare_exchange_strong(self, nullptr);
  // The handlers capture this, so one left behind would call into a destroyed hub.
  BackendClient::LoginSuccessfulEvent().UnsubscribeAll(this);
  DereRazuredu::IDFAResponseReceived().UnsubscribeAll(this);
  if (_rootInitStep) _rootInitStep->Initialized().UnsubscribeAll(this);
}

engine::Coroutine PlixGameManager::DoAfter(std::function<bool()> condition, std::function<void()> callback) {
  return StartCoroutine(platform::WaitThen(std::move(condition), std::move(callback)));
}

void PlixGameManager::RunFromMainThread(std::function<void()> method) {
  std::shared_ptr<platform::MainThreadQueue> runner;
  {
    std::lock_guard lock(runnerMutex_);
    // Takes a share of the queue under the lock, so the queue lives on through Add even if Runner
    // replaces it meanwhile.
    runner = runner_;
  }
  if (!runner) {
    engine::Log::Error("PlixGameManager has no main-thread runner; a queued action is dropped.");
    return;
  }
  runner->Add(std::move(method), 0, false);
}

void PlixGameManager::OnIDFAResponseReceived(const std::optional<std::string>& advertisementId, bool trackingEnabled,
                                             const std::optional<std::string>& errorMsg) {
  bool missing = !advertisementId;
  bool empty = advertisementId && advertisementId->empty();
  bool characterCondition = advertisementId && HasCharacterOtherThanZeroAndDash(*advertisementId);
  _idfaReceived = !missing && !empty && characterCondition;
  // Only the outcomes of the tests are logged, not the identifier itself.
  engine::Log::Info(fmt::format("[IDFA] null:{}:empty_string:{}:character_condition:{}", ToString(missing),
                                ToString(empty), ToString(characterCondition)));
  engine::Log::Info(fmt::format("[IDFA] idfa received:{}", ToString(_idfaReceived)));

  // Listeners get the values by position: identifier, tracking flag as text, error. The first and
  // last may be none.
  EventData data = TextArray{advertisementId, std::string(ToString(trackingEnabled)), errorMsg};
  // The event waits until analytics can track it, and stays unsent while there is no analytics
  // manager. The data is captured by value because this call has returned by then.
  DoAfter([this] { return analyticsManager && analyticsManager->IsReadyToTrack(); },
          [this, data] {
            engine::Log::Info("[IDFA] Dispatching IDFA response event:");
            if (gameEventManager) gameEventManager->DispatchGameEvent(GameEventType::IDFAResponse, data);
          });
}

void PlixGameManager::OnLoginSuccessfulEvent() {
  auto response = BackendClient::LoginResponse();
  engine::Log::Info("[[AdminPanel]]" + std::string(ToString(response && response->debugPanel)));
  // The coroutine is started from the main thread. The queued action holds a Ref, since the hub
  // may be destroyed before it runs; it then does nothing.
  DereRazuredu::RunFromMainThread([self = engine::Ref<PlixGameManager>(this)] {
    if (self.IsAlive() && self->isActiveAndEnabled()) self->StartCoroutine(self->CreateDebugPanel());
  });
}

engine::Routine PlixGameManager::CreateDebugPanel() {
  co_await engine::WaitUntil{[this] { return abTestingManager && abTestingManager->IsInitCompleted(); }};
  // Read again after the wait, as another login may have replaced the response meanwhile.
  auto response = BackendClient::LoginResponse();
  if (response && response->debugPanel) {
    InstantiateDebugPanel();
  } else {
    engine::Log::Info("[AdminPanel] Debug Mode false");
  }
}

void PlixGameManager::InstantiateDebugPanel() {
  // One panel for the whole process, however many logins follow.
  if (debugPanelCreated_) return;
  // A failed instantiation leaves debugPanelCreated_ unset, so the next login tries again.
  if (!engine::Resources::Instantiate(AdminPanelTemplate)) return;
  debugPanelCreated_ = true;
  engine::Log::Info("[AdminPanel] Initialized");
}

void PlixGameManager::RequestData(const std::string& email, const std::string& phoneNumber, const std::string&) {
  BackendClient::RequestDataDownload(email, phoneNumber);
}

void PlixGameManager::DeleteData(const std::string& email, const std::string&) {
  BackendClient::RequestDataRemoval(email, "");
}

void PlixGameManager::PlixATTCallback(const std::string& status) {
  // The status is not kept, so a subscriber that comes later does not learn of it.
  if (attCallbackReceived_.HasSubscribers()) attCallbackReceived_.Invoke(status);
}

void PlixGameManager::RegisterTemplate() {
  engine::Resources::RegisterTemplate(std::string(TemplatePath), [](engine::World& world, engine::GameObject* parent) {
    auto* object = world.CreateGameObject("Plix", parent);
    // The runner is added first, so that its queue can be handed to the hub.
    auto* runner = object->AddComponent<platform::PlixMainThreadRunner>();
    auto* hub = object->AddComponent<PlixGameManager>();
    hub->Runner(runner);
    auto data = engine::Resources::Load<PlixGameManagerData>(PlixGameManagerData::AssetPath);
    // Without this asset the object is still returned, but its hub gets no root step, and Start
    // then stops with an error line.
    if (!data) {
      engine::Log::Error("PlixGameManager: " + data.error());
      return object;
    }
    auto config = engine::Resources::Load<core::PlixGlobalConfig>((*data)->plixGlobalConfig);
    if (config) {
      hub->PlixGlobalConfig(*config);
    } else {
      engine::Log::Error("PlixGameManager: " + config.error() + "; every global switch is off.");
    }
    // Set even if the config failed to load, since start-up depends on the step and not on the
    // config.
    hub->RootInitStep(SDKInitializationStepGraph::Find((*data)->rootInitStep));
    return object;
  });
}

}  // namespace plix::core
