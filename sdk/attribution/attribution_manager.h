#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/enum_names.h"
#include "sdk/attribution/attribution_settings.h"
#include "sdk/core/i_analytics_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"

namespace plix::attribution {

// The SDK's attribution module: it starts each adaptor of its settings, and once its start-up step has
// reported (after every adaptor's own handler of that step) it completes. Pauses and consent go on to
// every adaptor. With attribution switched off it starts nothing and never completes.
class AttributionManager
    : public core::ModuleBase<core::IAttributionManager, core::IAttributionSettings, AttributionSettings>,
      public core::ModuleContext<core::module_keys::Attribution> {
 public:
  enum class SupportedContextKeys { Base };

  ~AttributionManager() override;

  // The settings must be an `AttributionSettings`; another kind throws std::bad_cast.
  void Initialize(std::shared_ptr<core::IAttributionSettings> settings) override;
  void SetConsent(bool isConsentGranted) override;
  void OnApplicationPause(bool pause) override;
  // True while attribution is off; otherwise whether every adaptor is ready.
  bool IsAdaptersReady();

 private:
  bool AttributionEnabled() const;
  void OnModulesLoaded();

  std::shared_ptr<core::SDKInitializationStep> moduleStep_;
};

}  // namespace plix::attribution

template <>
struct engine::EnumNames<plix::attribution::AttributionManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 1> names{"Base"};
};
