/*
 * Declares the check for installed wallet apps, whose result goes out through a class-wide event
 * instead of being kept as a field.
 */
#pragma once

#include <memory>
#include <string_view>

#include "engine/event.h"
#include "platform/wallet/app_check.h"
#include "starlume_sdk/core/i_controller.h"
#include "starlume_sdk/core/i_scene_object.h"

namespace starlume::wallet {

// Finds out whether a supported wallet app (MetaMask, Trust) is installed, at start and on every resume.
class StarlumeWalletCheckController : public core::IController, public core::ISceneObject {
 public:
  // Android is asked about package names and other platforms about link schemes, so a new wallet
  // needs both constants and a test in HandleWalletChecks.
  static constexpr std::string_view MetamaskPackageNameAndroid = "io.metamask";
  static constexpr std::string_view TrustPackageNameAndroid = "ruz.wallet.crypto.trustapp";
  static constexpr std::string_view MetamaskLinkiOS = "metamask";
  static constexpr std::string_view TrustLinkiOS = "ruz.sixdays.trust";

  static engine::Event<bool>& AnySupportedWalletInstalled();

  bool IsInitialized() const override { return _isInitialized; }
  void Init() override;
  void Dispose() override {}
  void OnApplicationPause(bool pauseStatus) override;
  void OnApplicationQuit() override {}

  void HandleWalletChecks();

 private:
  // Replaced by a new checker on each run of HandleWalletChecks.
  std::shared_ptr<standin::wallet::IAppCheck> _appCheck;
  bool _isInitialized = false;
};

}  // namespace starlume::wallet
