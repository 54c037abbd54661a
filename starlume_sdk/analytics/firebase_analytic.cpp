/*
 * Turns the SDK's analytics calls into named events with typed parameters and passes them to the
 * app analytics SDK through one queue. The Send methods build an EventArgs and hand it to
 * SendEvent, which queues it and, once Init has run, calls Flush. Flush checks consent, sets the
 * user id once and then empties the queue in order. The queue and flags live in a process-wide
 * State, not in the object, so separate instances of the sink share them.
 */
#include "starlume_sdk/analytics/firebase_analytic.h"

#include <deque>

#include "backend/sl/wavro_platform_client.h"
#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/process_instance.h"
#include "sdk/platform/dere_razuredu.h"
#include "starlume_sdk/analytics/event_keys.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_version.h"

namespace starlume::analytics {
namespace {

using core::SLLogger;
using engine::invariant::ToString;
using standin::app_analytics::AppAnalyticsSdk;
using standin::app_analytics::Parameter;

constexpr const char* kTag = "FirebaseAnalytic";

struct State {
  std::deque<FirebaseAnalytic::EventArgs> _analyticsEvents;
  bool _isInitialized = false;
  // Guards the one-time user id step in Flush, which comes ahead of the first queued event.
  bool userIdSet = false;
  // Keeps the waiting message to one log line; without it each event sent before consent would log
  // it again.
  bool toldWaiting = false;
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

// The player's analytics consent as the publisher SDK stores it.
bool AnalyticsConsent() {
  auto consent = plix::platform::DereRazuredu::UserConsentData();
  // A missing consent record counts as a refusal.
  return consent && consent->AnalyticsConsent;
}

// Without the player's analytics consent nothing reaches the app analytics SDK: events wait.
void Flush() {
  auto state = StateInstance::Get();
  // An empty queue alone is no reason to leave: on the first pass the user id step is still due.
  if (state->_analyticsEvents.empty() && state->userIdSet) return;
  if (!AnalyticsConsent()) {
    if (!state->toldWaiting) SLLogger::Log(kTag, "No analytics consent, storing events until it is given");
    state->toldWaiting = true;
    // The queue is kept as it is. Nothing here watches for consent, so waiting events leave on the
    // first Flush after it is given, which comes from Init or from the next SendEvent.
    return;
  }
  auto sdk = AppAnalyticsSdk::Get();
  if (!state->userIdSet) {
    if (auto login = backend::sl::WavroPlatformClient::LoginResponse()) sdk->SetUserId(login->slUserID);
    state->userIdSet = true;
  }
  while (!state->_analyticsEvents.empty()) {
    // Moved out and popped before the SDK call, so no event is handed over twice, even if that
    // call were to queue another one.
    auto event = std::move(state->_analyticsEvents.front());
    state->_analyticsEvents.pop_front();
    if (event.Parameters) {
      sdk->LogEvent(event.EventId, *event.Parameters);
    } else {
      sdk->LogEvent(event.EventId);
    }
    SLLogger::Log(kTag, "Sending An Event With Id:" + event.EventId);
  }
}

}  // namespace

bool FirebaseAnalytic::IsInitialized() const { return StateInstance::Get()->_isInitialized; }

void FirebaseAnalytic::Init() {
  auto sdk = AppAnalyticsSdk::Get();
  sdk->SetUserProperty("starlume_version", std::string(core::StarlumeVersion::STARLUME_VERSION));
  sdk->SetUserProperty("starlume_app_version", engine::Device::Get().applicationVersion);
  StateInstance::Get()->_isInitialized = true;
  // Runs after the user properties are set, so events stored before Init reach the SDK behind
  // them.
  Flush();
  SLLogger::Log(kTag, "Initialized");
}

// Queued events survive this; new ones are stored again until the next Init.
void FirebaseAnalytic::Dispose() { StateInstance::Get()->_isInitialized = false; }

void FirebaseAnalytic::SendEvent(EventArgs event) {
  auto state = StateInstance::Get();
  // Queued even when it could go out at once, so a new event can't overtake older ones still
  // waiting.
  state->_analyticsEvents.push_back(std::move(event));
  if (state->_isInitialized) {
    Flush();
  } else {
    SLLogger::Log(kTag, "Starlume SDK is not initialized yet, storing events to send when SDK initializes");
  }
}

std::size_t FirebaseAnalytic::QueuedCount() { return StateInstance::Get()->_analyticsEvents.size(); }

void FirebaseAnalytic::SendSessionStartedEvent() {
  const auto* session = StarlumeAnalyticsController::CurrentSession();
  // Without a session there is no id to report, so the event is dropped, not queued.
  if (!session) return;
  SendEvent({EventKeys::KEY_SESSION_STARTED,
             std::vector<Parameter>{{EventKeys::KEY_SESSION_ID, ToString(session->Id())},
                                    {EventKeys::KEY_SESSION_START_TIME, ToString(session->SessionStartTime())}}});
}

void FirebaseAnalytic::SendSessionTimeEvent(const char* eventName, const char* timeKey) {
  const auto* session = StarlumeAnalyticsController::CurrentSession();
  if (!session) return;
  // Read once, so the reported time and length agree, and read before queueing, so a wait for
  // consent doesn't stretch them. A session started at 1000000 and paused at 1065000 reports a
  // length of 65000. The length is passed as a number, the id and time as text.
  auto now = ServerTimeMilliseconds();
  SendEvent({eventName, std::vector<Parameter>{{EventKeys::KEY_SESSION_ID, ToString(session->Id())},
                                               {timeKey, ToString(now)},
                                               {EventKeys::KEY_SESSION_LENGTH, now - session->SessionStartTime()}}});
}

void FirebaseAnalytic::SendSessionPausedEvent() {
  SendSessionTimeEvent(EventKeys::KEY_SESSION_PAUSED, EventKeys::KEY_SESSION_PAUSE_TIME);
}
void FirebaseAnalytic::SendSessionContinuedEvent() {
  SendSessionTimeEvent(EventKeys::KEY_SESSION_CONTINUED, EventKeys::KEY_SESSION_CONTINUE_TIME);
}
void FirebaseAnalytic::SendSessionEndedEvent() {
  SendSessionTimeEvent(EventKeys::KEY_SESSION_ENDED, EventKeys::KEY_SESSION_END_TIME);
}

void FirebaseAnalytic::SendMapEvent(const std::string& eventName,
                                    const std::optional<analytics::Parameters>& parameters) {
  // No map and an empty map take different paths: the first ends in LogEvent without a parameter
  // argument, the second in LogEvent with an empty list.
  if (!parameters) {
    SendEvent({eventName, std::nullopt});
    return;
  }
  std::vector<Parameter> converted;
  converted.reserve(parameters->size());
  // Values stay text, even numeric ones, and keep the order in which the map yields them.
  for (const auto& [key, value] : *parameters) converted.push_back({key, value});
  SendEvent({eventName, std::move(converted)});
}

void FirebaseAnalytic::SendLevelStartedEvent(std::optional<Parameters> parameters) {
  SendMapEvent(EventKeys::KEY_LEVEL_STARTED, parameters);
}
void FirebaseAnalytic::SendLevelFailedEvent(std::optional<Parameters> parameters) {
  SendMapEvent(EventKeys::KEY_LEVEL_FAILED, parameters);
}
void FirebaseAnalytic::SendLevelCompletedEvent(std::optional<Parameters> parameters) {
  SendMapEvent(EventKeys::KEY_LEVEL_COMPLETED, parameters);
}
void FirebaseAnalytic::SendCustomEvent(const std::string& eventName, std::optional<Parameters> parameters) {
  SendMapEvent(eventName, parameters);
}

void FirebaseAnalytic::SendWalletConnectedEvent(const std::string& walletAddress) {
  SendEvent({EventKeys::KEY_WALLET_CONNECTED, std::vector<Parameter>{{EventKeys::KEY_WALLET_ADDRESS, walletAddress}}});
}
void FirebaseAnalytic::SendWalletDisconnectedEvent(const std::string& walletAddress) {
  SendEvent(
      {EventKeys::KEY_WALLET_DISCONNECTED, std::vector<Parameter>{{EventKeys::KEY_WALLET_ADDRESS, walletAddress}}});
}

// Replaces the whole state, so the initialised, user id and waiting flags go along with the queue.
void FirebaseAnalytic::Reset() { StateInstance::Reset(); }

}  // namespace starlume::analytics
