/*
 * Supplies the clocks and identities behind the analytics events. Session ids and session times
 * come from the server clock, while play time is measured by two stopwatches on the monotonic
 * clock. PlayData drives both watches together through start, pause, continue and end, and they
 * differ only at a start, where the level watch goes back to zero and the total runs on.
 */
#include "starlume_sdk/analytics/analytics_data.h"

#include <cmath>

#include <fmt/format.h>

#include "backend/sl/wavro_platform_client.h"
#include "engine/clock.h"
#include "engine/random.h"
#include "starlume_sdk/core/sl_logger.h"

namespace starlume::analytics {

using core::SLLogger;

std::int64_t ServerTimeMilliseconds() {
  return backend::sl::WavroPlatformUtils::ToUnixTimeMilliseconds(backend::sl::WavroPlatformClient::ServerTime());
}

SessionData::SessionData() {
  // The factor leaves the four lowest decimal digits to the random part: 1700000000000 ms gives
  // ids from 17000000000000000 upwards, well inside 64 bits.
  id_ = ServerTimeMilliseconds() * 10000 + engine::Random::Range(0, 9999);
  sessionStartTime_ = ServerTimeMilliseconds();
  // The id is the session's and stays out of the log.
  SLLogger::Log(fmt::format("New Session Created:SessionStartTime:{}", sessionStartTime_));
}

LevelData::LevelData() : replayId_(engine::Guid::NewGuid()) {
  SLLogger::Log("New LevelData Created With Unique Id:" + replayId_);
}

namespace {

double Now() { return engine::Clock::Current()->MonotonicSeconds(); }

}  // namespace

void Stopwatch::Start() {
  if (running_) return;
  startedAt_ = Now();
  running_ = true;
}

void Stopwatch::Stop() {
  if (!running_) return;
  // Only the finished stretch is added, so time between Stop and the next Start is never counted:
  // runs of 3 s and 2 s around a pause give 5 s.
  elapsed_ += Now() - startedAt_;
  running_ = false;
}

void Stopwatch::Restart() {
  elapsed_ = 0;
  running_ = false;
  Start();
}

std::int64_t Stopwatch::ElapsedMilliseconds() const {
  double seconds = elapsed_ + (running_ ? Now() - startedAt_ : 0.0);
  // Whole milliseconds, as a stopwatch counts them; the nudge keeps a difference of two clock readings
  // that falls a rounding error short of a millisecond (12.5 s read as 12.499999999999998) from losing it.
  return static_cast<std::int64_t>(std::floor(seconds * 1000.0 + 1e-6));
}

PlayData::PlayData() { SLLogger::Log("New Play Data Created"); }

void PlayData::StartPlaying() {
  if (_isPlaying) return;
  _isPlaying = true;
  _totalPlaytimeWatch.Start();
  _levelPlaytimeWatch.Restart();
}

void PlayData::PausePlaying() {
  if (!_isPlaying) return;
  // _isPlaying stays true through a pause; ContinuePlaying relies on it to tell a paused level
  // from one that has ended.
  _totalPlaytimeWatch.Stop();
  _levelPlaytimeWatch.Stop();
  LogStopped();
}

void PlayData::ContinuePlaying() {
  if (!_isPlaying) return;
  _totalPlaytimeWatch.Start();
  _levelPlaytimeWatch.Start();
  SLLogger::Log(fmt::format("Total Play Data Stop Watch Continuing. ElapsedMs:{}", TotalPlaytime()));
  SLLogger::Log(fmt::format("Level Play Data Stop Watch Continuing. ElapsedMs:{}", LevelPlaytime()));
}

void PlayData::EndPlaying() {
  if (!_isPlaying) return;
  _isPlaying = false;
  _totalPlaytimeWatch.Stop();
  _levelPlaytimeWatch.Stop();
  LogStopped();
}

void PlayData::LogStopped() const {
  SLLogger::Log(fmt::format("Total Play Data Stop Watch Stopped. ElapsedMs:{}", TotalPlaytime()));
  SLLogger::Log(fmt::format("Level Play Data Stop Watch Stopped. ElapsedMs:{}", LevelPlaytime()));
}

}  // namespace starlume::analytics
