/*
 * Gets a service's host name out of a settings asset, with JsonFields tying the JSON key to the
 * member that the loader fills.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "engine/json.h"
#include "engine/resources.h"
#include "engine/result.h"

namespace backend::runtime {

// The live host name of one service, a setting: "Backend/Kelto" and "Backend/SL".
struct EndpointSettings {
  std::string domain;

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("Domain", &EndpointSettings::domain));
  }

  // A failed load passes its error on, and an empty name becomes an error that quotes the asset
  // path, so a successful result is never an empty string.
  static engine::Result<std::string> LoadDomain(std::string_view assetPath) {
    auto settings = engine::Resources::Load<EndpointSettings>(assetPath);
    if (!settings) return engine::Error{settings.error()};
    if ((*settings)->domain.empty()) return engine::Error{"asset " + std::string(assetPath) + " names no Domain"};
    return (*settings)->domain;
  }
};

inline constexpr const char* kKeltoEndpointAsset = "Backend/Kelto";
inline constexpr const char* kSlEndpointAsset = "Backend/SL";

}  // namespace backend::runtime
