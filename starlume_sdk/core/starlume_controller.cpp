/*
 * Builds the SDK's root object and runs its life from the first platform login to its removal.
 * Initialize instantiates the template, Start waits for the login, and the login event runs Init,
 * which wires up the wallet flow, the panel requests, the controllers and the scene objects.
 * Wallet state, flags and events sit in one process-wide State that the static accessors reach
 * without an instance, while the flow and the controller lists belong to the component. Wallet
 * connections and disconnections set their flag at once but are announced through the dispatcher.
 * Destruction ends in Dispose, which undoes the subscriptions Init made.
 */
#include "starlume_sdk/core/starlume_controller.h"

#include <atomic>
#include <cctype>
#include <typeindex>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/process_instance.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "starlume_sdk/core/extensions.h"
#include "starlume_sdk/core/init_state.h"
#include "starlume_sdk/core/keep_across_scenes.h"
#include "starlume_sdk/core/main_thread_dispatcher.h"
#include "starlume_sdk/core/panel_requests.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/starlume_firebase_controller.h"
#include "starlume_sdk/core/starlume_plix_bridge_controller.h"
#include "starlume_sdk/core/starlume_remote_controller.h"

namespace starlume::core {
namespace {

constexpr const char* kSelfQaTag = "StarlumeSelfQA";

// Outlives the controller object, so subscribers may register before Initialize and stay
// registered after the object is destroyed. Only the three connection flags are atomic; the wallet
// data has no lock and belongs to the main thread.
struct State {
  engine::Ref<engine::GameObject> _instance;
  InitState init;
  core::WalletData walletData;
  std::atomic<bool> isConnected{false};
  std::atomic<bool> isSocketConnected{false};
  std::atomic<bool> anySupportedWalletInstalled{false};

  engine::Event<> walletPrepared;
  engine::Event<ErrorReason> error;
  engine::Event<> socketDisconnected;
  engine::Event<const std::string&, int> walletConnectedToNotPolygon;
  engine::Event<const std::string&> walletConnectedToPolygon;
  engine::Event<const std::string&> walletDisconnected;
  engine::Event<const NftData&> nftSelected;
  engine::Event<const std::string&> walletDataPropertyChanged;
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

// Accepts "0x" plus 40 hexadecimal digits in either case, 42 characters in all; an "0X" prefix is
// refused. Only the form is checked, not a checksum.
bool IsWalletAddress(std::string_view address) {
  if (address.size() != 42 || !address.starts_with("0x")) return false;
  for (char c : address.substr(2)) {
    // The cast matters: isxdigit is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// A function-local static is built on first use, so the maker can be set during static
// initialization elsewhere. StarlumeController::Reset leaves it in place.
WalletFlowMaker& FlowMaker() {
  static WalletFlowMaker maker;
  return maker;
}

StarlumeController::PanelBuilder& PanelMaker() {
  static StarlumeController::PanelBuilder maker;
  return maker;
}

// The panel's controller as one of the controllers, while its component lives.
class PanelController : public IController {
 public:
  explicit PanelController(engine::Ref<engine::Component> component) : component_(std::move(component)) {}
  bool IsInitialized() const override { return Target() && Target()->IsInitialized(); }
  void Init() override {
    if (auto* target = Target()) target->Init();
  }
  void Dispose() override {
    if (auto* target = Target()) target->Dispose();
  }

 private:
  // Looked up anew on each call, because the component may be destroyed while this wrapper is
  // still in the controller list. A dead component, or one that is not an IController, gives null;
  // Init and Dispose then do nothing and IsInitialized is false.
  IController* Target() const { return dynamic_cast<IController*>(component_.Get()); }
  engine::Ref<engine::Component> component_;
};

}  // namespace

void SetWalletFlowMaker(WalletFlowMaker maker) { FlowMaker() = std::move(maker); }

// Null when no maker is set; the controller then runs without a wallet flow, which is why each use
// of wallet_ is guarded.
std::unique_ptr<IWalletFlow> MakeWalletFlow(StarlumeController& controller) {
  return FlowMaker() ? FlowMaker()(controller) : nullptr;
}

void RegisterCoreSdkClasses() {
  RegisterSdkClass<StarlumePlixBridgeController>(SdkClass::StarlumePlixBridgeController);
  RegisterSdkClass<StarlumeFirebaseController>(SdkClass::StarlumeFirebaseController);
  RegisterSdkClass<StarlumeRemoteController>(SdkClass::StarlumeRemoteController);
}

void StarlumeController::Initialize() {
  auto state = StateInstance::Get();
  if (state->_instance.IsAlive()) return;
  // Registered before the object exists, since Init later creates the controllers from these
  // registrations.
  RegisterCoreSdkClasses();
  // A template registered earlier under this path is kept.
  if (!engine::Resources::HasTemplate(TemplatePath)) RegisterTemplate();
  auto* object = engine::Resources::Instantiate(TemplatePath);
  // The stored reference stays empty here, so a later call can try again.
  if (!object) return;
  state->_instance = object;
  engine::World::Get().DontDestroyOnLoad(object);
}

StarlumeController* StarlumeController::Instance() {
  auto state = StateInstance::Get();
  if (!state->_instance.IsAlive()) return nullptr;
  return state->_instance.Get()->GetComponent<StarlumeController>();
}

// The builder runs on each instantiation, not at registration, so a panel set by UsePanel in
// between is still picked up. If the designer data fails to load, the controller keeps its
// defaults, with the debug keys off.
void StarlumeController::RegisterTemplate() {
  engine::Resources::RegisterTemplate(std::string(TemplatePath), [](engine::World& world, engine::GameObject* parent) {
    auto* object = world.CreateGameObject("StarlumeController", parent);
    object->AddComponent<KeepAcrossScenes>();
    object->AddComponent<MainThreadDispatcher>();
    auto* controller = object->AddComponent<StarlumeController>();
    auto data = engine::Resources::Load<StarlumeControllerData>(StarlumeControllerData::AssetPath);
    if (data) {
      controller->Data(**data);
    } else {
      engine::Log::Error("[StarlumeSDK] The controller's designer data cannot be loaded: " + data.error());
    }
    if (auto& panel = PanelMaker()) {
      // A cross-cast from the view interface to the component behind it; if that yields null, Init
      // adds no panel controller.
      if (auto* view = panel(world, *object)) controller->viewController_ = dynamic_cast<engine::Component*>(view);
    }
    return object;
  });
}

void StarlumeController::UsePanel(PanelBuilder builder) { PanelMaker() = std::move(builder); }

engine::Event<>& StarlumeController::Initialized() { return StateInstance::Get()->init.Initialized(); }
engine::Event<>& StarlumeController::WalletPrepared() { return StateInstance::Get()->walletPrepared; }
engine::Event<ErrorReason>& StarlumeController::Error() { return StateInstance::Get()->error; }
engine::Event<>& StarlumeController::SocketDisconnected() { return StateInstance::Get()->socketDisconnected; }
engine::Event<const std::string&, int>& StarlumeController::WalletConnectedToNotPolygon() {
  return StateInstance::Get()->walletConnectedToNotPolygon;
}
engine::Event<const std::string&>& StarlumeController::WalletConnectedToPolygon() {
  return StateInstance::Get()->walletConnectedToPolygon;
}
engine::Event<const std::string&>& StarlumeController::WalletDisconnected() {
  return StateInstance::Get()->walletDisconnected;
}
engine::Event<const NftData&>& StarlumeController::NftSelected() { return StateInstance::Get()->nftSelected; }
engine::Event<const std::string&>& StarlumeController::WalletDataPropertyChanged() {
  return StateInstance::Get()->walletDataPropertyChanged;
}

core::WalletData& StarlumeController::WalletData() { return StateInstance::Get()->walletData; }
bool StarlumeController::IsConnected() { return StateInstance::Get()->isConnected.load(); }
bool StarlumeController::IsSocketConnected() { return StateInstance::Get()->isSocketConnected.load(); }
bool StarlumeController::AnySupportedWalletInstalled() {
  return StateInstance::Get()->anySupportedWalletInstalled.load();
}
// Looks at the stored chain id alone and does not ask whether a wallet is connected.
bool StarlumeController::IsConnectedToPolygon() { return WalletData().ConnectedChainId == POLYGON_CHAIN_ID; }

void StarlumeController::SubscribeToInit(std::function<void()> action) {
  StateInstance::Get()->init.SubscribeToInit(std::move(action));
}

bool StarlumeController::IsInitialized() const { return StateInstance::Get()->init.IsInitialized(); }

void StarlumeController::Start() {
  SLLogger::Log("Waiting to login");
  // Every later login runs `Init` again, which then only says so.
  SLPlatformController::WavroPlatformLoggedIn().Subscribe(this, "Init", [this] { Init(); });
}

// The order matters. The remote switch is subscribed before the controllers start, so values
// activated during their start are noticed, and the scene objects exist by then, so they can be
// told to quit. Saved wallet data is handled after the flow has subscribed and before any
// controller's Init.
void StarlumeController::Init() {
  auto state = StateInstance::Get();
  if (state->init.IsInitialized()) {
    SLLogger::Log("Starlume Already Initialized, Not Initializing Again");
    return;
  }
  SLLogger::Log("Logged in, now initializing the STARLUME");
  ClearSelectedNftData();
  // A flow left from an earlier run is reused, as Dispose keeps it and only OnDestroy releases it.
  if (!wallet_) wallet_ = MakeWalletFlow(*this);
  if (wallet_) wallet_->HandleWalletConnectInit();
  StarlumeRemoteController::RemoteValuesActivated().Subscribe(this, "OnRemoteValuesActivated",
                                                              [this] { OnRemoteValuesActivated(); });
  if (wallet_) wallet_->Subscribe();
  PanelRequests::ConnectClicked().Subscribe(this, "OpenDeepLink", [this] { OpenDeepLink(); });
  PanelRequests::DisconnectClicked().Subscribe(this, "DisconnectWallet", [this] { DisconnectWallet(); });
  // The selection is stored first, so handlers of the event and readers of WalletData see the same
  // NFT.
  PanelRequests::NftSelected().Subscribe(this, "OnNftSelected", [](const NftData& nft) {
    SetSelectedNftData(nft);
    StateInstance::Get()->nftSelected.Invoke(WalletData().SelectedNftData);
  });
  _controllers = Extensions::CreateInstancesOfType<IController>({typeid(StarlumeController)});
  if (viewController_.IsAlive()) _controllers.push_back(std::make_shared<PanelController>(viewController_));
  _sceneObjects = Extensions::CreateInstancesOfType<ISceneObject>();
  if (wallet_) wallet_->HandleSavedWalletData();
  for (auto& controller : _controllers) controller->Init();
  // Set before the event is raised, so that a handler asking IsInitialized gets true.
  state->init.IsInitialized(true);
  state->init.Initialized().Invoke();
  // When the remote switch turned the SDK off during the start, it says nothing more.
  if (!switchedOff_) SLLogger::Log(kSelfQaTag, "Starlume SDK Initialized");
}

// Does nothing unless Init completed, so a second call is harmless. The login subscription stays,
// so a later login would run Init again; OnDestroy removes it first for that reason. The platform
// client is closed after the controllers have been disposed.
void StarlumeController::Dispose() {
  auto state = StateInstance::Get();
  if (!state->init.IsInitialized()) return;
  StarlumeRemoteController::RemoteValuesActivated().UnsubscribeAll(this);
  if (wallet_) wallet_->Unsubscribe();
  PanelRequests::ConnectClicked().UnsubscribeAll(this);
  PanelRequests::DisconnectClicked().UnsubscribeAll(this);
  PanelRequests::NftSelected().UnsubscribeAll(this);
  for (auto& controller : _controllers) controller->Dispose();
  SLPlatformController::Dispose();
  state->init.IsInitialized(false);
}

// IsConnected turns true in this call, before the event goes out. The callback reads the address
// and chain id when it runs, so both must be set before calling this and a change made in between
// shows up in the event.
void StarlumeController::Connected(bool isConnectedToPolygon) {
  StateInstance::Get()->isConnected.store(true);
  MainThreadDispatcher::AddMainThreadCallback(
      [isConnectedToPolygon] {
        auto state = StateInstance::Get();
        if (isConnectedToPolygon) {
          state->walletConnectedToPolygon.Invoke(state->walletData.WalletAddress);
        } else {
          state->walletConnectedToNotPolygon.Invoke(state->walletData.WalletAddress,
                                                    state->walletData.ConnectedChainId);
        }
      },
      0, false);
}

// The selection's change notices fire inside this call, while the disconnect event waits for the
// dispatcher. The wallet address is not cleared here, so handlers can still learn which wallet
// went.
void StarlumeController::Disconnected() {
  StateInstance::Get()->isConnected.store(false);
  ClearSelectedNftData();
  MainThreadDispatcher::AddMainThreadCallback(
      [] {
        auto state = StateInstance::Get();
        state->walletDisconnected.Invoke(state->walletData.WalletAddress);
      },
      0, false);
}

void StarlumeController::ClearSelectedNftData() { SetSelectedNftData(NftData{}); }

// Both notices follow the assignment, so a handler reads the new values whichever name it
// receives. Clearing takes the same path with an empty NftData and raises them too.
void StarlumeController::SetSelectedNftData(NftData nftData) {
  auto state = StateInstance::Get();
  state->walletData.SelectedNftData = std::move(nftData);
  state->walletDataPropertyChanged.Invoke("NftId");
  state->walletDataPropertyChanged.Invoke("OwnerAddress");
}

void StarlumeController::SetConnectedWalletAddress(std::string walletAddress) {
  WalletData().WalletAddress = std::move(walletAddress);
}

void StarlumeController::SetConnectedChainId(int chainId) { WalletData().ConnectedChainId = chainId; }

void StarlumeController::OpenDeepLink() {
  if (wallet_) wallet_->OpenDeepLink();
}

void StarlumeController::DisconnectWallet() {
  if (wallet_) wallet_->DisconnectWallet();
}

void StarlumeController::ResetWalletConnection() {
  if (wallet_) wallet_->ResetWalletConnection();
}

void StarlumeController::SetIsConnected(bool connected) { StateInstance::Get()->isConnected.store(connected); }
void StarlumeController::SetIsSocketConnected(bool connected) {
  StateInstance::Get()->isSocketConnected.store(connected);
}
void StarlumeController::SetAnySupportedWalletInstalled(bool installed) {
  StateInstance::Get()->anySupportedWalletInstalled.store(installed);
}
void StarlumeController::RaiseWalletPrepared() { StateInstance::Get()->walletPrepared.Invoke(); }
void StarlumeController::RaiseSocketDisconnected() { StateInstance::Get()->socketDisconnected.Invoke(); }
void StarlumeController::RaiseError(ErrorReason reason) { StateInstance::Get()->error.Invoke(reason); }

void StarlumeController::Update() {
  if (!data_.DebugKeys) return;
  if (engine::Input::GetKeyDown(engine::KeyCode::C)) ConnectDebugWallet();
  if (engine::Input::GetKeyDown(engine::KeyCode::D)) Disconnected();
}

// Refused before initialization and for a malformed address, leaving the wallet state untouched.
// Otherwise it skips the wallet flow and announces the address as connected to Polygon.
void StarlumeController::ConnectDebugWallet() {
  if (!StateInstance::Get()->init.IsInitialized()) {
    SLLogger::Log("Please wait until initialization completes. Try again in couple of seconds.");
    return;
  }
  if (!IsWalletAddress(data_.DebugWalletAddress)) {
    SLLogger::LogWarning("DebugWalletAddress is not a 0x-prefixed, 42-character hexadecimal address");
    return;
  }
  WalletData().WalletAddress = data_.DebugWalletAddress;
  Connected(true);
}

// Ignored until Init has finished. On resume the wallet flow goes first, so it has handled the
// return before the scene objects hear of it.
void StarlumeController::OnApplicationPause(bool pauseStatus) {
  if (!StateInstance::Get()->init.IsInitialized()) return;
  SLLogger::Log(pauseStatus ? "Application Paused" : "Application Continued");
  if (!pauseStatus && wallet_) wallet_->OnResume();
  for (auto& sceneObject : _sceneObjects) sceneObject->OnApplicationPause(pauseStatus);
}

void StarlumeController::OnApplicationQuit() {
  if (!StateInstance::Get()->init.IsInitialized()) return;
  SLLogger::Log("Application Quit");
  for (auto& sceneObject : _sceneObjects) sceneObject->OnApplicationQuit();
}

// Scene objects get their quit notice here because the application itself goes on running.
// Destroying the object leads to OnDestroy and so to Dispose; since it goes only at the end of the
// frame, an Init in progress can finish, and switchedOff_ silences its closing log line.
void StarlumeController::OnRemoteValuesActivated() {
  if (StarlumeRemoteController::IsStarlumeActive()) return;
  switchedOff_ = true;
  for (auto& sceneObject : _sceneObjects) sceneObject->OnApplicationQuit();
  world().Destroy(&gameObject());
}

// Unsubscribing stands outside Dispose, which returns early when no login ever came; the login
// event would otherwise keep a callback to a destroyed object. The flow is released last because
// Dispose still calls it.
void StarlumeController::OnDestroy() {
  SLPlatformController::WavroPlatformLoggedIn().UnsubscribeAll(this);
  Dispose();
  wallet_.reset();
}

// References to events or wallet data obtained earlier belong to the former state and must be
// fetched again.
void StarlumeController::Reset() {
  StateInstance::Reset();
  PanelRequests::Reset();
}

}  // namespace starlume::core
