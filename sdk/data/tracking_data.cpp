/*
 * Runs sessions as a two-state machine over _visible: a pause or continue notice must flip it, and
 * only an accepted notice moves the focus times and raises events. ProcessAppContinue resumes the
 * session or calls StartNewSession, judging by the focus-lost time that the last pause,
 * PauseAtLastKnownTime or ResetFocusTimes left behind. Session events pass through
 * DispatchSessionEvent, which adds the session number and follows with a state update read from
 * the player-model records. The flag for the first session event is shared by the whole process.
 */
#include "sdk/data/tracking_data.h"

#include <algorithm>
#include <limits>

#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/random.h"
#include "sdk/core/initialization_steps.h"
#include "sdk/data/advertisement_data.h"
#include "sdk/data/game_data.h"
#include "sdk/data/player_model_records.h"
#include "sdk/data/record_services.h"

namespace plix::data {
namespace {

using core::GameEventType;
using engine::invariant::ToString;

bool g_didSendFirstSessionEvent = false;

// Leads the entries of the session pause, continue, end and start events.
const std::string Version(core::PlixSDKInitializationStep::PlixSDKVersion);

std::string FirstFlag() { return std::string(ToString(!g_didSendFirstSessionEvent)); }

// The number of session records, as the session events carry it.
std::string SessionNo() {
  return ToString(static_cast<std::uint64_t>(PlayerModelRecords::Get()->RecordCount(PlayerModelContainer::Session)));
}

int SecondsSince(std::int64_t time) {
  // Division drops the rest, so 1999 ms gives 1. An unset time of -1 gives roughly the Unix time
  // in seconds.
  auto seconds = (ServerNow() - time) / 1000;
  // The range is checked in 64 bits before the cast; a result too low for an int also returns the
  // maximum.
  if (seconds > std::numeric_limits<int>::max() || seconds < std::numeric_limits<int>::min()) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(seconds);
}

}  // namespace

TrackingData::TrackingData() = default;

TrackingData::TrackingData(int sessionCountAllTime, int interstitialCountForCurrentDay,
                           int interstitialCountForCurrentSession, std::int64_t sessionStartTime,
                           std::int64_t sessionEndTime, std::int64_t lastFocusGainedTime,
                           std::int64_t lastFocusLostTime, std::int64_t sessionLength, std::int64_t lastActiveDay,
                           std::int64_t lastInterstitialImpressionTime, bool visible, std::int64_t sessionID,
                           double iapRevenue)
    : _sessionCountAllTime(sessionCountAllTime),
      _interstitialCountForCurrentDay(interstitialCountForCurrentDay),
      _interstitialCountForCurrentSession(interstitialCountForCurrentSession),
      _sessionStartTime(sessionStartTime),
      _sessionEndTime(sessionEndTime),
      _lastFocusGainedTime(lastFocusGainedTime),
      _lastFocusLostTime(lastFocusLostTime),
      _sessionLength(sessionLength),
      _sessionID(sessionID),
      _lastActiveDay(lastActiveDay),
      _lastInterstitialImpressionTime(lastInterstitialImpressionTime),
      _visible(visible),
      _iapRevenue(iapRevenue) {}

void TrackingData::StoreDefaultData() { StoreRecord(storageKey, TrackingData()); }

bool TrackingData::DidSendFirstSessionEvent() { return g_didSendFirstSessionEvent; }
void TrackingData::DidSendFirstSessionEvent(bool sent) { g_didSendFirstSessionEvent = sent; }

int TrackingData::SecondsSinceLastLogin() const { return SecondsSince(_sessionStartTime); }
int TrackingData::SecondsSinceLastInsterstitial() const { return SecondsSince(_lastInterstitialImpressionTime); }

void TrackingData::ProcessAppPause() {
  if (!_visible) {
    engine::Log::Error("Consecutive App Pause Requested For Tracking Data");
    return;
  }
  auto now = ServerNow();
  _visible = false;
  _lastFocusLostTime = now;
  // Adds only the visible stretch: focus gained at 1000 and lost at 61000 adds 60000. The event
  // below then carries the updated length.
  _sessionLength += now - _lastFocusGainedTime;
  DispatchSessionEvent(GameEventType::OnSessionPause,
                       {Version, ToString(_sessionID), ToString(_lastFocusLostTime), ToString(_sessionLength)});
}

void TrackingData::ProcessAppContinue() {
  if (_visible) {
    engine::Log::Error("Consecutive App Continue Requested For Tracking Data");
    return;
  }
  auto now = ServerNow();
  _lastFocusGainedTime = now;
  _visible = true;
  // A pause of exactly 600000 ms still resumes the session. The start time is tested too because a
  // record without a session has no pause to measure.
  if (_sessionStartTime == -1 || now - _lastFocusLostTime > MAX_PAUSE_IN_MILLISECONDS_TO_RENEW_SESSION) {
    StartNewSession(now);
  } else {
    DispatchSessionEvent(
        GameEventType::OnSessionContinue,
        {Version, ToString(_sessionID), ToString(_lastFocusGainedTime), ToString(_sessionLength), FirstFlag()});
  }
  // Set after both branches have dispatched, so the first start or continue of the process still
  // reports "True".
  g_didSendFirstSessionEvent = true;
}

void TrackingData::StartNewSession(std::int64_t now) {
  _interstitialCountForCurrentSession = 0;
  // The old session ended when focus was lost, not now, so the long pause is not part of it. For
  // the first session this stays -1 unless the focus times were reset.
  _sessionEndTime = _lastFocusLostTime;
  _sessionCountAllTime += 1;

  auto dataManager = HubDataManager();
  auto adData = dataManager ? dataManager->GetAdData() : nullptr;
  if (adData && adData->Data()) {
    // The new session begins with the last prices back at -1. The ad record is saved here, while
    // saving this one is left to the caller.
    adData->Data()->lastBannerPrice = -1;
    adData->Data()->lastRewardedPrice = -1;
    adData->Data()->lastInterstitialPrice = -1;
    adData->SaveData();
  }

  // The count is already raised, so above 1 means an earlier session exists. Its end must go out
  // before the id and length below are overwritten, since the event carries the old values.
  if (_sessionCountAllTime > 1) {
    DispatchSessionEvent(GameEventType::OnSessionEnd,
                         {Version, ToString(_sessionID), ToString(_sessionEndTime), ToString(_sessionLength)});
  }

  _sessionLength = 0;
  _sessionStartTime = _lastFocusGainedTime;
  // Multiplying by 10000 frees four decimal digits for the random part: time 1700000000000 with 42
  // gives 17000000000000042. Ids from different milliseconds therefore differ.
  _sessionID = now * 10000 + engine::Random::Range(0, 9999);
  DispatchSessionEvent(GameEventType::OnSessionStart,
                       {Version, ToString(_sessionID), ToString(_sessionStartTime), FirstFlag()});

  // True only when the count has just become 1, so later sessions of the same record do not raise
  // it.
  if (_sessionCountAllTime < 2) {
    DispatchGameEvent(GameEventType::SignUp,
                      core::TextArray{engine::Application::version(), engine::SystemInfo::deviceModel()});
  }
}

void TrackingData::ProcessInterstitialShow() {
  auto now = ServerNow();
  _lastInterstitialImpressionTime = now;
  _interstitialCountForCurrentSession += 1;
  // Whole days since the Unix epoch: 172800005 / 86400000 gives day 2.
  auto today = now / MILLISECONDS_IN_A_DAY;
  // Resets only when the day moves forward; if server time steps back a day, the count goes on.
  // The reset comes before the increment, so the first ad of a day counts as 1.
  if (_lastActiveDay < today) {
    _interstitialCountForCurrentDay = 0;
    _lastActiveDay = today;
  }
  _interstitialCountForCurrentDay += 1;
}

void TrackingData::ResetFocusTimes() {
  // One reading serves both fields. A continue right after this sees almost no pause, and the next
  // accepted pause measures visible time from here.
  auto now = ServerNow();
  _lastFocusLostTime = now;
  _lastFocusGainedTime = now;
}

bool TrackingData::PauseAtLastKnownTime() {
  if (!_visible) return false;
  // With focus gained at 5000 and an interstitial at 9000, the pause is set at 9000 and the length
  // grows by 4000. No event is raised; the next continue measures its pause from this time.
  auto lastKnown = std::max(_lastFocusGainedTime, _lastInterstitialImpressionTime);
  _visible = false;
  _lastFocusLostTime = lastKnown;
  // With the gain still at -1 the difference would be no real duration, so the length is kept.
  if (_lastFocusGainedTime >= 0) _sessionLength += lastKnown - _lastFocusGainedTime;
  return true;
}

void TrackingData::DispatchSessionEvent(core::GameEventType eventType, core::TextArray entries) const {
  // Read once, so the event and the state update carry the same number even if a listener adds a
  // session record in between.
  auto sessionNo = SessionNo();
  entries.emplace_back(sessionNo);
  DispatchGameEvent(eventType, std::move(entries));
  DispatchSessionStateUpdate(sessionNo);
}

void TrackingData::DispatchSessionStateUpdate(const std::string& sessionNo) const {
  auto last = PlayerModelRecords::Get()->LastRecord(PlayerModelContainer::Session);
  // Without a session record only the state update is skipped; the session event has already gone
  // out.
  if (!last) {
    engine::Log::Info("[ML] Session Update Last Entry Does Not Exist");
    return;
  }
  DispatchGameEvent(GameEventType::OnSessionStateUpdate,
                    core::TextArray{ToString(last->entryID), ToString(last->startedAt), ToString(last->finishedAt),
                                    ToString(last->onlineDuration), ToString(last->offlineDuration),
                                    ToString(last->inactiveDuration), ToString(last->totalDuration), sessionNo});
}

void TrackingData::DispatchLevelStateUpdate() const {
  auto records = PlayerModelRecords::Get();
  auto last = records->LastRecord(PlayerModelContainer::Level);
  if (!last) {
    engine::Log::Info("[ML] Level Update Last Entry Does Not Exist");
    return;
  }
  // Counts the level records sharing the last one's entry id, that one included: ids 4, 5, 5 give
  // 2 attempts at level 5.
  auto attempts = static_cast<std::uint64_t>(records->EntryIDCount(PlayerModelContainer::Level, last->entryID));
  DispatchGameEvent(GameEventType::OnLevelStateUpdate,
                    core::TextArray{ToString(last->entryID), ToString(attempts), ToString(last->startedAt),
                                    ToString(last->finishedAt), last->levelState, ToString(last->onlineDuration),
                                    ToString(last->offlineDuration), ToString(last->inactiveDuration),
                                    ToString(last->totalDuration)});
}

}  // namespace plix::data
