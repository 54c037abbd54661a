#include "app/script.h"

#include <algorithm>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"

namespace app {

namespace {

// The words of `text`, split at ASCII white space.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while ((start = text.find_first_not_of(" \t", start)) != std::string_view::npos) {
    auto end = text.find_first_of(" \t", start);
    words.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    start = end;
  }
  return words;
}

// Fills in a level step from "start N", "pass N" or "fail N RATIO"; the reason when it cannot.
std::string ParseLevelStep(std::string_view argument, ScriptStep& step) {
  namespace inv = engine::invariant;
  constexpr const char* kUsage = "level needs 'start N', 'pass N' or 'fail N RATIO'";
  auto words = Words(argument);
  if (words.empty()) return kUsage;
  if (words[0] == "start" || words[0] == "pass") {
    if (words.size() != 2) return kUsage;
    step.kind = words[0] == "start" ? ScriptStep::Kind::LevelStart : ScriptStep::Kind::LevelPass;
  } else if (words[0] == "fail") {
    if (words.size() != 3) return kUsage;
    auto ratio = inv::ParseFloat(words[2]);
    if (!ratio || !(*ratio >= 0 && *ratio <= 1)) return "a level's progress ratio is a number from 0 to 1";
    step.kind = ScriptStep::Kind::LevelFail;
    step.ratio = *ratio;
  } else {
    return kUsage;
  }
  auto level = inv::ParseInt(words[1]);
  if (!level || *level < 1) return "a level is a whole number from 1";
  step.level = *level;
  return {};
}

}  // namespace

engine::Result<std::vector<ScriptStep>> ParseScript(std::string_view text) {
  namespace inv = engine::invariant;
  std::vector<ScriptStep> steps;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++lineNumber;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = inv::Trim(line);
    if (line.empty()) continue;

    auto fail = [&](const std::string& why) {
      return engine::Error{"script line " + std::to_string(lineNumber) + ": " + why};
    };
    auto space = line.find_first_of(" \t");
    auto at = inv::ParseDouble(line.substr(0, space));
    if (!at || *at < 0) return fail("expected a time in seconds first");
    if (space == std::string_view::npos) return fail("expected a step after the time");
    auto rest = inv::Trim(line.substr(space));
    auto verbEnd = rest.find_first_of(" \t");
    auto verb = rest.substr(0, verbEnd);
    auto argument = verbEnd == std::string_view::npos ? std::string_view{} : inv::Trim(rest.substr(verbEnd));

    ScriptStep step;
    step.at = *at;
    step.line = lineNumber;
    if (verb == "tap") {
      if (argument.empty()) return fail("tap needs the name or text of an element");
      step.kind = ScriptStep::Kind::Tap;
      step.target = std::string(argument);
    } else if (verb == "quit" || verb == "pause" || verb == "resume") {
      if (!argument.empty()) return fail(std::string(verb) + " takes no argument");
      step.kind = verb == "quit" ? ScriptStep::Kind::Quit
                                 : (verb == "pause" ? ScriptStep::Kind::Pause : ScriptStep::Kind::Resume);
    } else if (verb == "level") {
      auto parsed = ParseLevelStep(argument, step);
      if (!parsed.empty()) return fail(parsed);
    } else {
      return fail("unknown step '" + std::string(verb) + "'");
    }
    steps.push_back(std::move(step));
  }
  std::stable_sort(steps.begin(), steps.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  return steps;
}

engine::Result<std::vector<ScriptStep>> LoadScript(const std::string& path) {
  auto text = engine::ReadFileText(path);
  if (!text) return engine::Error{"cannot read script " + path};
  return ParseScript(*text);
}

void ScriptRunner::Tick(engine::World& world) {
  // A small tolerance, so that "1.0" is due after ten steps of 0.1 s.
  while (next_ < steps_.size() && steps_[next_].at <= world.time().unscaledTime + 1e-6) {
    const auto& step = steps_[next_++];
    switch (step.kind) {
      case ScriptStep::Kind::Tap:
        if (!tap_ || !tap_(step.target)) engine::Log::Warning("Script tap found nothing to tap: " + step.target);
        break;
      case ScriptStep::Kind::Quit: world.RequestQuit(); break;
      case ScriptStep::Kind::Pause:
        world.SendApplicationFocus(false);
        world.SendApplicationPause(true);
        break;
      case ScriptStep::Kind::Resume:
        world.SendApplicationPause(false);
        world.SendApplicationFocus(true);
        break;
      case ScriptStep::Kind::LevelStart:
      case ScriptStep::Kind::LevelPass:
      case ScriptStep::Kind::LevelFail:
        if (level_) level_(step);
        break;
    }
  }
}

}  // namespace app
