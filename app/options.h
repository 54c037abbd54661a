#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/result.h"

namespace app {

struct CourtOptions {
  enum class Command { Run, Prefs, Help };
  enum class Ui { None, Text };
  Command command = Command::Run;
  std::string dataDir = "court-data";
  std::optional<long long> frames;
  std::optional<double> seconds;
  std::optional<double> fixedDt;
  std::optional<std::string> scriptFile;
  std::optional<std::string> logFile;
  // Unset: the text front end when standard input is a terminal, else none.
  std::optional<Ui> ui;
  // "local" starts the stand-in services in-process; an https:// address sends their traffic there.
  std::string backend = "local";
  std::optional<std::string> backendCa;
  // The local Kelto answers every login with the admin panel's flag.
  bool debugPanel = false;
  // Shows the development canvas with the SDK's screens and widgets.
  bool gallery = false;
};

// Parses the command line (without the program name). Errors name the bad argument.
engine::Result<CourtOptions> ParseOptions(const std::vector<std::string>& args);

std::string Usage();

}  // namespace app
