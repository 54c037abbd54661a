#pragma once

#include <atomic>

#include "engine/event.h"
#include "engine/object.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/core/wallet_flow.h"
#include "starlume_sdk/wallet/wallet_connect.h"

namespace starlume::wallet {

// The controller's wallet flow: sets up and resets the wallet-connection host, follows its session's
// connect and disconnect, checks the chain, stores the address of the wallet connected on Polygon and
// restores that wallet at the next start, and handles the return from the wallet app. The session's
// events may arrive off the main thread: they only set the wallet state and the flags, and every SDK
// event goes through the dispatcher.
class StarlumeWalletFlow : public core::IWalletFlow {
 public:
  explicit StarlumeWalletFlow(core::StarlumeController& controller) : controller_(controller) {}
  ~StarlumeWalletFlow() override;

  void HandleWalletConnectInit() override;
  void Subscribe() override;
  void Unsubscribe() override;
  void HandleSavedWalletData() override;
  void OnResume() override;
  void OpenDeepLink() override;
  void DisconnectWallet() override;
  void ResetWalletConnection() override { HandleWalletConnectInit(); }

  void OnSessionConnect(const standin::wallet::SessionData& session);
  void OnSessionDisconnect();
  void OnWalletPrepared();

  WalletConnect* host() const { return _walletConnectInstance.Get(); }

 private:
  void Detach();

  core::StarlumeController& controller_;
  engine::Ref<WalletConnect> _walletConnectInstance;
  std::shared_ptr<standin::wallet::WalletConnectSession> session_;
  engine::EventToken connectToken_;
  engine::EventToken disconnectToken_;
  std::atomic<bool> _wentToWallet{false};
  std::atomic<bool> _walletResponseReceived{false};
  std::atomic<bool> _autoConnectAfterReset{false};
  std::atomic<bool> _connectedFromSavedData{false};
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

// Brings the wallet flow and the wallet check into the SDK's controller.
void RegisterWalletSdkClasses();

}  // namespace starlume::wallet
