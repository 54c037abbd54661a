/*
 * Turns the command line into a CourtOptions, or into one message for the first argument that is
 * wrong. ParseOptions walks the arguments once from left to right, checking each value as it is
 * read, and then checks the combinations that depend on more than one option. It starts and
 * creates nothing, so a refused command line leaves no trace on disk. Usage is the help text for
 * the same options.
 */
#include "app/options.h"

#include <filesystem>

#include "app/backend_connection.h"
#include "engine/invariant.h"

namespace app {
namespace {

// The longest step --fixed-dt takes: a step longer than an hour is no frame.
constexpr double kMaxFixedDt = 3600;
// The most game time a run can go through: the clock's range reaches two centuries on, so a hundred
// years leaves room.
constexpr double kMaxRunSeconds = 100 * 365.25 * 24 * 3600;
// The frame rate a run without --fixed-dt aims at.
constexpr double kRealTimeFrameSeconds = 1.0 / 60;

}  // namespace

// Nothing ties this text to ParseOptions: an option added or changed there has to be changed here
// by hand.
std::string Usage() {
  return "usage: court [options]\n"
         "       court prefs --data-dir DIR\n"
         "\n"
         "options:\n"
         "  --data-dir DIR   where preferences, save files and event files live (default: court-data)\n"
         "  --frames N       run N frames, then quit\n"
         "  --seconds S      run S seconds of game time, then quit\n"
         "  --fixed-dt S     step every frame by S seconds without waiting (deterministic)\n"
         "  --script FILE    run the scripted steps in FILE\n"
         "  --log FILE       also write every log line, with its level, to FILE\n"
         "  --ui none|text   headless, or the UI drawn in the terminal (default: text when input is a terminal)\n"
         "  --backend local|URL\n"
         "                   local (the default) starts the stand-in backend services in-process; an\n"
         "                   address such as https://127.0.0.1:8443 (a court-services run) takes their traffic\n"
         "  --backend-ca FILE  trust the certificates in FILE as well (with --backend URL)\n"
         "  --debug-panel    the local Kelto marks every login for the admin panel (with --backend local)\n"
         "  --gallery        show the development canvas with the SDK's screens and widgets\n"
         "  --help           show this text\n"
         "\n"
         "court prefs prints every stored preference as one JSON object.\n";
}

// When a valued option is repeated, the last one wins, since each simply overwrites its field.
engine::Result<CourtOptions> ParseOptions(const std::vector<std::string>& args) {
  using engine::Error;
  namespace inv = engine::invariant;
  CourtOptions options;
  std::size_t i = 0;
  // "prefs" is a command only as the first argument; anywhere else it is an unknown argument,
  // unless it stands as an option's value.
  if (!args.empty() && args[0] == "prefs") {
    options.command = CourtOptions::Command::Prefs;
    i = 1;
  }
  // Moves the shared index on to the value, so the loop's own increment then steps past it. The
  // next argument is taken as it stands, even if it begins with dashes.
  auto value = [&](const std::string& flag) -> engine::Result<std::string> {
    if (i + 1 >= args.size()) return Error{flag + " needs a value"};
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const auto& arg = args[i];
    // Returns at once, so later arguments are not looked at and the combination checks are
    // skipped; an error in an earlier argument still comes first.
    if (arg == "--help" || arg == "-h") {
      options.command = CourtOptions::Command::Help;
      return options;
    }
    if (arg == "--data-dir") {
      auto v = value(arg);
      if (!v) return Error{v.error()};
      // With an empty folder, the preferences path would be relative to the working directory.
      if (v->empty()) return Error{"--data-dir needs a folder"};
      options.dataDir = *v;
    } else if (options.command == CourtOptions::Command::Prefs) {
      // This branch has to stay after --help and --data-dir, which prefs also accepts, and before
      // the options that belong to a run.
      return Error{"court prefs takes only --data-dir, not '" + arg + "'"};
    } else if (arg == "--frames") {
      auto v = value(arg);
      if (!v) return Error{v.error()};
      auto n = inv::ParseInt64(*v);
      // Zero is allowed: the run builds the game and quits before its first frame.
      if (!n || *n < 0) return Error{"--frames needs a whole number of frames, not '" + *v + "'"};
      options.frames = *n;
    } else if (arg == "--seconds") {
      auto v = value(arg);
      if (!v) return Error{v.error()};
      auto s = inv::ParseDouble(*v);
      if (!s || *s < 0) return Error{"--seconds needs a number of seconds, not '" + *v + "'"};
      if (*s > kMaxRunSeconds) return Error{"--seconds " + *v + " is longer than a run can go (100 years)"};
      options.seconds = *s;
    } else if (arg == "--fixed-dt") {
      auto v = value(arg);
      if (!v) return Error{v.error()};
      auto s = inv::ParseDouble(*v);
      // Zero is refused here, unlike for --seconds, because a step of zero would never move game
      // time on.
      if (!s || *s <= 0) return Error{"--fixed-dt needs a positive number of seconds, not '" + *v + "'"};
      if (*s > kMaxFixedDt) return Error{"--fixed-dt " + *v + " is longer than a frame can step (an hour)"};
      options.fixedDt = *s;
    } else if (arg == "--script") {
      auto v = value(arg);
      if (!v) return Error{v.error()};
      options.scriptFile = *v;
    } else if (arg == "--ui") {
      auto v = value(arg);
      if (!v) return Error{v.error()};
      if (*v == "none") {
        options.ui = CourtOptions::Ui::None;
      } else if (*v == "text") {
        options.ui = CourtOptions::Ui::Text;
      } else {
        return Error{"--ui is none or text, not '" + *v + "'"};
      }
    } else if (arg == "--log") {
      auto v = value(arg);
      if (!v) return Error{v.error()};
      options.logFile = *v;
    } else if (arg == "--backend") {
      auto v = value(arg);
      if (!v) return Error{v.error()};
      if (*v != "local") {
        // Parsed here just to refuse a bad address before the run creates anything; the text is
        // what gets stored, and ConnectBackend parses it again.
        if (auto address = ParseBackendAddress(*v); !address) return Error{address.error()};
      }
      options.backend = *v;
    } else if (arg == "--gallery") {
      options.gallery = true;
    } else if (arg == "--backend-ca") {
      auto v = value(arg);
      if (!v) return Error{v.error()};
      // With an error code passed in, a path that cannot be examined counts as no regular file
      // instead of throwing.
      std::error_code ec;
      if (!std::filesystem::is_regular_file(*v, ec))
        return Error{"--backend-ca needs a certificate file, not '" + *v + "'"};
      options.backendCa = *v;
    } else if (arg == "--debug-panel") {
      options.debugPanel = true;
    } else {
      return Error{"unknown argument '" + arg + "'"};
    }
  }
  // Checked after the loop because the two options may come in either order.
  if (options.debugPanel && options.backend != "local") {
    return Error{"--debug-panel needs --backend local: it is the local Kelto that marks the logins"};
  }
  // Multiplies as doubles, so a huge frame count cannot overflow an integer. For example, 1000000
  // frames of 3600 seconds make 3.6e9 seconds, above the limit of about 3.156e9, and are refused.
  // Without --fixed-dt each frame counts as a sixtieth of a second. A shorter --seconds does not
  // lift this limit.
  if (options.frames &&
      static_cast<double>(*options.frames) * options.fixedDt.value_or(kRealTimeFrameSeconds) > kMaxRunSeconds) {
    return Error{"--frames " + inv::ToString(*options.frames) + " is longer than a run can go (100 years)"};
  }
  return options;
}

}  // namespace app
