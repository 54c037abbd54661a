#pragma once

#include <memory>
#include <string_view>

#include "sdk/core/i_game_state_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"
#include "sdk/core/module_settings.h"

namespace plix::events {

// The game state module's settings: its start-up step and nothing more.
class GameStateSettings : public core::ModuleSettings, public core::IGameStateSettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/GameStateSettings";
};

// Holds the application's one current `GameState` (not stored: every process starts at `Start`) and
// tells its listeners of every change, also of a change to the state already current. Complete as
// soon as the hub has initialised it.
class GameStateManager : public core::ModuleBase<core::IGameStateManager, core::IGameStateSettings, GameStateSettings>,
                         public core::ModuleContext<core::module_keys::GameState> {
 public:
  enum class SupportedContextKeys { Base };

  core::GameState GetCurrentState() override { return currentState; }
  void SetCurrentState(core::GameState state) override;
  void SubscribeStateChange(core::OnStateChanged callback) override;
  void UnsubscribeStateChange(core::OnStateChanged callback) override;

  // Set together with the completion: the module has no separate request flag.
  bool IsInitRequested() const override { return initCompleted; }

  // The settings must be a `GameStateSettings` or none; another kind throws std::bad_cast.
  void Initialize(std::shared_ptr<core::IGameStateSettings> settings) override;

 private:
  core::GameState currentState = core::GameState::Start;
  core::OnStateChanged::Event gameStateChangeListeners;
};

}  // namespace plix::events

template <>
struct engine::EnumNames<plix::events::GameStateManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 1> names{"Base"};
};
