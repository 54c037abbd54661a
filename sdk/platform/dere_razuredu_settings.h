#pragma once

#include <string>
#include <tuple>

#include "backend/kelto/dere_razuredu_client.h"
#include "engine/json.h"

namespace plix::platform {

using EnvironmentMode = backend::kelto::EnvironmentMode;

// The platform bridge's designer data, the asset "DereRazureduSettings". The API keys are
// configuration values, never built into the code.
struct DereRazureduSettings {
  static constexpr const char* AssetPath = "DereRazureduSettings";

  // The backend API key on Android, and on every other platform.
  std::string ApiKeyAndroid;
  std::string ApiKeyIOS;
  // The template the runner object is made from; empty for a plain object with the runner.
  std::string RunnerTemplate;
  // Routes the console output into the engine log; also handed to the backend client.
  bool DebugMode = false;
  // Which of the backend's endpoints the client talks to.
  EnvironmentMode Environment = EnvironmentMode::Sandbox;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("ApiKeyAndroid", &DereRazureduSettings::ApiKeyAndroid),
                           Field("ApiKeyIOS", &DereRazureduSettings::ApiKeyIOS),
                           Field("RunnerTemplate", &DereRazureduSettings::RunnerTemplate),
                           Field("DebugMode", &DereRazureduSettings::DebugMode),
                           Field("Environment", &DereRazureduSettings::Environment));
  }
};

}  // namespace plix::platform
