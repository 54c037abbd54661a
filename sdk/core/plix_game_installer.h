#pragma once

#include <vector>

#include "engine/container.h"
#include "sdk/core/settings_installers.h"

namespace plix::core {

// Binds the twelve manager interfaces to their classes, each as one shared instance, in the order
// A/B testing, game state, data, ads, analytics, attribution, UI, game events, content, economics,
// machine learning, consent. A module is bound here once it is built; until then the hub holds none.
class PlixGameInstaller : public engine::Installer {
 public:
  void InstallBindings(engine::Container& container) override;
};

// The SDK's installers as a scene holds them: the manager bindings and one settings installer per
// module, each with the contexts of its asset.
struct PlixInstallers {
  PlixGameInstaller game;
  ABTestingSettingsInstaller abTesting;
  GameStateSettingsInstaller gameState;
  DataSettingsInstaller data;
  AdSettingsInstaller ad;
  AnalyticsSettingsInstaller analytics;
  AttributionSettingsInstaller attribution;
  UISettingsInstaller ui;
  GameEventSettingsInstaller gameEvent;
  GameModSettingsInstaller gameMod;
  GameEconomicsSettingsInstaller gameEconomics;
  MachineLearningSettingsInstaller machineLearning;
  ConsentSettingsInstaller consent;

  std::vector<ModuleSettingsInstaller*> SettingsInstallers();
  // Reads every settings installer's context list from its asset.
  void LoadContextKeys();
  void InstallBindings(engine::Container& container);
};

}  // namespace plix::core
