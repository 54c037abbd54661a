#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/json.h"
#include "sdk/core/game_event_type.h"
#include "sdk/core/module_types.h"

namespace plix::data {

// Turns the application's focus changes into sessions: counts sessions over the install, keeps the
// current session's id, start and visible length, counts interstitials per session and per UTC day,
// and sums purchase revenue. Raises the session events and the session and level state updates on
// the game event bus. Times are Unix milliseconds of server time. No operation saves the record.
class TrackingData {
 public:
  static constexpr std::string_view storageKey = "tracking_data";
  static constexpr std::int64_t MILLISECONDS_IN_A_DAY = 86400000;
  static constexpr std::int64_t MAX_PAUSE_IN_MILLISECONDS_TO_RENEW_SESSION = 600000;

  // No session yet: the four times are -1.
  TrackingData();
  TrackingData(int sessionCountAllTime, int interstitialCountForCurrentDay, int interstitialCountForCurrentSession,
               std::int64_t sessionStartTime, std::int64_t sessionEndTime, std::int64_t lastFocusGainedTime,
               std::int64_t lastFocusLostTime, std::int64_t sessionLength, std::int64_t lastActiveDay,
               std::int64_t lastInterstitialImpressionTime, bool visible, std::int64_t sessionID, double iapRevenue);

  // Writes the record of the empty constructor under the key.
  static void StoreDefaultData();

  // Whether this process has already sent a session start or continue (process-wide, not stored): the
  // events' first flag is "True" until it has.
  static bool DidSendFirstSessionEvent();
  static void DidSendFirstSessionEvent(bool sent);

  std::int64_t SessionID() const { return _sessionID; }
  // Whole seconds since the session start or the last interstitial; 2147483647 when that does not
  // fit in 32 bits.
  int SecondsSinceLastLogin() const;
  int SecondsSinceLastInsterstitial() const;
  int InterstitialCountForCurrentDay() const { return _interstitialCountForCurrentDay; }
  int InterstitialCountForCurrentSession() const { return _interstitialCountForCurrentSession; }
  std::int64_t LastFocusLostTime() const { return _lastFocusLostTime; }
  double IAPRevenue() const { return _iapRevenue; }
  bool Visible() const { return _visible; }

  // Focus lost and gained. A continue after a pause of more than ten minutes, or the first ever,
  // starts a new session (the previous one ends then). A repeated notice is refused with an error.
  void ProcessAppPause();
  void ProcessAppContinue();
  void ProcessInterstitialShow();
  void ResetFocusTimes();
  bool IsFirstSession() const { return _sessionCountAllTime < 2; }
  void AddIAPRevenue(double rev) { _iapRevenue += rev; }
  void DispatchLevelStateUpdate() const;

  // A record stored while visible was left by a process that ended without a pause notice. Such a
  // record is taken as paused at the last time it is known to have been alive (its focus gain or its
  // last interstitial), so that the dead time counts as a pause. False when the record was not visible.
  bool PauseAtLastKnownTime();

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using T = TrackingData;
    return std::make_tuple(
        Field("_sessionCountAllTime", &T::_sessionCountAllTime),
        Field("_interstitialCountForCurrentDay", &T::_interstitialCountForCurrentDay),
        Field("_interstitialCountForCurrentSession", &T::_interstitialCountForCurrentSession),
        Field("_sessionStartTime", &T::_sessionStartTime), Field("_sessionEndTime", &T::_sessionEndTime),
        Field("_lastFocusGainedTime", &T::_lastFocusGainedTime), Field("_lastFocusLostTime", &T::_lastFocusLostTime),
        Field("_sessionLength", &T::_sessionLength), Field("_sessionID", &T::_sessionID),
        Field("_lastActiveDay", &T::_lastActiveDay),
        Field("_lastInterstitialImpressionTime", &T::_lastInterstitialImpressionTime), Field("_visible", &T::_visible),
        Field("_iapRevenue", &T::_iapRevenue));
  }

 private:
  void StartNewSession(std::int64_t now);
  // Dispatches a session event with the session number as its last entry, then the session state update.
  void DispatchSessionEvent(core::GameEventType eventType, core::TextArray entries) const;
  void DispatchSessionStateUpdate(const std::string& sessionNo) const;

  int _sessionCountAllTime = 0;
  int _interstitialCountForCurrentDay = 0;
  int _interstitialCountForCurrentSession = 0;
  std::int64_t _sessionStartTime = -1;
  std::int64_t _sessionEndTime = -1;
  std::int64_t _lastFocusGainedTime = -1;
  std::int64_t _lastFocusLostTime = -1;
  std::int64_t _sessionLength = 0;
  std::int64_t _sessionID = 0;
  std::int64_t _lastActiveDay = 0;
  std::int64_t _lastInterstitialImpressionTime = 0;
  bool _visible = false;
  double _iapRevenue = 0;
};

}  // namespace plix::data
