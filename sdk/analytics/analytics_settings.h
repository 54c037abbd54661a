#pragma once

#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "sdk/analytics/analytics_adaptor.h"
#include "sdk/core/i_analytics_manager.h"
#include "sdk/core/module_settings.h"

namespace plix::analytics {

// The analytics module's settings: its start-up step and the adaptors it fans every event out to, in
// designer order. Designer data, never written at run time.
class AnalyticsSettings : public core::ModuleSettings, public core::IAnalyticsSettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/AnalyticsSettings";

  std::vector<std::shared_ptr<AnalyticsAdaptor>> GetAnalyticsAdapters() override { return analyticsAdaptors; }
  void SetAnalyticsAdaptors(std::vector<std::shared_ptr<AnalyticsAdaptor>> adaptors) {
    analyticsAdaptors = std::move(adaptors);
  }
  // Whether any listed adaptor is a T.
  template <class T>
  bool HasAnalyticsAdapter() const {
    for (const auto& adaptor : analyticsAdaptors) {
      if (std::dynamic_pointer_cast<T>(adaptor)) return true;
    }
    return false;
  }

  static constexpr auto JsonFields() {
    return std::tuple_cat(
        core::ModuleSettings::JsonFields(),
        std::make_tuple(engine::json::Field("analyticsAdaptors", &AnalyticsSettings::analyticsAdaptors)));
  }

 private:
  std::vector<std::shared_ptr<AnalyticsAdaptor>> analyticsAdaptors;
};

}  // namespace plix::analytics
