#pragma once

// What the end-to-end tests share: court run as a person runs it (in the foreground to its end, or in
// the background until the test has seen what it waits for), and readers of what it left in its data
// folder.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "tests/support/test_world.h"

namespace court_e2e {

struct Run {
  int exitCode;
  std::string output;
};

// court with these arguments, to its end; `environment` goes before the command ("NAME=value ").
Run Court(const std::string& args, const std::string& environment = "");

// court running in the background until the test has seen what it waits for; then it is stopped as
// a person's Ctrl-C would stop it (the game quits with its quit notices).
class BackgroundCourt {
 public:
  BackgroundCourt(const std::string& args, std::string outputFile);
  ~BackgroundCourt();
  BackgroundCourt(const BackgroundCourt&) = delete;
  BackgroundCourt& operator=(const BackgroundCourt&) = delete;

  pid_t pid() const { return pid_; }

  // Waits, looking again every few milliseconds, until `done` holds or court has ended by itself.
  template <class Condition>
  bool WaitUntil(Condition done) {
    return WaitUntilOrEnded([&] { return static_cast<bool>(done()); });
  }

  // Stops court and answers its exit code.
  Run Stop();

 private:
  bool WaitUntilOrEnded(const std::function<bool()>& done);
  bool Ended();

  std::string outputFile_;
  pid_t pid_ = -1;
  int status_ = -1;
};

// The opening most scripted runs share: the consent popup of a first start answered yes, then `steps`.
std::string AfterConsent(std::string_view steps);

// Makes the data folder with these remote values in its remote-config.json.
void WithRemoteValues(const std::string& data, const std::string& values);
// Remote values under which the judge room opens the case scene at once.
void WithoutTheJudgeRoomScene(const std::string& data);

std::string ReadFile(const std::string& path);
bool Has(const std::string& log, const std::string& line);

// A stored SDK record of `prefs`: its JSON text parsed.
engine::json::Json StoredRecord(const engine::json::Json& prefs, const char* key);
// The entry of `list` whose `field` is `value`, or null.
engine::json::Json EntryWith(const engine::json::Json& list, const char* field, const engine::json::Json& value);
// The records of a stand-in's JSON-lines file, in order (a line that is not JSON is passed over).
std::vector<engine::json::Json> JsonLines(const std::string& file);

}  // namespace court_e2e
