/*
 * Drives the adaptors through start-up, pauses and consent. `Initialize` starts them and then
 * waits for the start-up step, whose report leads to `OnModulesLoaded` and completion. Calls to
 * adaptors go through `ForEach`, which keeps one failure from stopping the rest, and the enabled
 * flag is read anew at each entry point.
 */
#include "sdk/attribution/attribution_manager.h"

#include <fmt/format.h>

#include "engine/caught_error.h"
#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::attribution {
namespace {

constexpr const char* kOnModulesLoaded = "OnModulesLoaded";

// Runs `call` on every adaptor; one that fails is logged and the others still get the call.
template <class Call>
void ForEach(const std::shared_ptr<AttributionSettings>& settings, std::string_view operation, const Call& call) {
  if (!settings) return;
  // The getter returns a copy of the list, so an adaptor's call cannot invalidate this loop by
  // changing the settings.
  for (const auto& adaptor : settings->GetAttributionAdaptors()) {
    if (!adaptor) continue;
    if (auto error = engine::RunCatching([&] { call(*adaptor); })) {
      engine::Log::Error(fmt::format("[ATTRIBUTION] {} failed in {}: {}.", adaptor->Name(), operation, error->message));
    }
  }
}

}  // namespace

AttributionManager::~AttributionManager() {
  // The subscribed handler captures `this` and must not outlive the manager.
  if (moduleStep_) moduleStep_->Initialized().UnsubscribeAll(this);
}

bool AttributionManager::AttributionEnabled() const {
  auto* hub = core::PlixGameManager::Instance();
  // Without a hub, attribution counts as switched off.
  return hub && hub->PlixGlobalConfig()->attributionEnabled;
}

void AttributionManager::Initialize(std::shared_ptr<core::IAttributionSettings> given) {
  initRequested = true;
  engine::Log::Info("[ATTRIBUTION] Attribution Manager Initialize");
  settings = core::SettingsAs<AttributionSettings>(given);
  if (!AttributionEnabled()) {
    engine::Log::Warning("[ATTRIBUTION] Attribution module is disabled, skipping adaptor initializations.");
    return;
  }
  if (!settings) {
    engine::Log::Error("[ATTRIBUTION] The attribution module has no settings, so it never starts.");
    return;
  }
  // Must precede the subscription below: adaptors subscribe to the step here, and their handlers
  // are meant to run before the manager's.
  ForEach(settings, "Initialize", [this](AttributionAdaptor& adaptor) { adaptor.Initialize(settings); });
  moduleStep_ = GetInitializationStep();
  if (!moduleStep_) {
    engine::Log::Error("[ATTRIBUTION] The attribution module has no start-up step, so it never starts.");
    return;
  }
  moduleStep_->Initialized().Subscribe(this, kOnModulesLoaded, [this] { OnModulesLoaded(); });
}

void AttributionManager::OnModulesLoaded() {
  // One report is enough; this keeps adaptors from being told twice and the module from completing
  // twice.
  if (moduleStep_) moduleStep_->Initialized().Unsubscribe(this, kOnModulesLoaded);
  if (!AttributionEnabled()) {
    engine::Log::Warning("[ATTRIBUTION] Attribution module is disabled, skipping on modules loaded callback.");
    return;
  }
  ForEach(settings, "OnModulesLoaded", [](AttributionAdaptor& adaptor) { adaptor.OnModulesLoaded(); });
  // Reached even if an adaptor threw, since `ForEach` logs the error and goes on.
  CompleteInit();
}

void AttributionManager::OnApplicationPause(bool pause) {
  if (!AttributionEnabled()) return;
  engine::Log::Info("[ATTRIBUTION] Attribution Manager Paused");
  ForEach(settings, "OnApplicationPause", [pause](AttributionAdaptor& adaptor) { adaptor.OnApplicationPause(pause); });
}

void AttributionManager::SetConsent(bool isConsentGranted) {
  if (!AttributionEnabled()) return;
  ForEach(settings, "SetConsent",
          [isConsentGranted](AttributionAdaptor& adaptor) { adaptor.SetConsent(isConsentGranted); });
}

bool AttributionManager::IsAdaptersReady() {
  // Nothing has to be waited for when attribution is off, so callers are not held up.
  if (!AttributionEnabled()) return true;
  if (!settings) return false;
  for (const auto& adaptor : settings->GetAttributionAdaptors()) {
    // A null entry counts as not ready, although `ForEach` merely skips it. An empty list is
    // ready.
    if (!adaptor || !adaptor->IsAdapterReady()) return false;
  }
  return true;
}

}  // namespace plix::attribution
