/*
 * Gives tests a world driven by a manual clock, a record of log lines, temporary folders and
 * repeatable junk files. TestWorld installs process-wide state before it builds the world, and
 * takes the world down before resetting that state. Each step moves the clock first and then runs
 * a frame. Log queries work on a copy taken under a lock, so lines may arrive meanwhile.
 */
#include "tests/support/test_world.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/device.h"
#include "engine/input_actions.h"
#include "engine/random.h"
#include "engine/resources.h"

namespace testing_support {

struct LogCapture::Shared {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

LogCapture::LogCapture() : shared_(std::make_shared<Shared>()) {
  // The listener holds its own reference, so the mutex and lines live as long as the callback
  // does, even past this object.
  auto shared = shared_;
  token_ = engine::Log::AddListener([shared](engine::LogLevel level, std::string_view text) {
    std::lock_guard lock(shared->mutex);
    shared->lines.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { engine::Log::RemoveListener(token_); }

// Returns a copy, so callers search it without the lock. The mutex isn't recursive: a method
// already holding it must not call this.
std::vector<LogCapture::Line> LogCapture::lines() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->lines;
}

std::vector<std::string> LogCapture::texts(engine::LogLevel level) const {
  std::vector<std::string> out;
  for (auto& line : lines()) {
    if (line.level == level) out.push_back(line.text);
  }
  return out;
}

int LogCapture::Count(std::string_view fragment) const {
  int count = 0;
  for (auto& line : lines()) count += line.text.find(fragment) != std::string::npos ? 1 : 0;
  return count;
}

bool LogCapture::Has(std::string_view text) const {
  for (auto& line : lines()) {
    if (line.text == text) return true;
  }
  return false;
}

int LogCapture::IndexOf(std::string_view fragment) const {
  // One copy serves both the bound and the indexing. Indexes count from the last Clear.
  auto all = lines();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].text.find(fragment) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

void LogCapture::Clear() {
  std::lock_guard lock(shared_->mutex);
  shared_->lines.clear();
}

TestWorld::TestWorld(double frameSeconds)
    : frameSeconds_(frameSeconds),
      clock_(std::make_shared<engine::ManualClock>()),
      prefs_(std::make_shared<engine::MemoryPrefsStore>()),
      container_(std::make_shared<engine::Container>()) {
  engine::Prefs::SetStore(prefs_);
  engine::Device::Set(engine::DeviceFacts{});
  engine::InputDevices::Reset();
  // A fixed seed restarts the same random sequence for each TestWorld.
  engine::Random::InitState(12345);
  world_ = std::make_unique<engine::World>(clock_);
  world_->SetContainer(container_);
}

TestWorld::~TestWorld() {
  world_.reset();
  engine::Prefs::SetStore(nullptr);
  engine::Clock::Set(nullptr);
  engine::Device::Set(engine::DeviceFacts{});
  engine::InputDevices::Reset();
}

void TestWorld::Step(int frames) { StepWith(frameSeconds_, frames); }

void TestWorld::StepWith(double seconds, int frames) {
  for (int i = 0; i < frames; ++i) {
    clock_->Advance(seconds);
    world_->Step();
  }
}

void TestWorld::StepSeconds(double seconds) {
  // The small tolerance absorbs rounding: if sixty frames of 1/60 s add up to just under 1.0,
  // StepSeconds(1) doesn't run a 61st.
  double end = world_->time().unscaledTime + seconds - 1e-9;
  while (world_->time().unscaledTime < end) Step();
}

TempDir::TempDir() {
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    auto candidate = base / ("court-test-" + engine::Guid::NewGuid());
    std::error_code ec;
    // False means either a name already taken or an error, so both lead to a new name; the twelfth
    // failure (attempt 11) throws.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate.string();
      return;
    }
    if (attempt > 10) throw std::runtime_error("cannot create a temporary folder");
  }
}

TempDir::~TempDir() {
  // The error code overload reports a failed removal without throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteNoise(const std::string& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  // Depends only on the index, so each run writes the same bytes: 13, 151, 38 and so on, within 0
  // to 250, repeating after 251.
  for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>((i * 7919 + 13) % 251));
}

}  // namespace testing_support
