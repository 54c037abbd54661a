#pragma once

#include "starlume_sdk/core/i_controller.h"

namespace starlume::core {

// What hears the application's pause and quit notices through the SDK controller.
class ISceneObject {
 public:
  virtual ~ISceneObject() = default;
  virtual void OnApplicationPause(bool pauseStatus) = 0;
  virtual void OnApplicationQuit() = 0;
};

class IAnalyticsController : public virtual IController, public ISceneObject {};

}  // namespace starlume::core
