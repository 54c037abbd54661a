/*
 * Runs the wallet connection from the first host object to its replacement.
 * HandleWalletConnectInit makes a WalletConnect host and follows its session; OpenDeepLink sends
 * the player to the wallet app; the session's answer goes to the SDK controller, which tells the
 * rest. A disconnection rebuilds the host, and OnResume resets the connection when no answer
 * arrives. Callbacks that touch the flow share the `alive_` flag and check it before using `this`,
 * as they can run after the flow is gone.
 */
#include "starlume_sdk/wallet/starlume_wallet_flow.h"

#include "engine/invariant.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "starlume_sdk/core/extensions.h"
#include "starlume_sdk/core/main_thread_dispatcher.h"
#include "starlume_sdk/core/sdk_classes.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/nft/nft_sdk_classes.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"
#include "starlume_sdk/nft/starlume_data_controller.h"
#include "starlume_sdk/wallet/starlume_wallet_check_controller.h"

namespace starlume::wallet {
namespace {

using core::MainThreadDispatcher;
using core::SLLogger;
using core::StarlumeController;

std::string BoolText(bool value) { return value ? "True" : "False"; }

// Runs `action` on the main thread while the flow lives.
void OnMainThread(const std::shared_ptr<std::atomic<bool>>& alive, std::function<void()> action) {
  // The flag is read when the action runs, not when it is queued, so a flow destroyed in between
  // is left alone.
  MainThreadDispatcher::AddMainThreadCallback(
      [alive, action = std::move(action)] {
        if (alive->load()) action();
      },
      0, false);
}

}  // namespace

StarlumeWalletFlow::~StarlumeWalletFlow() {
  // Lowered before detaching, so a callback that is already queued finds the flag false and does
  // nothing.
  alive_->store(false);
  Detach();
}

void StarlumeWalletFlow::Detach() {
  // Without a session there are no tokens to give back, which also makes a second call harmless.
  if (!session_) return;
  session_->SessionConnect.Unsubscribe(connectToken_);
  session_->SessionDisconnect.Unsubscribe(disconnectToken_);
  session_.reset();
}

void StarlumeWalletFlow::HandleWalletConnectInit() {
  _wentToWallet = false;
  if (auto* old = host()) {
    // The old session is let go before its host is destroyed; otherwise a disconnect raised during
    // the destruction would come back to OnSessionDisconnect and ask for another rebuild.
    Detach();
    controller_.world().Destroy(&old->gameObject());
    _walletConnectInstance = nullptr;
    SLLogger::Log("Socket Disconnected");
    // The flag is set before the event is raised, so subscribers that read it see the new state.
    // The callback uses static members alone and needs no check that the flow lives.
    MainThreadDispatcher::AddMainThreadCallback(
        [] {
          StarlumeController::SetIsSocketConnected(false);
          StarlumeController::RaiseSocketDisconnected();
        },
        0, false);
  }
  // The template is registered on first use and then reused by later rebuilds.
  if (!engine::Resources::HasTemplate(WalletConnect::TemplatePath)) WalletConnect::RegisterTemplate();
  auto* object = engine::Resources::Instantiate(WalletConnect::TemplatePath, &controller_.gameObject());
  auto* created = object ? object->GetComponent<WalletConnect>() : nullptr;
  if (!created) {
    SLLogger::LogError("The wallet connection's template cannot be made");
    return;
  }
  _walletConnectInstance = created;
  created->Initialize();
  session_ = created->Session();
  // The handlers hold their own share of the flag, so they can still read it after the flow has
  // been destroyed.
  auto alive = alive_;
  connectToken_ = session_->SessionConnect.Subscribe([this, alive](const standin::wallet::SessionData& session) {
    if (alive->load()) OnSessionConnect(session);
  });
  disconnectToken_ = session_->SessionDisconnect.Subscribe([this, alive](const std::string&) {
    if (alive->load()) OnSessionDisconnect();
  });
}

void StarlumeWalletFlow::Subscribe() {
  // The connected wallet's address is stored before the SDK's other controllers hear of the wallet.
  StarlumeController::WalletConnectedToPolygon().Subscribe(this, "SaveWalletAddress", [](const std::string& address) {
    nft::StarlumeDataController::SaveWalletAddress(address);
  });
  // With the address removed, HandleSavedWalletData returns at once on the next start and restores
  // nothing.
  StarlumeController::WalletDisconnected().Subscribe(this, "DeleteWalletAddress", [](const std::string&) {
    engine::Prefs::DeleteKey(nft::StarlumeDataController::KEY_WALLET_ADDRESS);
  });
  WalletConnect::WalletPrepared().Subscribe(this, "OnWalletPrepared", [this] { OnWalletPrepared(); });
  StarlumeWalletCheckController::AnySupportedWalletInstalled().Subscribe(
      this, "AnySupportedWalletInstalled", [](bool installed) {
        // Stored for both results and before the error is raised, because the connect button reads
        // this flag to decide whether it can be clicked.
        StarlumeController::SetAnySupportedWalletInstalled(installed);
        if (installed) return;
        SLLogger::Log("Invoking No Wallet Error");
        StarlumeController::RaiseError(core::ErrorReason::NoWallet);
      });
  nft::StarlumeDataController::SelectedNftGone().Subscribe(this, "OnSelectedNftGone", [this] { DisconnectWallet(); });
  nft::StarlumeCallsController::Error().Subscribe(this, "OnCallsError",
                                                  [] { StarlumeController::RaiseError(core::ErrorReason::Other); });
}

void StarlumeWalletFlow::Unsubscribe() {
  StarlumeController::WalletConnectedToPolygon().UnsubscribeAll(this);
  StarlumeController::WalletDisconnected().UnsubscribeAll(this);
  WalletConnect::WalletPrepared().UnsubscribeAll(this);
  StarlumeWalletCheckController::AnySupportedWalletInstalled().UnsubscribeAll(this);
  nft::StarlumeDataController::SelectedNftGone().UnsubscribeAll(this);
  nft::StarlumeCallsController::Error().UnsubscribeAll(this);
}

void StarlumeWalletFlow::OnWalletPrepared() {
  bool autoConnect = _autoConnectAfterReset.load();
  SLLogger::Log("Wallet Prepared, auto connect after reset:" + BoolText(autoConnect));
  if (autoConnect) {
    // Cleared before the link is opened, because OpenDeepLink sets the flag again when a wallet is
    // still connected; clearing it afterwards would lose that new request.
    _autoConnectAfterReset = false;
    OpenDeepLink();
  }
  MainThreadDispatcher::AddMainThreadCallback(
      [] {
        StarlumeController::SetIsSocketConnected(true);
        StarlumeController::RaiseWalletPrepared();
      },
      0, false);
}

void StarlumeWalletFlow::OpenDeepLink() {
  bool connected = StarlumeController::IsConnected();
  SLLogger::Log("IsConnected:" + BoolText(connected));
  // A connected wallet is let go first. With a live session, the disconnection rebuilds the host,
  // and the new host's WalletPrepared finds the flag set and comes back here to open the link.
  if (connected) {
    _autoConnectAfterReset = true;
    DisconnectWallet();
    return;
  }
  // Both flags are set before the app is left: the first makes the next resume wait for an answer,
  // the second discards the answer of an earlier trip.
  _wentToWallet = true;
  _walletResponseReceived = false;
  if (auto* current = host()) current->OpenDeepLink();
}

void StarlumeWalletFlow::DisconnectWallet() {
  bool restored = _connectedFromSavedData.load();
  SLLogger::Log("_connectedFromSavedData:" + BoolText(restored));
  // A live session is asked to disconnect, and the controller hears of it through
  // OnSessionDisconnect. A wallet restored from the preferences was announced without a session,
  // so the controller is told directly below.
  if (!restored) {
    if (auto* current = host()) current->Disconnect();
    return;
  }
  controller_.Disconnected();
  _connectedFromSavedData = false;
}

void StarlumeWalletFlow::OnSessionConnect(const standin::wallet::SessionData& session) {
  _walletResponseReceived = true;
  SLLogger::Log("Session Connected Event Received");
  // The first account is the one used; a session without accounts gives an empty address.
  auto first = session.accounts.empty() ? std::string() : session.accounts[0];
  SLLogger::Log("Accounts:" + engine::invariant::ToString(static_cast<int>(session.accounts.size())) +
                ", Account:" + first + ", ChainId:" + engine::invariant::ToString(session.chainId) +
                ", NetworkId:" + engine::invariant::ToString(session.networkId) + ", Wallet:" + session.peerMeta.url);
  // The address and the chain are stored before the connection is announced, so that whoever hears
  // of it reads the new values.
  controller_.SetConnectedWalletAddress(first);
  controller_.SetConnectedChainId(session.chainId);
  controller_.Connected(session.chainId == StarlumeController::POLYGON_CHAIN_ID);
}

void StarlumeWalletFlow::OnSessionDisconnect() {
  // A disconnection counts as an answer too, so the wait started in OnResume does not reset the
  // connection on top of the rebuild queued below.
  _walletResponseReceived = true;
  SLLogger::Log("Disconnected");
  controller_.Disconnected();
  // The host is made and destroyed on the main thread.
  OnMainThread(alive_, [this] { HandleWalletConnectInit(); });
}

void StarlumeWalletFlow::HandleSavedWalletData() {
  if (!nft::StarlumeDataController::HasWalletAddress()) return;
  auto& wallet = StarlumeController::WalletData();
  wallet.WalletAddress = nft::StarlumeDataController::GetWalletAddress();
  // The selection is filled in before Connected is called, so that listeners find the address and
  // the NFT together.
  if (nft::StarlumeDataController::HasSelectedNft()) {
    wallet.SelectedNftData.NftId = nft::StarlumeDataController::GetSelectedNftId();
    wallet.SelectedNftData.OwnerAddress = nft::StarlumeDataController::GetOwnerAddress();
    SLLogger::Log("WalletData", "Saved Nft Id:" + wallet.SelectedNftData.NftId);
    SLLogger::Log("WalletData", "Saved Owner Address:" + wallet.SelectedNftData.OwnerAddress);
  }
  _connectedFromSavedData = true;
  // The address is saved on Polygon connections, so a stored one is taken to be on that chain.
  wallet.ConnectedChainId = StarlumeController::POLYGON_CHAIN_ID;
  controller_.Connected(true);
}

void StarlumeWalletFlow::OnResume() {
  // Reads and clears the flag in one step, so one trip to the wallet starts one wait.
  if (_wentToWallet.exchange(false)) {
    auto alive = alive_;
    // The first function tells when waiting is pointless: the flow is gone or an answer has come.
    // The second checks both again before the reset, since either may have changed by the time it
    // runs.
    core::Extensions::StartTimeOut(
        2, 1000, [this, alive] { return !alive->load() || _walletResponseReceived.load(); },
        [this, alive] {
          if (alive->load() && !_walletResponseReceived.load()) ResetWalletConnection();
        });
    return;
  }
  // Without a trip to the wallet, a resume renews the host when no wallet is connected; a
  // connected one, restored or live, is left as it is.
  if (!StarlumeController::IsConnected()) HandleWalletConnectInit();
}

void RegisterWalletSdkClasses() {
  // The controller gets a maker function, so the core can create the flow without naming this
  // class.
  core::SetWalletFlowMaker(
      [](StarlumeController& controller) { return std::make_unique<StarlumeWalletFlow>(controller); });
  core::RegisterSdkClass<StarlumeWalletCheckController>(core::SdkClass::StarlumeWalletCheckController);
  nft::RegisterNftSdkClasses();
}

}  // namespace starlume::wallet
