/*
 * Resolves a module's start-up step anew on each call; a step found by name is not stored in
 * step_.
 */
#include "sdk/core/module_settings.h"

namespace plix::core {

std::shared_ptr<SDKInitializationStep> ModuleSettings::ModuleInitializationStep() const {
  return step_ ? step_ : SDKInitializationStepGraph::Find(_moduleInitializationStep);
}

}  // namespace plix::core
