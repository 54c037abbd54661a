#include "platform/stand_in.h"

#include <filesystem>
#include <fstream>

#include "engine/clock.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"

namespace standin {

void AnswerControl::Mode(AnswerMode mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
}

AnswerMode AnswerControl::Mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

void AnswerControl::Fail(bool fail) {
  std::lock_guard lock(mutex_);
  fail_ = fail;
}

bool AnswerControl::Fail() const {
  std::lock_guard lock(mutex_);
  return fail_;
}

void AnswerControl::Deliver(std::function<void()> answer) {
  AnswerMode mode;
  {
    std::lock_guard lock(mutex_);
    mode = mode_;
    if (mode == AnswerMode::Held) {
      held_.push_back(std::move(answer));
      return;
    }
  }
  // Without a current world there is no frame to wait for, so a NextFrame answer runs inside the
  // call.
  auto* world = engine::World::Current();
  if (mode == AnswerMode::NextFrame && world) {
    world->Post(std::move(answer));
  } else {
    answer();
  }
}

std::size_t AnswerControl::ReleaseHeld() {
  std::vector<std::function<void()>> held;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties held_ under the lock, so an answer held while these run waits for the next
    // release: with two held and the first adding one, this returns 2 and leaves 1.
    held.swap(held_);
  }
  for (auto& answer : held) answer();
  return held.size();
}

std::size_t AnswerControl::HeldCount() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

SentLog::SentLog(std::string fileName) : fileName_(std::move(fileName)) {}

void SentLog::Append(const std::string& call, engine::json::Json details) {
  engine::json::Json entry = engine::json::Json::object();
  entry["time"] = engine::Clock::UtcNowUnixMilliseconds();
  entry["call"] = call;
  // A detail named "time" or "call" replaces the value set above.
  for (auto it = details.begin(); it != details.end(); ++it) entry[it.key()] = it.value();
  std::lock_guard lock(mutex_);
  // Comes before the file work, so tests see the entry even without a folder or after a failed
  // write.
  entries_.push_back(entry);
  auto folder = engine::Application::persistentDataPath();
  if (folder.empty()) return;
  auto path = std::filesystem::path(folder) / fileName_;
  std::ofstream out(path, std::ios::app);
  if (!out) {
    engine::Log::Warning("Cannot write " + path.string());
    return;
  }
  out << entry.dump() << '\n';
}

std::vector<engine::json::Json> SentLog::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<engine::json::Json> SentLog::Calls(const std::string& call) const {
  std::vector<engine::json::Json> found;
  for (auto& entry : Entries()) {
    if (entry.value("call", "") == call) found.push_back(entry);
  }
  return found;
}

engine::Result<std::optional<engine::json::Json>> ReadRemoteValuesFile() {
  auto folder = engine::Application::persistentDataPath();
  if (folder.empty()) return std::optional<engine::json::Json>();
  auto path = std::filesystem::path(folder) / RemoteValuesFileName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::optional<engine::json::Json>();
  auto text = engine::ReadFileText(path);
  if (!text) return engine::Error{"cannot read " + path.string()};
  auto parsed = engine::json::Parse(*text);
  if (!parsed) return engine::Error{path.string() + ": " + parsed.error()};
  // An array or a bare number parses well but has no keys to look up, so it is refused.
  if (!parsed->is_object()) return engine::Error{path.string() + ": expected one JSON object of remote values"};
  return std::optional<engine::json::Json>(std::move(*parsed));
}

}  // namespace standin
