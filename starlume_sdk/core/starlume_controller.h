#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/enum_names.h"
#include "engine/event.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/world.h"
#include "starlume_sdk/core/i_controller.h"
#include "starlume_sdk/core/i_scene_object.h"
#include "starlume_sdk/core/wallet_data.h"
#include "starlume_sdk/core/wallet_flow.h"

namespace starlume::core {

enum class ErrorReason { None = 0, NoWallet = 1, Other = 2 };

// The designer data of the controller's template.
struct StarlumeControllerData {
  static constexpr std::string_view AssetPath = "Starlume/StarlumeController";

  // Whether the debug keys act: C connects the debug wallet, D disconnects. Off in a shipped game.
  bool DebugKeys = false;
  // A "0x"-prefixed, 42-character hexadecimal address.
  std::string DebugWalletAddress;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("DebugKeys", &StarlumeControllerData::DebugKeys),
                           Field("DebugWalletAddress", &StarlumeControllerData::DebugWalletAddress));
  }
};

// The heart of the web3 SDK: one object made at load time and kept across scenes. After the first
// successful platform login it makes the SDK's controllers and starts them in the SDK's order, holds the
// wallet state, passes the application's pause and quit notices on, and removes the SDK when the remote
// switch is off. Its events are raised on the main thread.
class StarlumeController : public engine::Component, public IOrbexController {
 public:
  static constexpr std::string_view TemplatePath = "Starlume/StarlumeController";
  static constexpr int POLYGON_CHAIN_ID = 137;

  // The load-time entry point before the first scene: makes the controller's object from its template,
  // unless it exists.
  static void Initialize();
  // The controller made by `Initialize`, while it lives.
  static StarlumeController* Instance();
  // Registers the template "Starlume/StarlumeController": the controller with its dispatcher, kept across
  // scenes, and its designer data.
  static void RegisterTemplate();
  // What the template adds under the controller's object: the SDK's panel, whose controller joins the
  // controllers last. The UI library brings it; without it the SDK has no panel.
  using PanelBuilder = std::function<IViewController*(engine::World& world, engine::GameObject& root)>;
  static void UsePanel(PanelBuilder builder);

  static engine::Event<>& Initialized();
  static engine::Event<>& WalletPrepared();
  static engine::Event<ErrorReason>& Error();
  static engine::Event<>& SocketDisconnected();
  static engine::Event<const std::string&, int>& WalletConnectedToNotPolygon();
  static engine::Event<const std::string&>& WalletConnectedToPolygon();
  static engine::Event<const std::string&>& WalletDisconnected();
  static engine::Event<const NftData&>& NftSelected();
  // `WalletData`'s change notice, with the changed property's name ("NftId", "OwnerAddress").
  static engine::Event<const std::string&>& WalletDataPropertyChanged();

  // The process's wallet state. Main thread.
  static core::WalletData& WalletData();
  static bool IsConnected();
  static bool IsSocketConnected();
  static bool AnySupportedWalletInstalled();
  static bool IsConnectedToPolygon();
  // Runs `action` at once when the SDK is initialised, otherwise when `Initialized` is raised.
  static void SubscribeToInit(std::function<void()> action);

  bool IsInitialized() const override;
  void Init() override;
  void Dispose() override;

  // Announces the wallet (on Polygon or not) from the dispatcher.
  void Connected(bool isConnectedToPolygon);
  // Announces the wallet's disconnection from the dispatcher; the selected NFT is cleared.
  void Disconnected();
  void ClearSelectedNftData();
  // Makes `nftData` the selected NFT and raises the change notice for "NftId", then "OwnerAddress".
  static void SetSelectedNftData(NftData nftData);
  void SetConnectedWalletAddress(std::string walletAddress);
  void SetConnectedChainId(int chainId);
  // Opens the wallet app for a connection, or drops the current connection first.
  void OpenDeepLink();
  void DisconnectWallet();
  void ResetWalletConnection();
  IWalletFlow* walletFlow() { return wallet_.get(); }

  // Class-wide flags the wallet flow sets.
  static void SetIsConnected(bool connected);
  static void SetIsSocketConnected(bool connected);
  static void SetAnySupportedWalletInstalled(bool installed);
  static void RaiseWalletPrepared();
  static void RaiseSocketDisconnected();
  static void RaiseError(ErrorReason reason);

  void Data(StarlumeControllerData data) { data_ = std::move(data); }
  const std::vector<std::shared_ptr<IController>>& Controllers() const { return _controllers; }

  // Forgets the class-wide state and every subscriber (tests).
  static void Reset();

 protected:
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool pauseStatus) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void OnRemoteValuesActivated();
  void ConnectDebugWallet();

  StarlumeControllerData data_;
  std::vector<std::shared_ptr<IController>> _controllers;
  std::vector<std::shared_ptr<ISceneObject>> _sceneObjects;
  std::unique_ptr<IWalletFlow> wallet_;
  // The panel's controller, a component below this object.
  engine::Ref<engine::Component> viewController_;
  // The remote switch turned the SDK off; the object goes at the end of the frame.
  bool switchedOff_ = false;
};

// Makes the core's own controllers the ones `Extensions::CreateInstancesOfType` creates.
void RegisterCoreSdkClasses();

}  // namespace starlume::core

template <>
struct engine::EnumNames<starlume::core::ErrorReason> {
  static constexpr std::array<std::string_view, 3> names{"None", "NoWallet", "Other"};
};
