/*
 * Fills a container with the manager bindings first and then with each module's settings, in the
 * fixed order of SettingsInstallers.
 */
#include "sdk/core/plix_game_installer.h"

namespace plix::core {

void PlixGameInstaller::InstallBindings(engine::Container& container) {
  for (auto& bind : binders_) {
    // Calling an empty std::function would throw, so a slot without a manager is passed over.
    if (bind) bind(container);
  }
}

std::vector<ModuleSettingsInstaller*> PlixInstallers::SettingsInstallers() {
  // These point at members of this object, so they must not outlive it.
  return {&abTesting,     &gameState,       &data,   &ad, &analytics, &attribution, &ui, &gameEvent, &gameMod,
          &gameEconomics, &machineLearning, &consent};
}

void PlixInstallers::LoadContextKeys() {
  for (auto* installer : SettingsInstallers()) installer->LoadContextKeys();
}

void PlixInstallers::InstallBindings(engine::Container& container) {
  game.InstallBindings(container);
  for (auto* installer : SettingsInstallers()) installer->InstallBindings(container);
}

}  // namespace plix::core
