#include "app/starlume_startup.h"

#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/starlume_configs.h"
#include "starlume_sdk/core/starlume_controller.h"

namespace app {

void StartStarlumeBeforeFirstScene() {
  starlume::core::StarlumeConfigs::Init();
  starlume::core::StarlumeController::Initialize();
}

void StartStarlumeAfterFirstScene() { starlume::core::SLPlatformController::Init(); }

}  // namespace app
