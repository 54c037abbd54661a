#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/clock.h"
#include "engine/container.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "tests/support/wait_until.h"

namespace testing_support {

// Collects log lines (and, optionally, plain console lines) while alive.
class LogCapture {
 public:
  struct Line {
    engine::LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines() const;
  std::vector<std::string> texts(engine::LogLevel level) const;
  // Lines whose text contains `fragment`.
  int Count(std::string_view fragment) const;
  bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
  // Whether a line equals `text` exactly.
  bool Has(std::string_view text) const;
  // Index of the first line containing the fragment, or -1.
  int IndexOf(std::string_view fragment) const;
  void Clear();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::uint64_t token_ = 0;
};

// A world on a manual clock with an in-memory preferences store and a log capture. Frames advance the
// clock by a fixed delta; no test sleeps. Destroying it restores the process-wide state.
class TestWorld {
 public:
  explicit TestWorld(double frameSeconds = 1.0 / 60.0);
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  engine::World& world() { return *world_; }
  engine::ManualClock& clock() { return *clock_; }
  engine::MemoryPrefsStore& prefs() { return *prefs_; }
  LogCapture& log() { return log_; }
  engine::Container& container() { return *container_; }
  double frameSeconds() const { return frameSeconds_; }

  // Advances the clock by the frame delta and runs one frame, `frames` times.
  void Step(int frames = 1);
  void StepWith(double seconds, int frames = 1);
  // Steps frames until at least `seconds` of unscaled time have passed.
  void StepSeconds(double seconds);
  // Steps until the predicate holds or `maxFrames` ran; returns whether it held.
  template <class Pred>
  bool StepUntil(Pred pred, int maxFrames = 10000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      Step();
    }
    return pred();
  }
  // Steps frames, each followed by a short real pause for other threads (a backend client's), until
  // `pred` holds; false once `limit` of real time has passed.
  template <class Pred>
  bool StepUntilAnswered(Pred pred, std::chrono::seconds limit = std::chrono::seconds(60)) {
    return WaitUntil(
        [&] {
          if (pred()) return true;
          Step();
          return false;
        },
        limit);
  }

 private:
  double frameSeconds_;
  std::shared_ptr<engine::ManualClock> clock_;
  std::shared_ptr<engine::MemoryPrefsStore> prefs_;
  std::shared_ptr<engine::Container> container_;
  LogCapture log_;
  std::unique_ptr<engine::World> world_;
};

// A fresh, empty folder under the system temp folder, removed when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Writes `size` bytes that are neither text nor any file format to `path`, as a damaged file holds.
void WriteNoise(const std::string& path, std::size_t size);

}  // namespace testing_support
