/*
 * Answers, from one fixed table, whether a context belongs to a module and whether it is the one
 * in use now. Both queries look the module up by key and then search its context list. The second
 * query goes on to apply the row's rule, which is either a fixed context name or a check of the
 * running platform. The table does not change after it is built.
 */
#include "sdk/core/module_factory.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/device.h"

namespace plix::core {
namespace {

using engine::RuntimePlatform;

// How a module's current context is chosen: the first and last name one fixed context, while
// Platform asks the running application.
enum class CurrentRule { Base, Platform, AndroidDefault };

struct ModuleContexts {
  std::string_view moduleKey;
  std::vector<std::string_view> contextKeys;  // in the order of the manager's SupportedContextKeys
  CurrentRule current;
};

// Built on the first call and kept until the program ends, so the pointers Find returns into it
// stay valid.
const std::array<ModuleContexts, 12>& Modules() {
  static const std::array<ModuleContexts, 12> modules{{
      {module_keys::MachineLearning, {"Base"}, CurrentRule::Base},
      {module_keys::GameEvent, {"Base"}, CurrentRule::Base},
      {module_keys::Data, {"Base"}, CurrentRule::Base},
      {module_keys::GameMod, {"Base"}, CurrentRule::Base},
      {module_keys::ABTesting, {"Base"}, CurrentRule::Base},
      {module_keys::GameState, {"Base"}, CurrentRule::Base},
      {module_keys::Advertisement, {"Android", "IOS"}, CurrentRule::Platform},
      {module_keys::Analytics, {"Base"}, CurrentRule::Base},
      {module_keys::Attribution, {"Base"}, CurrentRule::Base},
      {module_keys::UI, {"AndroidDefault", "Galaxy_S10", "IOSDefault", "IOS_X"}, CurrentRule::AndroidDefault},
      {module_keys::GameEconomics, {"Base"}, CurrentRule::Base},
      {module_keys::Consent, {"Android", "IOS"}, CurrentRule::Platform},
  }};
  return modules;
}

const ModuleContexts* Find(std::string_view moduleKey) {
  for (auto& module : Modules()) {
    if (module.moduleKey == moduleKey) return &module;
  }
  return nullptr;
}

bool Names(const ModuleContexts& module, std::string_view contextKey) {
  return std::find(module.contextKeys.begin(), module.contextKeys.end(), contextKey) != module.contextKeys.end();
}

}  // namespace

bool ModuleFactory::IsValidContext(std::string_view moduleKey, std::string_view contextKey) {
  auto* module = Find(moduleKey);
  return module && Names(*module, contextKey);
}

bool ModuleFactory::IsCurrentContext(std::string_view moduleKey, std::string_view contextKey) {
  auto* module = Find(moduleKey);
  // A context the module does not list is refused before its rule is looked at.
  if (!module || !Names(*module, contextKey)) return false;
  switch (module->current) {
    case CurrentRule::Base: return contextKey == "Base";
    case CurrentRule::AndroidDefault: return contextKey == "AndroidDefault";
    // On a platform other than these two, neither context is current, though both remain valid.
    case CurrentRule::Platform: {
      auto platform = engine::Application::platform();
      return (contextKey == "Android" && platform == RuntimePlatform::Android) ||
             (contextKey == "IOS" && platform == RuntimePlatform::IPhonePlayer);
    }
  }
  return false;
}

}  // namespace plix::core
