/*
 * Looks for the supported wallet apps and announces whether there is one. Init and a return to the
 * foreground both lead to HandleWalletChecks, which counts the apps found and raises the event
 * once the SDK controller's start-up lets the callback run.
 */
#include "starlume_sdk/wallet/starlume_wallet_check_controller.h"

#include "engine/device.h"
#include "engine/invariant.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_controller.h"

namespace starlume::wallet {
namespace {

constexpr const char* kTag = "StarlumeWalletCheckController";

}  // namespace

engine::Event<bool>& StarlumeWalletCheckController::AnySupportedWalletInstalled() {
  // Allocated once and not destroyed, so it stays valid for code that runs during shutdown.
  static auto* event = new engine::Event<bool>();
  return *event;
}

void StarlumeWalletCheckController::Init() {
  HandleWalletChecks();
  _isInitialized = true;
}

void StarlumeWalletCheckController::OnApplicationPause(bool pauseStatus) {
  // Going to the background is ignored; an app may be installed or removed while the game is away,
  // so the check belongs to the return.
  if (pauseStatus) return;
  core::SLLogger::Log(kTag, "OnApplicationPause");
  HandleWalletChecks();
}

void StarlumeWalletCheckController::HandleWalletChecks() {
  _appCheck = standin::wallet::MakeAppCheck();
  int count = 0;
  bool android = engine::Application::platform() == engine::RuntimePlatform::Android;
  auto installed = [&](std::string_view package, std::string_view scheme) {
    return android ? _appCheck->IsPackageInstalled(std::string(package))
                   : _appCheck->IsSchemeInstalled(std::string(scheme));
  };
  if (installed(MetamaskPackageNameAndroid, MetamaskLinkiOS)) {
    core::SLLogger::Log("Metamask Installed");
    ++count;
  }
  if (installed(TrustPackageNameAndroid, TrustLinkiOS)) {
    core::SLLogger::Log("Trust Installed");
    ++count;
  }
  // The count is captured by value because the callback may outlive this call. With Trust alone
  // installed it is 1, and the event carries true.
  core::StarlumeController::SubscribeToInit([count] {
    core::SLLogger::Log(kTag,
                        "Firing AnySupportedWalletInstalled Event With Value:" + engine::invariant::ToString(count));
    AnySupportedWalletInstalled().Invoke(count > 0);
  });
}

}  // namespace starlume::wallet
