#pragma once

#include "starlume_sdk/core/i_controller.h"

namespace starlume::core {

// Tells the ad mediation SDK, as its shared targeting keywords, that a wallet on Polygon is connected or
// that an NFT is selected. Main thread.
class StarlumePlixBridgeController : public IController {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init() override;
  void Dispose() override;

 private:
  bool initialized_ = false;
};

}  // namespace starlume::core
