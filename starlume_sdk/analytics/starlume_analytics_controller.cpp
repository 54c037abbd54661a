/*
 * Runs the session, level and play time state behind the SDK's analytics and passes each event to
 * every sink. Init creates the session, starts the sinks, subscribes to wallet and login notices
 * and then sends the session start; application pause and quit drive the later session events.
 * Level events update the attempt and the play clock first and fan out afterwards, because sinks
 * may read that state back through the static accessors. All of it sits in one process-wide State,
 * reached by static methods.
 */
#include "starlume_sdk/analytics/starlume_analytics_controller.h"

#include "engine/process_instance.h"
#include "starlume_sdk/analytics/firebase_analytic.h"
#include "starlume_sdk/analytics/wavro_analytic.h"
#include "starlume_sdk/core/sdk_classes.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/starlume_controller.h"

namespace starlume::analytics {
namespace {

using core::SLLogger;
using core::SLPlatformController;
using core::StarlumeController;

constexpr const char* kTag = "AnalyticsController";

struct State {
  bool _isInitialized = false;
  // Filled by the first call of Analytics(), not by Init.
  std::vector<std::shared_ptr<IAnalytic>> _analytics;
  // The current or last attempt; it outlives the level's end until the next start replaces it.
  std::unique_ptr<analytics::LevelData> _levelData;
  std::unique_ptr<analytics::PlayData> _playData;
  // Null until Init; replaced whole at each later platform login, which also clears its paused
  // flag.
  std::unique_ptr<SessionData> CurrentSession;
  engine::Event<> Initialized;
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

// The owner of the controller's subscriptions.
constexpr int kSubscriber = 0;

// Calls the sinks one after another in list order, on the caller's thread. Analytics() builds the
// list if needed, so an event sent before Init still reaches the sinks, and FirebaseAnalytic
// stores it.
template <class F>
void FanOut(F&& send) {
  for (const auto& sink : StarlumeAnalyticsController::Analytics()) send(*sink);
}

void OnWalletConnectedToPolygon(const std::string& address) {
  FanOut([&](IAnalytic& sink) { sink.SendWalletConnectedEvent(address); });
}

void OnWalletDisconnected(const std::string& address) {
  FanOut([&](IAnalytic& sink) { sink.SendWalletDisconnectedEvent(address); });
}

// A later login starts a new session without an event.
void OnWavroPlatformLoggedIn() { StateInstance::Get()->CurrentSession = std::make_unique<SessionData>(); }

}  // namespace

bool StarlumeAnalyticsController::IsInitialized() const { return StateInstance::Get()->_isInitialized; }

void StarlumeAnalyticsController::Init() {
  auto state = StateInstance::Get();
  // Has to come before the session start event below: FirebaseAnalytic drops session events while
  // there is no session.
  state->CurrentSession = std::make_unique<SessionData>();
  // Called only to create the play data now instead of at first use.
  PlayData();
  for (const auto& sink : Analytics()) sink->Init();
  // The address of kSubscriber, not its value, identifies these subscriptions; Dispose and Reset
  // remove them by the same address.
  StarlumeController::WalletConnectedToPolygon().Subscribe(&kSubscriber, "OnWalletConnectedToPolygon",
                                                           &OnWalletConnectedToPolygon);
  StarlumeController::WalletDisconnected().Subscribe(&kSubscriber, "OnWalletDisconnected", &OnWalletDisconnected);
  SLPlatformController::WavroPlatformLoggedIn().Subscribe(&kSubscriber, "OnWavroPlatformLoggedIn",
                                                          &OnWavroPlatformLoggedIn);
  state->_isInitialized = true;
  // Listeners run before the session start event goes out, so an event sent from a listener
  // precedes it.
  state->Initialized.Invoke();
  SendSessionStartedEvent();
}

void StarlumeAnalyticsController::Dispose() {
  for (const auto& sink : Analytics()) sink->Dispose();
  StarlumeController::WalletConnectedToPolygon().UnsubscribeAll(&kSubscriber);
  StarlumeController::WalletDisconnected().UnsubscribeAll(&kSubscriber);
  SLPlatformController::WavroPlatformLoggedIn().UnsubscribeAll(&kSubscriber);
}

void StarlumeAnalyticsController::OnApplicationPause(bool pauseStatus) {
  if (pauseStatus) {
    SendSessionPausedEvent();
  } else {
    SendSessionContinuedEvent();
  }
}

void StarlumeAnalyticsController::OnApplicationQuit() { SendSessionEndedEvent(); }

engine::Event<>& StarlumeAnalyticsController::Initialized() { return StateInstance::Get()->Initialized; }

void StarlumeAnalyticsController::SendSessionStartedEvent() {
  FanOut([](IAnalytic& sink) { sink.SendSessionStartedEvent(); });
}

// Before `Init` there is no session to pause or continue: only the play time follows.
void StarlumeAnalyticsController::SendSessionPausedEvent() {
  // Stops the play clock ahead of the checks below, so a repeated pause is harmless to it: a
  // stopped watch ignores another stop.
  PlayData().PausePlaying();
  auto& session = StateInstance::Get()->CurrentSession;
  if (!session) return;
  if (session->IsPaused()) {
    SLLogger::Log("[" + std::string(kTag) + "] Current Session Is Already Paused, Cannot Send Pause Event");
    return;
  }
  // Marked before the fan-out, so a second pause notice finds the session paused and sends
  // nothing.
  session->PauseSession();
  FanOut([](IAnalytic& sink) { sink.SendSessionPausedEvent(); });
}

void StarlumeAnalyticsController::SendSessionContinuedEvent() {
  // Restarts the watches only if a level was being played; between levels the play clock stays
  // still.
  PlayData().ContinuePlaying();
  auto& session = StateInstance::Get()->CurrentSession;
  if (!session) return;
  if (!session->IsPaused()) {
    SLLogger::Log("[" + std::string(kTag) + "] Current Session Is NOT Paused, Cannot Send Continue Event");
    return;
  }
  session->ContinueSession();
  FanOut([](IAnalytic& sink) { sink.SendSessionContinuedEvent(); });
}

void StarlumeAnalyticsController::SendSessionEndedEvent() {
  FanOut([](IAnalytic& sink) { sink.SendSessionEndedEvent(); });
}

void StarlumeAnalyticsController::SendLevelStartedEvent(std::optional<Parameters> parameters) {
  // A new attempt comes first, so sinks that read the replay id during the fan-out get this
  // level's id and not the last one's. The type needs its namespace because the method LevelData
  // hides the class name here.
  StateInstance::Get()->_levelData = std::make_unique<analytics::LevelData>();
  PlayData().StartPlaying();
  // Passed as an lvalue to a by-value parameter, so each sink gets its own copy and can add to it
  // without changing what the next one sees.
  FanOut([&](IAnalytic& sink) { sink.SendLevelStartedEvent(parameters); });
}

void StarlumeAnalyticsController::SendLevelFailedEvent(std::optional<Parameters> parameters) {
  // Ends the clock before the fan-out, so every sink reads the same final level time. The level
  // data is left in place, so the replay id still matches the start event.
  PlayData().EndPlaying();
  FanOut([&](IAnalytic& sink) { sink.SendLevelFailedEvent(parameters); });
}

void StarlumeAnalyticsController::SendLevelCompletedEvent(std::optional<Parameters> parameters) {
  PlayData().EndPlaying();
  FanOut([&](IAnalytic& sink) { sink.SendLevelCompletedEvent(parameters); });
}

void StarlumeAnalyticsController::SendCustomEvent(const std::string& eventName, std::optional<Parameters> parameters) {
  FanOut([&](IAnalytic& sink) { sink.SendCustomEvent(eventName, parameters); });
}

// Never null, but the reference is good only until the next level start replaces the object.
analytics::LevelData& StarlumeAnalyticsController::LevelData() {
  auto& levelData = StateInstance::Get()->_levelData;
  if (!levelData) levelData = std::make_unique<analytics::LevelData>();
  return *levelData;
}

analytics::PlayData& StarlumeAnalyticsController::PlayData() {
  auto& playData = StateInstance::Get()->_playData;
  if (!playData) playData = std::make_unique<analytics::PlayData>();
  return *playData;
}

const std::vector<std::shared_ptr<IAnalytic>>& StarlumeAnalyticsController::Analytics() {
  auto& sinks = StateInstance::Get()->_analytics;
  if (sinks.empty()) {
    // The order here is the order in which sinks are initialised, disposed and sent events.
    sinks.push_back(std::make_shared<FirebaseAnalytic>());
    sinks.push_back(std::make_shared<WavroAnalytic>());
  }
  return sinks;
}

// Null before Init. Don't keep the pointer: a platform login replaces the session and frees the
// old one.
const SessionData* StarlumeAnalyticsController::CurrentSession() { return StateInstance::Get()->CurrentSession.get(); }

void StarlumeAnalyticsController::Reset() {
  // The subscriptions belong to other controllers' events, so dropping the state below wouldn't
  // remove them.
  StarlumeController::WalletConnectedToPolygon().UnsubscribeAll(&kSubscriber);
  StarlumeController::WalletDisconnected().UnsubscribeAll(&kSubscriber);
  SLPlatformController::WavroPlatformLoggedIn().UnsubscribeAll(&kSubscriber);
  FirebaseAnalytic::Reset();
  WavroAnalytic::Reset();
  StateInstance::Reset();
}

void RegisterAnalyticsSdkClasses() {
  core::RegisterSdkClass<StarlumeAnalyticsController>(core::SdkClass::StarlumeAnalyticsController);
}

}  // namespace starlume::analytics
