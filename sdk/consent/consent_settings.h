#pragma once

#include <string_view>

#include "sdk/core/i_module.h"
#include "sdk/core/module_settings.h"

namespace plix::consent {

// The consent module's settings: its start-up step and nothing more.
class ConsentSettings : public core::ModuleSettings, public core::IConsentSettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/ConsentSettings";
};

}  // namespace plix::consent
