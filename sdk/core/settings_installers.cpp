/*
 * Decides whether a module's settings reach the container. InstallBindings needs three things: a
 * context chosen by ContextSelector, that context among the installer's keys, and a settings
 * object set beforehand; otherwise it returns without binding. LoadContextKeys replaces the
 * constructor's keys, so it only matters when it runs first.
 */
#include "sdk/core/settings_installers.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/resources.h"
#include "sdk/core/context_selector.h"

namespace plix::core {

ModuleSettingsInstaller::ModuleSettingsInstaller(std::string_view assetPath, std::string_view moduleKey,
                                                 std::vector<std::string> contextKeys)
    : assetPath_(assetPath), moduleKey_(moduleKey), contextKeys_(std::move(contextKeys)) {}

bool ModuleSettingsInstaller::LoadContextKeys() {
  auto data = engine::Resources::Load<SettingsInstallerData>(assetPath_);
  if (!data) {
    engine::Log::Error("Settings installer for " + moduleKey_ + ": " + data.error());
    return false;
  }
  contextKeys_ = (*data)->contextKeys;
  return true;
}

void ModuleSettingsInstaller::InstallBindings(engine::Container& container) {
  auto* selector = ContextSelector::Instance();
  auto context = selector ? selector->GetContextForModule(moduleKey_) : std::string();
  if (context.empty() || std::find(contextKeys_.begin(), contextKeys_.end(), context) == contextKeys_.end()) return;
  if (!bind_) return;
  // The flag belongs to the installer class, not the instance, so a second installer of that class
  // also unbinds before binding.
  if (Installed()) unbind_(container);
  bind_(container);
  Installed() = true;
}

}  // namespace plix::core
