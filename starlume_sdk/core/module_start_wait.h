#pragma once

#include <functional>
#include <memory>

#include "engine/event.h"
#include "sdk/core/i_module.h"

namespace starlume::core {

// The publisher SDK's modules the web3 SDK waits for, as `IModule`s; null while there is no hub or the
// hub has no such module.
std::shared_ptr<plix::core::IModule> PlixAnalyticsModule();
std::shared_ptr<plix::core::IModule> PlixABTestingModule();

// One wait for a publisher SDK module to finish its start. Main thread.
class ModuleStartWait {
 public:
  // Runs `done` once `module` has finished its start: at once when it has, otherwise when it raises
  // `InitCompleted` (once; the wait then ends).
  void Start(const std::shared_ptr<plix::core::IModule>& module, std::function<void()> done);
  // Ends a wait that is still on, without running its `done`.
  void Cancel();

 private:
  std::weak_ptr<plix::core::IModule> module_;
  engine::EventToken token_;
};

}  // namespace starlume::core
