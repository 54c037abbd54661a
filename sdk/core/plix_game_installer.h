#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/container.h"
#include "sdk/core/module_interfaces.h"
#include "sdk/core/settings_installers.h"

namespace plix::core {

// Binds the twelve manager interfaces to their classes, each as one shared instance, in the order
// A/B testing, game state, data, ads, analytics, attribution, UI, game events, content, economics,
// machine learning, consent. A module's library hands its manager class over with `BindManager`; a
// module not handed over stays unbound and the hub holds none.
class PlixGameInstaller : public engine::Installer {
 public:
  using ManagerInterfaces =
      std::tuple<IABTestingManager, IGameStateManager, IDataManager, IAdManager, IAnalyticsManager, IAttributionManager,
                 IUIManager, IGameEventManager, IGameModManager, IGameEconomicsManager, IMachineLearningManager,
                 IConsentManager>;

  template <class Interface, class Manager>
  void BindManager() {
    static_assert(std::is_base_of_v<Interface, Manager>);
    binders_[SlotOf<Interface>()] = [](engine::Container& container) { container.BindSingle<Interface, Manager>(); };
  }

  void InstallBindings(engine::Container& container) override;

 private:
  template <class Interface, std::size_t I = 0>
  static constexpr std::size_t SlotOf() {
    static_assert(I < std::tuple_size_v<ManagerInterfaces>, "not one of the twelve manager interfaces");
    if constexpr (std::is_same_v<Interface, std::tuple_element_t<I, ManagerInterfaces>>) {
      return I;
    } else {
      return SlotOf<Interface, I + 1>();
    }
  }

  std::array<std::function<void(engine::Container&)>, std::tuple_size_v<ManagerInterfaces>> binders_;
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
