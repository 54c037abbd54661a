/*
 * Registers the two NFT controllers with the core's class registry; it has to run before the core
 * creates its controllers.
 */
#include "starlume_sdk/nft/nft_sdk_classes.h"

#include "starlume_sdk/core/sdk_classes.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"
#include "starlume_sdk/nft/starlume_data_controller.h"

namespace starlume::nft {

void RegisterNftSdkClasses() {
  core::RegisterSdkClass<StarlumeCallsController>(core::SdkClass::StarlumeCallsController);
  core::RegisterSdkClass<StarlumeDataController>(core::SdkClass::StarlumeDataController);
}

}  // namespace starlume::nft
