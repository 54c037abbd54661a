#pragma once

#include <functional>
#include <memory>

namespace starlume::core {

class StarlumeController;

// The controller's wallet flow: the wallet-connection host, its session's events, the saved wallet and
// the return from the wallet app. The wallet library brings it (`SetWalletFlowMaker`); without it the
// controller has no wallet connection.
class IWalletFlow {
 public:
  virtual ~IWalletFlow() = default;
  // Host set-up: the old host goes, a new one is made and its session's events are followed.
  virtual void HandleWalletConnectInit() = 0;
  virtual void Subscribe() = 0;
  virtual void Unsubscribe() = 0;
  virtual void HandleSavedWalletData() = 0;
  virtual void OnResume() = 0;
  virtual void OpenDeepLink() = 0;
  virtual void DisconnectWallet() = 0;
  virtual void ResetWalletConnection() = 0;
};

using WalletFlowMaker = std::function<std::unique_ptr<IWalletFlow>(StarlumeController& controller)>;
void SetWalletFlowMaker(WalletFlowMaker maker);
std::unique_ptr<IWalletFlow> MakeWalletFlow(StarlumeController& controller);

}  // namespace starlume::core
