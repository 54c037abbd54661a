#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/world.h"
#include "sdk/core/module_settings.h"

namespace plix::core {

// The context selector's designer lists.
struct ContextSelectorData {
  std::vector<ModuleContextOption> defaultContextOptions;
  std::vector<ModuleContextOption> possibleContextOptions;
  std::vector<ModuleContextOption> debugContextOptions;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("defaultContextOptions", &ContextSelectorData::defaultContextOptions),
                           Field("possibleContextOptions", &ContextSelectorData::possibleContextOptions),
                           Field("debugContextOptions", &ContextSelectorData::debugContextOptions));
  }
};

// Picks one context per module when it is created, from its designer lists and the running platform:
// a valid default, then a possible option that fits the device, then a valid debug option; a later
// pick replaces an earlier one. The first selector is kept across scenes; a later one removes itself.
class ContextSelector : public engine::Component {
 public:
  static constexpr std::string_view AssetPath = "Plix/ContextSelector";
  static constexpr std::string_view TemplatePath = "ContextSelector";

  static ContextSelector* Instance();
  // The selected context, or the empty text when none was selected for the module.
  std::string GetContextForModule(std::string_view moduleKey) const;

  // Designer data, set before the selector wakes.
  ContextSelectorData options;

  // Registers the template that builds the selector from its asset.
  static void RegisterTemplate();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::map<std::string, std::string, std::less<>> moduleContextMap;
};

}  // namespace plix::core
