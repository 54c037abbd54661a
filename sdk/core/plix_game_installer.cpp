#include "sdk/core/plix_game_installer.h"

#include "sdk/data/data_manager.h"
#include "sdk/events/game_event_manager.h"
#include "sdk/events/game_state_manager.h"

namespace plix::core {

void PlixGameInstaller::InstallBindings(engine::Container& container) {
  container.BindSingle<IGameStateManager, events::GameStateManager>();
  container.BindSingle<IDataManager, data::DataManager>();
  container.BindSingle<IGameEventManager, events::GameEventManager>();
}

std::vector<ModuleSettingsInstaller*> PlixInstallers::SettingsInstallers() {
  return {&abTesting, &gameState, &data,    &ad,            &analytics,       &attribution,
          &ui,        &gameEvent, &gameMod, &gameEconomics, &machineLearning, &consent};
}

void PlixInstallers::LoadContextKeys() {
  for (auto* installer : SettingsInstallers()) installer->LoadContextKeys();
  gameState.LoadSettings<events::GameStateSettings, IGameStateSettings>();
  data.LoadSettings<data::DataSettings, IDataSettings>();
  gameEvent.LoadSettings<events::GameEventSettings, IGameEventSettings>();
}

void PlixInstallers::InstallBindings(engine::Container& container) {
  game.InstallBindings(container);
  for (auto* installer : SettingsInstallers()) installer->InstallBindings(container);
}

}  // namespace plix::core
