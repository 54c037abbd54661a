#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "engine/json.h"
#include "sdk/core/sdk_initialization_step.h"

namespace plix::core {

// Base of every module's settings: designer data, never written at run time.
class ModuleSettings {
 public:
  virtual ~ModuleSettings() = default;

  // The module's own start-up step: the one given, else the one found by name in the SDK's step graph.
  std::shared_ptr<SDKInitializationStep> ModuleInitializationStep() const;
  // Gives the step itself, as a scene that holds the step object does.
  void ModuleInitializationStep(std::shared_ptr<SDKInitializationStep> step) { step_ = std::move(step); }

  // The step's name (designer data).
  std::string _moduleInitializationStep;

  // A settings class that adds fields joins its own to these with std::tuple_cat.
  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("moduleInitializationStep", &ModuleSettings::_moduleInitializationStep));
  }

 private:
  std::shared_ptr<SDKInitializationStep> step_;
};

// A module's own settings class from the settings interface the hub hands it: none stays none, and
// settings of another class throw std::bad_cast.
template <class Settings, class Interface>
std::shared_ptr<Settings> SettingsAs(const std::shared_ptr<Interface>& given) {
  auto own = std::dynamic_pointer_cast<Settings>(given);
  if (given && !own) throw std::bad_cast();
  return own;
}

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
