#include "app/starlume_startup.h"

#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/starlume_configs.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/wallet/starlume_wallet_flow.h"

namespace app {

void StartStarlumeBeforeFirstScene() {
  starlume::core::StarlumeConfigs::Init();
  starlume::wallet::RegisterWalletSdkClasses();
  starlume::core::StarlumeController::Initialize();
}

void StartStarlumeAfterFirstScene() { starlume::core::SLPlatformController::Init(); }

}  // namespace app
