/*
 * Holds the attribution module's designer data and maps it to JSON keys. The manager walks the
 * adaptor list, while adaptors fetch their milestone tokens through the `IAttributionSettings`
 * interface when an event occurs. The settings own the adaptors, which is why an adaptor may refer
 * back to them only weakly.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "sdk/attribution/attribution_adaptor.h"
#include "sdk/core/i_analytics_manager.h"
#include "sdk/core/module_settings.h"

namespace plix::attribution {

// The attribution module's settings: its start-up step, its adaptors in designer order and the
// attribution event tokens of the milestones. Designer data, never written at run time.
class AttributionSettings : public core::ModuleSettings, public core::IAttributionSettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/AttributionSettings";

  // Returns a copy of the list that shares the adaptors: changing the returned vector does not
  // change the settings, but calls on its elements reach the same objects.
  std::vector<std::shared_ptr<AttributionAdaptor>> GetAttributionAdaptors() override { return attributionAdaptors; }
  std::string GetLevel20PassedToken() override { return level20PassedToken; }
  std::string GetRewardedImpressionToken() override { return rewardedImpressionToken; }
  std::string GetInterstitialImpressionToken() override { return interstitialImpressionToken; }
  // Replaces the whole list. It does not initialize the new adaptors; that happens only in the
  // manager's `Initialize`.
  void SetAttributionAdaptors(std::vector<std::shared_ptr<AttributionAdaptor>> value) {
    attributionAdaptors = std::move(value);
  }
  void SetLevel20PassedToken(std::string value) { level20PassedToken = std::move(value); }
  void SetRewardedImpressionToken(std::string value) { rewardedImpressionToken = std::move(value); }
  void SetInterstitialImpressionToken(std::string value) { interstitialImpressionToken = std::move(value); }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    // The base class's fields come along, so the start-up step and the attribution fields are read
    // from the same asset object.
    return std::tuple_cat(
        core::ModuleSettings::JsonFields(),
        std::make_tuple(Field("attributionAdaptors", &AttributionSettings::attributionAdaptors),
                        Field("level20PassedToken", &AttributionSettings::level20PassedToken),
                        Field("rewardedImpressionToken", &AttributionSettings::rewardedImpressionToken),
                        Field("interstitialImpressionToken", &AttributionSettings::interstitialImpressionToken)));
  }

 private:
  std::vector<std::shared_ptr<AttributionAdaptor>> attributionAdaptors;
  // Empty unless the asset or a setter fills it, and the adaptor then tracks no event for that
  // milestone. The same holds for the two tokens below.
  std::string level20PassedToken;
  std::string rewardedImpressionToken;
  std::string interstitialImpressionToken;
};

}  // namespace plix::attribution
