#include "sdk/core/module_settings.h"

namespace plix::core {

std::shared_ptr<SDKInitializationStep> ModuleSettings::ModuleInitializationStep() const {
  return SDKInitializationStepGraph::Find(_moduleInitializationStep);
}

}  // namespace plix::core
