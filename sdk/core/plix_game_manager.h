#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/container.h"
#include "engine/event.h"
#include "engine/world.h"
#include "sdk/core/delegate.h"
#include "sdk/core/module_interfaces.h"
#include "sdk/core/plix_global_config.h"
#include "sdk/core/sdk_initialization_step.h"
#include "sdk/platform/plix_main_thread_runner.h"

namespace plix::core {

// The designer data of the hub's scene object.
struct PlixGameManagerData {
  static constexpr std::string_view AssetPath = "Plix/PlixGameManager";

  std::string plixGlobalConfig{PlixGlobalConfig::AssetPath};
  std::string rootInitStep = "RootInitializationStep";

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("plixGlobalConfig", &PlixGameManagerData::plixGlobalConfig),
                           Field("rootInitStep", &PlixGameManagerData::rootInitStep));
  }
};

// The device-side service objects the hub creates when it wakes, in this order.
enum class DeviceService { Notification, GameEconomics, Vibration, AutoQuality };

// The one object through which the game and every module reach the SDK. It holds the module managers
// and their settings (from the container), initialises the modules in a fixed order on its first
// frame, runs the root start-up step, raises the SDK-started event once that step reports, and from
// then on passes every frame, pause and quit on to the modules. The first hub is kept across scenes;
// a later one removes itself and does nothing more.
class PlixGameManager : public engine::Component, public engine::IInjectable {
 public:
  static constexpr std::string_view TemplatePath = "Plix";
  static constexpr std::string_view AdminPanelTemplate = "AdminPanelCanvas";

  using OnPlixSDKStartedDelegate = Delegate<void()>;

  static PlixGameManager* Instance();
  // Whether the reachability the hub read last is anything but not reachable. Safe from any thread.
  static bool InternetReachable();

  std::shared_ptr<IABTestingManager> ABTestingManager() const { return abTestingManager; }
  std::shared_ptr<IGameStateManager> GameStateManager() const { return gameStateManager; }
  std::shared_ptr<IDataManager> DataManager() const { return dataManager; }
  std::shared_ptr<IAdManager> AdManager() const { return adManager; }
  std::shared_ptr<IAnalyticsManager> AnalyticsManager() const { return analyticsManager; }
  std::shared_ptr<IAttributionManager> AttributionManager() const { return attributionManager; }
  std::shared_ptr<IUIManager> UIManager() const { return uiManager; }
  std::shared_ptr<IGameEventManager> GameEventManager() const { return gameEventManager; }
  std::shared_ptr<IGameModManager> GameModManager() const { return gameModManager; }
  std::shared_ptr<IGameEconomicsManager> GameEconomicsManager() const { return gameEconomicsManager; }
  std::shared_ptr<IMachineLearningManager> MLManager() const { return mlManager; }
  std::shared_ptr<IConsentManager> ConsentManager() const { return consentManager; }

  const std::shared_ptr<const core::PlixGlobalConfig>& PlixGlobalConfig() const { return plixGlobalConfig; }
  void PlixGlobalConfig(std::shared_ptr<const core::PlixGlobalConfig> config);
  bool Started() const { return started_; }
  void Started(bool started) { started_ = started; }
  bool IdfaReceived() const { return _idfaReceived; }

  // Called at once, and not kept, when the SDK has already started; subscribed from inside an SDK-started
  // callback, called once right after the last of them.
  void SubscribeToPlixSDKStartedEvent(OnPlixSDKStartedDelegate callback);
  void UnSubscribeToPlixSDKStartedEvent(OnPlixSDKStartedDelegate callback);
  engine::Event<>& OnPlixSDKStartedEvent() { return onPlixSDKStartedEvent_; }

  // Waits, frame by frame and without a time-out, until `condition` holds, then calls `callback`.
  engine::Coroutine DoAfter(std::function<bool()> condition, std::function<void()> callback);
  // Queues `method` on the main-thread runner; safe from any thread.
  void RunFromMainThread(std::function<void()> method);

  // Personal-data requests, handed to the backend client.
  void RequestData(const std::string& email, const std::string& phoneNumber, const std::string& identifier);
  void DeleteData(const std::string& email, const std::string& identifier);

  // The operating system's tracking-permission answer, delivered by a native plug-in.
  void PlixATTCallback(const std::string& status);
  engine::Event<const std::string&>& ATTCallbackReceived() { return attCallbackReceived_; }

  // Designer data, set before the hub wakes.
  void Runner(platform::PlixMainThreadRunner* runner);
  void RootInitStep(std::shared_ptr<SDKInitializationStep> step) { _rootInitStep = std::move(step); }
  const std::shared_ptr<SDKInitializationStep>& RootInitStep() const { return _rootInitStep; }

  void Inject(engine::Container& container) override;

  // Registers the template that builds the hub's scene object "Plix" (runner and hub) from its asset.
  static void RegisterTemplate();

  // The library that brings a device service hands over the call that creates it; the first hub runs
  // the ones it has when it wakes, in the order of `DeviceService`. An empty call takes a service away.
  static void DeviceServiceInitializer(DeviceService service, std::function<void()> initialize);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  template <class Manager, class Settings>
  void InitializeModule(const std::shared_ptr<Manager>& manager, const std::shared_ptr<Settings>& settings);
  void OnRootInitialized();
  void OnIDFAResponseReceived(const std::optional<std::string>& advertisementId, bool trackingEnabled,
                              const std::optional<std::string>& errorMsg);
  void OnLoginSuccessfulEvent();
  engine::Routine CreateDebugPanel();
  void InstantiateDebugPanel();

  std::shared_ptr<const core::PlixGlobalConfig> plixGlobalConfig = std::make_shared<core::PlixGlobalConfig>();
  std::mutex runnerMutex_;
  std::shared_ptr<platform::MainThreadQueue> runner_;
  std::shared_ptr<SDKInitializationStep> _rootInitStep;
  std::vector<std::pair<std::shared_ptr<IModule>, std::shared_ptr<void>>> appModules;
  bool _idfaReceived = false;
  bool started_ = false;
  bool raisingStartedEvent_ = false;
  std::vector<OnPlixSDKStartedDelegate> subscribedWhileStarting_;
  bool debugPanelCreated_ = false;
  bool isInstance_ = false;
  engine::Event<> onPlixSDKStartedEvent_;
  engine::Event<const std::string&> attCallbackReceived_;

  std::shared_ptr<IABTestingSettings> abTestingSettings;
  std::shared_ptr<IABTestingManager> abTestingManager;
  std::shared_ptr<IGameStateSettings> gameStateSettings;
  std::shared_ptr<IGameStateManager> gameStateManager;
  std::shared_ptr<IDataSettings> dataSettings;
  std::shared_ptr<IDataManager> dataManager;
  std::shared_ptr<IAdSettings> adSettings;
  std::shared_ptr<IAdManager> adManager;
  std::shared_ptr<IAnalyticsSettings> analyticsSettings;
  std::shared_ptr<IAnalyticsManager> analyticsManager;
  std::shared_ptr<IAttributionSettings> attributionSettings;
  std::shared_ptr<IAttributionManager> attributionManager;
  std::shared_ptr<IUISettings> uiSettings;
  std::shared_ptr<IUIManager> uiManager;
  std::shared_ptr<IGameEventSettings> gameEventSettings;
  std::shared_ptr<IGameEventManager> gameEventManager;
  std::shared_ptr<IGameModSettings> gameModSettings;
  std::shared_ptr<IGameModManager> gameModManager;
  std::shared_ptr<IGameEconomicsSettings> gameEconomicsSettings;
  std::shared_ptr<IGameEconomicsManager> gameEconomicsManager;
  std::shared_ptr<IMachineLearningSettings> mlSettings;
  std::shared_ptr<IMachineLearningManager> mlManager;
  std::shared_ptr<IConsentSettings> consentSettings;
  std::shared_ptr<IConsentManager> consentManager;
};

}  // namespace plix::core
