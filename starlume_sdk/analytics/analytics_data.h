#pragma once

#include <cstdint>
#include <string>

namespace starlume::analytics {

// The current server time in Unix milliseconds, as the SL client has it.
std::int64_t ServerTimeMilliseconds();

// One SDK session: its id and start from the server time.
class SessionData {
 public:
  // Server milliseconds times 10000 plus a random number below 9999; the start is read after it. Main thread.
  SessionData();

  std::int64_t Id() const { return id_; }
  std::int64_t SessionStartTime() const { return sessionStartTime_; }
  bool IsPaused() const { return _isPaused; }
  void PauseSession() { _isPaused = true; }
  void ContinueSession() { _isPaused = false; }

 private:
  std::int64_t id_ = 0;
  std::int64_t sessionStartTime_ = 0;
  bool _isPaused = false;
};

// One level attempt, known by its replay id.
class LevelData {
 public:
  LevelData();
  const std::string& ReplayId() const { return replayId_; }

 private:
  std::string replayId_;
};

// A stopwatch on the engine's monotonic clock, so play time does not follow the device's wall clock.
class Stopwatch {
 public:
  void Start();
  void Stop();
  // Zero and running.
  void Restart();
  std::int64_t ElapsedMilliseconds() const;

 private:
  double elapsed_ = 0;
  double startedAt_ = 0;
  bool running_ = false;
};

// Play time: the time spent inside levels since start-up outside pauses, and the current or last level's.
class PlayData {
 public:
  PlayData();

  std::int64_t TotalPlaytime() const { return _totalPlaytimeWatch.ElapsedMilliseconds(); }
  std::int64_t LevelPlaytime() const { return _levelPlaytimeWatch.ElapsedMilliseconds(); }
  bool IsPlaying() const { return _isPlaying; }

  void StartPlaying();
  void PausePlaying();
  void ContinuePlaying();
  void EndPlaying();

 private:
  void LogStopped() const;

  Stopwatch _totalPlaytimeWatch;
  Stopwatch _levelPlaytimeWatch;
  bool _isPlaying = false;
};

}  // namespace starlume::analytics
