#pragma once

#include <functional>

#include "engine/event.h"
#include "starlume_sdk/core/i_controller.h"

namespace starlume::core {

// Waits, after the analytics module, for the publisher SDK's A/B module to finish its start, then
// announces that the remote values are there; reads the SDK's remote switch. Main thread.
class StarlumeRemoteController : public IRemoteController {
 public:
  static constexpr const char* StarlumeActiveKey = "starlumeActive";

  static engine::Event<>& RemoteValuesActivated();
  static engine::Event<>& Initialized();
  // Runs `action` at once when initialised, otherwise when `Initialized` is raised.
  static void SubscribeToInit(std::function<void()> action);
  // The remote boolean "starlumeActive" as the remote-configuration SDK has it (fetched, else its
  // default); false when it has neither or the value is not a boolean.
  static bool IsStarlumeActive();
  // Disposed: the SDK was switched off or torn down.
  static bool IsDisposed();

  bool IsInitialized() const override;
  void Init() override;
  void Dispose() override;

  // Forgets the state and every subscriber (tests).
  static void Reset();
};

}  // namespace starlume::core
