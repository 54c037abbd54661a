#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/container.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "sdk/core/i_module.h"
#include "sdk/core/module_factory.h"

namespace plix::core {

// An installer's designer data: the contexts it serves.
struct SettingsInstallerData {
  std::vector<std::string> contextKeys;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("contextKeys", &SettingsInstallerData::contextKeys));
  }
};

// Binds one module's settings object into the container, as its own class and as every settings
// interface it implements, when the context selected for the module is one the installer serves.
class ModuleSettingsInstaller : public engine::Installer, public IContextAwareSettings {
 public:
  void InstallBindings(engine::Container& container) override;
  std::vector<std::string> GetContextKeys() const override { return contextKeys_; }

  const std::string& ModuleKey() const { return moduleKey_; }
  const std::vector<std::string>& ContextKeys() const { return contextKeys_; }
  void ContextKeys(std::vector<std::string> keys) { contextKeys_ = std::move(keys); }
  // The installer's own asset ("Plix/Installers/" and the class name).
  const std::string& AssetPath() const { return assetPath_; }
  // Reads the context list from the installer's asset; false, with an error line, when it is broken.
  bool LoadContextKeys();

  // The settings object (designer data). Without one the installer binds nothing.
  template <class Settings, class... Interfaces>
  void SetSettings(std::shared_ptr<Settings> settings) {
    bind_ = [settings](engine::Container& container) {
      container.BindInstance<Settings>(settings);
      (container.BindInstance<Interfaces>(settings), ...);
    };
    unbind_ = [](engine::Container& container) {
      container.Unbind<Settings>();
      (container.Unbind<Interfaces>(), ...);
    };
  }
  bool HasSettings() const { return static_cast<bool>(bind_); }

  // Reads the settings object from its asset (the settings class's `AssetPath`) and keeps it to
  // bind; false, with an error line, when the asset is missing or broken.
  template <class Settings, class... Interfaces>
  bool LoadSettings() {
    auto loaded = engine::Resources::Load<Settings>(Settings::AssetPath);
    if (!loaded) {
      engine::Log::Error("Settings installer for " + moduleKey_ + ": " + loaded.error());
      return false;
    }
    SetSettings<Settings, Interfaces...>(std::make_shared<Settings>(**loaded));
    return true;
  }

 protected:
  ModuleSettingsInstaller(std::string_view assetPath, std::string_view moduleKey, std::vector<std::string> contextKeys);
  // Set once an installer of this class has bound its settings in this process.
  virtual bool& Installed() = 0;

 private:
  std::string assetPath_;
  std::string moduleKey_;
  std::vector<std::string> contextKeys_;
  std::function<void(engine::Container&)> bind_;
  std::function<void(engine::Container&)> unbind_;
};

// Gives each installer class its own process-wide `installed` flag.
template <class Derived>
class SettingsInstaller : public ModuleSettingsInstaller {
 public:
  static bool& InstalledFlag() {
    static bool installed = false;
    return installed;
  }

 protected:
  using ModuleSettingsInstaller::ModuleSettingsInstaller;
  bool& Installed() override { return InstalledFlag(); }
};

// One installer per module. A new installer serves the module's first context; the consent installer
// starts with "IOS". Their assets decide.
#define PLIX_SETTINGS_INSTALLER(Name, Key, FirstContext)                               \
  class Name : public SettingsInstaller<Name> {                                        \
   public:                                                                             \
    Name() : SettingsInstaller<Name>("Plix/Installers/" #Name, Key, {FirstContext}) {} \
  };

PLIX_SETTINGS_INSTALLER(ABTestingSettingsInstaller, module_keys::ABTesting, "Base")
PLIX_SETTINGS_INSTALLER(GameStateSettingsInstaller, module_keys::GameState, "Base")
PLIX_SETTINGS_INSTALLER(DataSettingsInstaller, module_keys::Data, "Base")
PLIX_SETTINGS_INSTALLER(AdSettingsInstaller, module_keys::Advertisement, "Android")
PLIX_SETTINGS_INSTALLER(AnalyticsSettingsInstaller, module_keys::Analytics, "Base")
PLIX_SETTINGS_INSTALLER(AttributionSettingsInstaller, module_keys::Attribution, "Base")
PLIX_SETTINGS_INSTALLER(UISettingsInstaller, module_keys::UI, "AndroidDefault")
PLIX_SETTINGS_INSTALLER(GameEventSettingsInstaller, module_keys::GameEvent, "Base")
PLIX_SETTINGS_INSTALLER(GameModSettingsInstaller, module_keys::GameMod, "Base")
PLIX_SETTINGS_INSTALLER(GameEconomicsSettingsInstaller, module_keys::GameEconomics, "Base")
PLIX_SETTINGS_INSTALLER(MachineLearningSettingsInstaller, module_keys::MachineLearning, "Base")
PLIX_SETTINGS_INSTALLER(ConsentSettingsInstaller, module_keys::Consent, "IOS")

#undef PLIX_SETTINGS_INSTALLER

}  // namespace plix::core
