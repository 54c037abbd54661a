/*
 * Plain settings record read from a JSON asset, with a table that ties each JSON key to its
 * member.
 */
#pragma once

#include <string>
#include <string_view>

#include "engine/json.h"

namespace plix::core {

// The SDK's global switches (designer data, never written at run time).
struct PlixGlobalConfig {
  static constexpr std::string_view AssetPath = "Plix/PlixGlobalConfig";

  std::string iosAppId;
  std::string buildNumber;
  // All four switches start off, so the default-constructed config that PlixGameManager begins
  // with enables none of them.
  bool analyticsEnabled = false;
  bool advertisementEnabled = false;
  bool attributionEnabled = false;
  bool abTestingEnabled = false;

  // A new member needs an entry here to be read. The quoted strings are the asset's keys, so
  // changing one breaks existing assets.
  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("iosAppId", &PlixGlobalConfig::iosAppId),
                           Field("buildNumber", &PlixGlobalConfig::buildNumber),
                           Field("analyticsEnabled", &PlixGlobalConfig::analyticsEnabled),
                           Field("advertisementEnabled", &PlixGlobalConfig::advertisementEnabled),
                           Field("attributionEnabled", &PlixGlobalConfig::attributionEnabled),
                           Field("abTestingEnabled", &PlixGlobalConfig::abTestingEnabled));
  }
};

}  // namespace plix::core
