#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "sdk/core/i_consent_manager.h"
#include "sdk/core/sdk_initialization_step.h"
#include "sdk/platform/app_properties.h"

namespace standin::ads {
struct SdkConfiguration;
}

namespace plix::core {

// Builds the app properties and starts the platform bridge; reports after the bridge's first
// successful backend login.
class PlixSDKInitializationStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;
  static constexpr std::string_view InstallTimeKey = "plix_install_time";
  static constexpr std::string_view PlixSDKVersion = "2.0.0";

  // `buildNumber` of the global config; 0, with a warning, when it is not a whole number.
  static int BuildNumber();
  // The stored install time, stamped with the server time when there is none yet (or when the stored
  // text cannot be read).
  static std::int64_t InstallTime();
  static platform::PlixSessionProperties SessionProperties();

 protected:
  void InternalStep() override;
};

// Reports once the platform bridge has loaded its stored records and pending events, without waiting
// for a backend login: from then on a tracked backend event is kept by the bridge, not only in memory.
class PlatformBridgeReadyStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;

 protected:
  void InternalStep() override;
};

// Runs the consent module's consent request on the hub; reports when consent is first applied.
class ConsentInitializationStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;

 protected:
  void InternalStep() override;

 private:
  std::weak_ptr<IConsentManager> consent_;
};

// Configures and starts the ad mediation SDK; reports when the SDK has initialised. After every
// backend login it hands the player's id to the SDK.
class MAXSDKInitializationStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;

 protected:
  void InternalStep() override;

 private:
  void OnSdkInitialized(const standin::ads::SdkConfiguration& configuration);
};

// Checks the app analytics SDK's dependencies.
class FirebaseSDKInitializationStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;

 protected:
  void InternalStep() override;
};

// Sets the app analytics SDK's two user properties.
class FirebaseAnalyticsInitializationStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;

 protected:
  void InternalStep() override;
};

// Hands the A/B defaults to the remote configuration, fetches and activates; reports when the
// activation has ended, whether or not the fetch and activation succeeded.
class FirebaseABTestingInitializationStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;

 protected:
  void InternalStep() override;
};

// Initialises the social SDK if needed and activates the app.
class FacebookSDKInitializationStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;

 protected:
  void InternalStep() override;
};

// Sets the game analytics SDK's build label and initialises it.
class GameAnalyticsSDKInitializationStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;

 protected:
  void InternalStep() override;
};

class AdjustSDKInitializationStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;
};

// The ad module's own step; the ad module waits for its provider step, the ad mediation SDK's.
class AdManagerInitializationStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;
  const std::shared_ptr<SDKInitializationStep>& ProviderInitStep() const { return _providerInitStep; }
  void ProviderInitStep(std::shared_ptr<SDKInitializationStep> step) { _providerInitStep = std::move(step); }

 private:
  std::shared_ptr<SDKInitializationStep> _providerInitStep;
};

// Whether this build is a debug build (the ad SDK's verbose logging and debugger follow it).
constexpr bool IsDebugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

}  // namespace plix::core
