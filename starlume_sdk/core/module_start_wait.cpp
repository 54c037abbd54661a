/*
 * Finds the publisher modules through their hub and waits for one module at a time, holding it
 * weakly so that a wait does not keep it alive.
 */
#include "starlume_sdk/core/module_start_wait.h"

#include "sdk/core/plix_game_manager.h"

namespace starlume::core {

std::shared_ptr<plix::core::IModule> PlixAnalyticsModule() {
  auto* hub = plix::core::PlixGameManager::Instance();
  return hub ? hub->AnalyticsManager() : nullptr;
}

std::shared_ptr<plix::core::IModule> PlixABTestingModule() {
  auto* hub = plix::core::PlixGameManager::Instance();
  return hub ? hub->ABTestingManager() : nullptr;
}

void ModuleStartWait::Start(const std::shared_ptr<plix::core::IModule>& module, std::function<void()> done) {
  // A new wait replaces the old one, whose `done` is dropped. `module` must not be null.
  Cancel();
  if (module->IsInitCompleted()) {
    done();
    return;
  }
  module_ = module;
  // The handler needs its token to unsubscribe, yet the token exists only once `Subscribe` has
  // returned, so both share this cell.
  auto token = std::make_shared<engine::EventToken>();
  *token = module->InitCompleted().Subscribe([weak = module_, token, done = std::move(done)] {
    if (auto started = weak.lock()) started->InitCompleted().Unsubscribe(*token);
    done();
  });
  token_ = *token;
}

void ModuleStartWait::Cancel() {
  if (auto module = module_.lock()) module->InitCompleted().Unsubscribe(token_);
  module_.reset();
  token_ = {};
}

}  // namespace starlume::core
