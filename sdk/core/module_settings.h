#pragma once

#include <memory>
#include <string>

#include "engine/json.h"
#include "sdk/core/sdk_initialization_step.h"

namespace plix::core {

// Base of every module's settings: designer data, never written at run time.
class ModuleSettings {
 public:
  virtual ~ModuleSettings() = default;

  // The module's own start-up step, found by name in the SDK's step graph.
  std::shared_ptr<SDKInitializationStep> ModuleInitializationStep() const;

  // The step's name (designer data).
  std::string _moduleInitializationStep;

  // A settings class that adds fields joins its own to these with std::tuple_cat.
  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("moduleInitializationStep", &ModuleSettings::_moduleInitializationStep));
  }
};

// One entry of the context selector's designer lists.
struct ModuleContextOption {
  std::string moduleKey;
  std::string contextKey;

  const std::string& ModuleKey() const { return moduleKey; }
  void ModuleKey(std::string value) { moduleKey = std::move(value); }
  const std::string& ContextKey() const { return contextKey; }
  void ContextKey(std::string value) { contextKey = std::move(value); }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("moduleKey", &ModuleContextOption::moduleKey),
                           Field("contextKey", &ModuleContextOption::contextKey));
  }
};

}  // namespace plix::core
