#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/clock.h"
#include "engine/invariant.h"

// What both clients' utilities share: the text forms of the login's server-time lines, and the log
// form of one analytics event.
namespace backend::runtime {

// "Tuesday, 14 November 2023" and "22:13:20", in UTC.
std::string LongDateText(engine::UtcTime time);
std::string LongTimeText(engine::UtcTime time);
// "[-][d.]hh:mm:ss[.fffffff]".
std::string TimeSpanText(std::chrono::system_clock::duration span);

// The log form of one analytics event of either service: its name, replay id, time, offline flag and
// game session, then one line per data entry with its key. Data values are left out: they may carry
// receipts, advertising ids and the like, which never reach a log line.
template <class AnalyticsEvent>
std::string ToPrettyString(const AnalyticsEvent& analyticsEvent) {
  std::string text = "[AnalyticsEvent] " + analyticsEvent.name + " " + analyticsEvent.replay_id + ":\n";
  text += "timestamp: " + engine::invariant::ToString(static_cast<std::int64_t>(analyticsEvent.timestamp)) + "\n";
  text += "offline: " + std::string(engine::invariant::ToString(analyticsEvent.isOffline)) + "\n";
  text +=
      "gameSessionId: " + engine::invariant::ToString(static_cast<std::int64_t>(analyticsEvent.gameSessionID)) + "\n";
  if (analyticsEvent.__isset.data) {
    for (const auto& [key, value] : analyticsEvent.data) text += "\"" + key + "\"\n";
  }
  return text;
}

}  // namespace backend::runtime
