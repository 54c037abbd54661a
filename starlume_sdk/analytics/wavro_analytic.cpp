#include "starlume_sdk/analytics/wavro_analytic.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "engine/device.h"
#include "engine/enum_names.h"
#include "engine/invariant.h"
#include "engine/process_instance.h"
#include "engine/random.h"
#include "starlume_sdk/analytics/analytic_extensions.h"
#include "starlume_sdk/analytics/event_keys.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "starlume_sdk/analytics/stored_analytic_events.h"
#include "starlume_sdk/core/main_thread_dispatcher.h"
#include "starlume_sdk/core/sl_logger.h"

namespace starlume::analytics {
namespace {

using backend::sl::AnalyticsEvent;
using backend::sl::RequestHandler;
using backend::sl::RequestStatus;
using backend::sl::TrackAnalyticsEventsRequestHandler;
using backend::sl::WavroPlatformClient;
using backend::sl::WavroPlatformUtils;
using core::SLLogger;
using engine::invariant::ToString;

constexpr const char* kTag = "WavroAnalytic";

struct State {
  // Shared with the SL client's worker threads.
  std::mutex lock;
  std::deque<AnalyticsEvent> _analyticsEvents;
  bool _isInitialized = false;
  // Disposed after an `Init`: the platform is off for the rest of the process, and what is sent from
  // then on waits in memory only, as nothing will send it.
  bool _disposed = false;
  // The events an earlier process stored and SL did not accept are queued once, at the first `Init`.
  bool _storedEventsQueued = false;
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

// The owner of the client subscriptions.
constexpr int kSubscriber = 0;

std::shared_ptr<TrackAnalyticsEventsRequestHandler> AsBatch(const std::shared_ptr<RequestHandler>& handler) {
  return std::dynamic_pointer_cast<TrackAnalyticsEventsRequestHandler>(handler);
}

// Under the queue's lock, on the main thread. An event an earlier process stored after its flush keeps
// the session it went out in; the others take the current one, and their stored copy is written again
// with it before the client can send them.
void Flush(State& state) {
  if (state._analyticsEvents.empty()) return;
  std::vector<AnalyticsEvent> events(std::make_move_iterator(state._analyticsEvents.begin()),
                                     std::make_move_iterator(state._analyticsEvents.end()));
  state._analyticsEvents.clear();
  const auto* session = StarlumeAnalyticsController::CurrentSession();
  for (auto& event : events) {
    if (!event.__isset.gameSessionID) {
      event.__set_gameSessionID(session ? session->Id() : 0);
      StoredAnalyticEvents::Store(event);
    }
    SLLogger::Log(
        kTag, "Sending An Event With Name:" + event.name + " and data:" + WavroPlatformUtils::ToPrettyString(event));
  }
  WavroPlatformClient::TrackAnalyticsEvent(std::move(events));
}

// Puts the events an earlier process left stored ahead of this one's, once per process; one of this
// process's queued events is not taken twice.
void QueueStoredEvents(State& state) {
  if (std::exchange(state._storedEventsQueued, true)) return;
  auto stored = StoredAnalyticEvents::Load();
  std::erase_if(stored, [&state](const AnalyticsEvent& event) {
    return std::any_of(state._analyticsEvents.begin(), state._analyticsEvents.end(),
                       [&event](const AnalyticsEvent& queued) { return queued.replay_id == event.replay_id; });
  });
  state._analyticsEvents.insert(state._analyticsEvents.begin(), std::make_move_iterator(stored.begin()),
                                std::make_move_iterator(stored.end()));
}

void OnRequestSucceeded(const std::shared_ptr<RequestHandler>& handler) {
  auto batch = AsBatch(handler);
  if (!batch) return;
  auto events = batch->AnalyticsEvents();
  auto state = StateInstance::Get();
  std::lock_guard guard(state->lock);
  if (batch->Status() != RequestStatus::SuccessCompleted) {
    SLLogger::LogError(
        fmt::format("[StarlumeSelfQA] Analytic event Failed with Status:{}", engine::EnumName(batch->Status())));
    return;
  }
  for (const auto& event : events) {
    SLLogger::Log("[StarlumeSelfQA] Removing analytic event with name:" + event.name +
                  " and data:" + WavroPlatformUtils::ToPrettyString(event) + ", because event successfully sended");
    // The stored copy was written on the main thread before the client had the event, so it goes after.
    core::MainThreadDispatcher::AddMainThreadCallback(
        [replayId = event.replay_id] { StoredAnalyticEvents::Forget(replayId); }, 0, false);
  }
}

// The client keeps a batch that failed at the head of its queue and sends it again, so the events are not
// queued here a second time: that would send them once more for every failed attempt. A batch with
// invalid data the client has dropped; it is not sent again in this process, and its events stay stored
// for the next start, as every event does until SL has accepted it.
void OnRequestFailed(const std::shared_ptr<RequestHandler>& handler) {
  auto batch = AsBatch(handler);
  if (!batch) return;
  auto status = batch->Status();
  auto events = batch->AnalyticsEvents();
  auto state = StateInstance::Get();
  std::lock_guard guard(state->lock);
  for (const auto& event : events) {
    auto text = "name:" + event.name + " and data:" + WavroPlatformUtils::ToPrettyString(event);
    if (status == RequestStatus::FailedInvalidData) {
      SLLogger::LogError("[StarlumeSelfQA] Analytic event dropped for invalid data, it is not sent again. " + text);
    } else {
      SLLogger::Log("[StarlumeSelfQA] Analytic event failed, re-enqueuing those events to send them again later. " +
                    text);
    }
  }
  SLLogger::LogError(
      fmt::format("[StarlumeSelfQA] Analytic event/s Request Failed with Status:{}", engine::EnumName(status)));
}

}  // namespace

bool WavroAnalytic::IsInitialized() const { return StateInstance::Get()->_isInitialized; }

void WavroAnalytic::Init() {
  WavroPlatformClient::RequestSucceededEvent().UnsubscribeAll(&kSubscriber);
  WavroPlatformClient::RequestFailedEvent().UnsubscribeAll(&kSubscriber);
  WavroPlatformClient::RequestSucceededEvent().Subscribe(&kSubscriber, "OnRequestSucceeded", &OnRequestSucceeded);
  WavroPlatformClient::RequestFailedEvent().Subscribe(&kSubscriber, "OnRequestFailed", &OnRequestFailed);
  auto state = StateInstance::Get();
  {
    std::lock_guard guard(state->lock);
    state->_isInitialized = true;
    state->_disposed = false;
    QueueStoredEvents(*state);
    Flush(*state);
  }
  SLLogger::Log(kTag, "Initialized");
}

void WavroAnalytic::Dispose() {
  auto state = StateInstance::Get();
  std::lock_guard guard(state->lock);
  state->_disposed = state->_isInitialized;
  state->_isInitialized = false;
}

void WavroAnalytic::SendEvent(const std::string& eventName, std::optional<Parameters> parameters) {
  Parameters data = parameters ? std::move(*parameters) : Parameters{};
  AnalyticExtensions::AddPredefinedEvents(data);
  AnalyticsEvent event;
  event.__set_name(eventName);
  event.__set_data(std::move(data));
  event.__set_timestamp(ServerTimeMilliseconds());
  event.__set_replay_id(engine::Guid::NewGuid());
  event.__set_isOffline(engine::Device::Get().internetReachability == engine::NetworkReachability::NotReachable);

  auto state = StateInstance::Get();
  std::lock_guard guard(state->lock);
  if (std::find(state->_analyticsEvents.begin(), state->_analyticsEvents.end(), event) !=
      state->_analyticsEvents.end()) {
    SLLogger::LogWarning(kTag, "Replay_id:" + event.replay_id + " already pending");
    return;
  }
  state->_analyticsEvents.push_back(std::move(event));
  // Stored before this call returns, so a process killed right after it keeps the event; one that is
  // flushed now is stored by the flush, with its session.
  if (!state->_isInitialized) {
    if (!state->_disposed) StoredAnalyticEvents::Store(state->_analyticsEvents.back());
    SLLogger::Log(kTag, "Starlume SDK is not initialized yet, storing events to send when SDK initializes");
  } else if (!WavroPlatformClient::Initialized()) {
    StoredAnalyticEvents::Store(state->_analyticsEvents.back());
    SLLogger::Log(kTag, "Wavro Platform not initialized yet, storing events to send when Platform initializes");
  } else {
    Flush(*state);
  }
}

void WavroAnalytic::SendStoredEvents() {
  auto state = StateInstance::Get();
  std::lock_guard guard(state->lock);
  Flush(*state);
}

std::vector<AnalyticsEvent> WavroAnalytic::QueuedEvents() {
  auto state = StateInstance::Get();
  std::lock_guard guard(state->lock);
  return {state->_analyticsEvents.begin(), state->_analyticsEvents.end()};
}

void WavroAnalytic::SendSessionStartedEvent() {
  const auto* session = StarlumeAnalyticsController::CurrentSession();
  if (!session) return;
  SendEvent(EventKeys::KEY_SESSION_STARTED,
            Parameters{{EventKeys::KEY_SESSION_ID, ToString(session->Id())},
                       {EventKeys::KEY_SESSION_START_TIME, ToString(session->SessionStartTime())}});
}

void WavroAnalytic::SendSessionTimeEvent(const char* eventName, const char* timeKey) {
  const auto* session = StarlumeAnalyticsController::CurrentSession();
  if (!session) return;
  auto now = ServerTimeMilliseconds();
  SendEvent(eventName, Parameters{{EventKeys::KEY_SESSION_ID, ToString(session->Id())},
                                  {timeKey, ToString(now)},
                                  {EventKeys::KEY_SESSION_LENGTH, ToString(now - session->SessionStartTime())}});
}

void WavroAnalytic::SendSessionPausedEvent() {
  SendSessionTimeEvent(EventKeys::KEY_SESSION_PAUSED, EventKeys::KEY_SESSION_PAUSE_TIME);
}
void WavroAnalytic::SendSessionContinuedEvent() {
  SendSessionTimeEvent(EventKeys::KEY_SESSION_CONTINUED, EventKeys::KEY_SESSION_CONTINUE_TIME);
}
void WavroAnalytic::SendSessionEndedEvent() {
  SendSessionTimeEvent(EventKeys::KEY_SESSION_ENDED, EventKeys::KEY_SESSION_END_TIME);
}
void WavroAnalytic::SendLevelStartedEvent(std::optional<Parameters> parameters) {
  SendEvent(EventKeys::KEY_LEVEL_STARTED, std::move(parameters));
}
void WavroAnalytic::SendLevelFailedEvent(std::optional<Parameters> parameters) {
  SendEvent(EventKeys::KEY_LEVEL_FAILED, std::move(parameters));
}
void WavroAnalytic::SendLevelCompletedEvent(std::optional<Parameters> parameters) {
  SendEvent(EventKeys::KEY_LEVEL_COMPLETED, std::move(parameters));
}
void WavroAnalytic::SendCustomEvent(const std::string& eventName, std::optional<Parameters> parameters) {
  SendEvent(eventName, std::move(parameters));
}
void WavroAnalytic::SendWalletConnectedEvent(const std::string&) {
  SendEvent(EventKeys::KEY_WALLET_CONNECTED, std::nullopt);
}
void WavroAnalytic::SendWalletDisconnectedEvent(const std::string&) {
  SendEvent(EventKeys::KEY_WALLET_DISCONNECTED, std::nullopt);
}

void WavroAnalytic::Reset() {
  WavroPlatformClient::RequestSucceededEvent().UnsubscribeAll(&kSubscriber);
  WavroPlatformClient::RequestFailedEvent().UnsubscribeAll(&kSubscriber);
  StateInstance::Reset();
}

}  // namespace starlume::analytics
