#pragma once

#include <functional>

#include "engine/event.h"
#include "starlume_sdk/core/i_controller.h"

namespace starlume::core {

// Waits for the publisher SDK's analytics module to finish its start. Main thread.
class StarlumeFirebaseController : public IController {
 public:
  static engine::Event<>& Initialized();
  // Runs `action` at once when initialised, otherwise when `Initialized` is raised.
  static void SubscribeToInit(std::function<void()> action);

  bool IsInitialized() const override;
  void Init() override;
  void Dispose() override;

  // Forgets the state and every subscriber (tests).
  static void Reset();
};

}  // namespace starlume::core
