/*
 * Holds the game's current state and tells subscribers when it changes; a subscriber receives the
 * new state alone, so one that needs the previous state must remember it.
 */
#pragma once

#include "sdk/core/delegate.h"
#include "sdk/core/i_module.h"
#include "sdk/core/module_enums.h"

namespace plix::core {

using OnStateChanged = Delegate<void(GameState newState)>;

class IGameStateManager : public IModule, public IConfigurable<IGameStateSettings> {
 public:
  virtual GameState GetCurrentState() = 0;
  virtual void SetCurrentState(GameState state) = 0;
  virtual void SubscribeStateChange(OnStateChanged callback) = 0;
  virtual void UnsubscribeStateChange(OnStateChanged callback) = 0;
};

}  // namespace plix::core
