#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/result.h"

// Pieces shared by the local stand-ins of the outside SDKs: when an answer arrives, what would have
// been sent, and the remote values a person keeps in the data folder.
namespace standin {

// When a stand-in delivers an asynchronous answer.
enum class AnswerMode {
  NextFrame,  // at the start of the next frame, as a real SDK's callback would arrive
  Now,        // inside the call that asked
  Held,       // kept until the test releases it
};

// Test controls of one stand-in: the answer mode and whether answers report failure.
class AnswerControl {
 public:
  void Mode(AnswerMode mode);
  AnswerMode Mode() const;
  void Fail(bool fail);
  bool Fail() const;

  // Delivers an answer as the mode says.
  void Deliver(std::function<void()> answer);
  // Runs every held answer now, oldest first; returns how many ran.
  std::size_t ReleaseHeld();
  std::size_t HeldCount() const;

 private:
  mutable std::mutex mutex_;
  AnswerMode mode_ = AnswerMode::NextFrame;
  bool fail_ = false;
  std::vector<std::function<void()>> held_;
};

// What a stand-in would have sent: kept in memory for tests and appended as JSON lines to a file in
// the data folder (none when the data folder is not set).
class SentLog {
 public:
  explicit SentLog(std::string fileName);

  // Records one call; "time" (Unix milliseconds) and "call" come first in the line.
  void Append(const std::string& call, engine::json::Json details = engine::json::Json::object());
  std::vector<engine::json::Json> Entries() const;
  // The entries whose "call" is this name.
  std::vector<engine::json::Json> Calls(const std::string& call) const;
  const std::string& fileName() const { return fileName_; }

 private:
  std::string fileName_;
  mutable std::mutex mutex_;
  std::vector<engine::json::Json> entries_;
};

// The remote values a person keeps in the data folder, as the remote-configuration stand-ins serve
// them: one flat JSON object, key to value. Editing the file changes a remote value without a rebuild.
inline constexpr std::string_view RemoteValuesFileName = "remote-config.json";

// The file's object; none when there is no data folder or no file; an error when the file cannot be
// read or is not one JSON object.
engine::Result<std::optional<engine::json::Json>> ReadRemoteValuesFile();

}  // namespace standin
