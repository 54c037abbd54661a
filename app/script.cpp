/*
 * Parses a text script into timed steps and plays them against the world's unscaled clock.
 * ParseScript checks each line fully and stops at the first bad one, so the runner gets only
 * well-formed steps. Tick then takes the due steps in order; all but a quit are queued as input,
 * so their effect comes in the frame that follows. An await holds up every step behind it until
 * its element is tapped or its time limit passes. The next step's index and the time of the last
 * step are the state that Tick and QuitDue share.
 */
#include "app/script.h"

#include "starlume_sdk/core/starlume_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "sdk/core/i_game_event_manager.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/events/integration_events.h"

namespace app {

namespace {

// The words of `text`, split at ASCII white space.
std::vector<std::string_view> Words(std::string_view text) {
  // The words are views into `text`, so they're valid only as long as it is. Runs of blanks make
  // no empty words: "fail  3 0.5" gives three.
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
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
    if (!ratio || !(*ratio >= 0 && *ratio <= 1)) return "a level's progress ratio is a number from 0 to 1";
    step.kind = ScriptStep::Kind::LevelFail;
    step.ratio = *ratio;
  } else {
    return kUsage;
  }
  // The level is checked last, when the step's kind is already set; on an error the caller drops
  // the whole step.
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
  // The position one past the size marks the end. A last line without a line break is still read,
  // and a text that ends in one yields a final empty line, which is skipped.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    // Counted before blank lines and comments are skipped, so that messages give the line's place
    // in the file.
    ++lineNumber;
    // A '#' cuts the line wherever it stands, so an element's name in a script can't contain one.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = inv::Trim(line);
    if (line.empty()) continue;

    auto fail = [&](const std::string& why) {
      return engine::Error{"script line " + std::to_string(lineNumber) + ": " + why};
    };
    auto space = line.find_first_of(" \t");
    auto time = line.substr(0, space);
    bool relative = time.starts_with('+');
    if (relative) time.remove_prefix(1);
    // One '+' has been taken off by now, so a sign still in front, as in "-1", "+-1" or "++1", is
    // an error.
    auto at = time.starts_with('+') || time.starts_with('-') ? std::nullopt : inv::ParseDouble(time);
    if (!at || !(*at >= 0) || !std::isfinite(*at)) return fail("expected a time in seconds first");
    if (space == std::string_view::npos) return fail("expected a step after the time");
    auto rest = inv::Trim(line.substr(space));
    auto verbEnd = rest.find_first_of(" \t");
    auto verb = rest.substr(0, verbEnd);
    auto argument = verbEnd == std::string_view::npos ? std::string_view{} : inv::Trim(rest.substr(verbEnd));

    ScriptStep step;
    step.at = *at;
    step.relative = relative;
    step.line = lineNumber;
    if (verb == "tap" || verb == "await") {
      if (argument.empty()) return fail(std::string(verb) + " needs the name or text of an element");
      step.kind = verb == "tap" ? ScriptStep::Kind::Tap : ScriptStep::Kind::Await;
      // The target is the whole rest of the line, so names with spaces need no quotes: "2 tap
      // Right Verdict".
      step.target = std::string(argument);
    } else if (verb == "key") {
      auto key = engine::ParseKeyCode(argument);
      if (!key) return fail("key needs one letter, not '" + std::string(argument) + "'");
      step.kind = ScriptStep::Kind::Key;
      step.key = *key;
    } else if (verb == "quit" || verb == "pause" || verb == "resume") {
      if (!argument.empty()) return fail(std::string(verb) + " takes no argument");
      step.kind = verb == "quit" ? ScriptStep::Kind::Quit
                                 : (verb == "pause" ? ScriptStep::Kind::Pause : ScriptStep::Kind::Resume);
    } else if (verb == "level") {
      auto parsed = ParseLevelStep(argument, step);
      if (!parsed.empty()) return fail(parsed);
    } else if (verb == "ad") {
      auto kindEnd = argument.find_first_of(" \t");
      auto kind = argument.substr(0, kindEnd);
      auto context = kindEnd == std::string_view::npos ? std::string_view{} : inv::Trim(argument.substr(kindEnd));
      if (kind == "rewarded") {
        if (context.empty()) return fail("ad rewarded needs the context of the rewarded ad");
        step.kind = ScriptStep::Kind::AdRewarded;
        step.target = std::string(context);
      } else if (kind == "interstitial" || kind == "banner" || kind == "hide-banner") {
        if (!context.empty()) return fail("ad " + std::string(kind) + " takes no argument");
        step.kind = kind == "interstitial"
                        ? ScriptStep::Kind::AdInterstitial
                        : (kind == "banner" ? ScriptStep::Kind::AdBanner : ScriptStep::Kind::AdHideBanner);
      } else {
        return fail("ad needs interstitial, rewarded CONTEXT, banner or hide-banner");
      }
    } else if (verb == "wallet") {
      if (argument != "connect" && argument != "disconnect") return fail("wallet needs connect or disconnect");
      step.kind = argument == "connect" ? ScriptStep::Kind::WalletConnect : ScriptStep::Kind::WalletDisconnect;
    } else {
      return fail("unknown step '" + std::string(verb) + "'");
    }
    steps.push_back(std::move(step));
  }
  // Each run of steps timed since start is put in the order of its times; a "+S" step stays after the
  // line it follows.
  auto byTime = [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; };
  // A relative step splits the list and stays in place, since its time depends on its neighbour.
  // Times 5, 2, +1, 4, 3 become 2, 5, +1, 3, 4. The sort is stable, so steps with equal times keep
  // their order in the file.
  for (auto first = steps.begin(); first != steps.end();) {
    auto last = std::find_if(first, steps.end(), [](const ScriptStep& s) { return s.relative; });
    std::stable_sort(first, last, byTime);
    first = last == steps.end() ? last : last + 1;
  }
  return steps;
}

engine::Result<std::vector<ScriptStep>> LoadScript(const std::string& path) {
  auto text = engine::ReadFileText(path);
  if (!text) return engine::Error{"cannot read script " + path + ": " + text.error()};
  return ParseScript(*text);
}

namespace {

// Asks the SDK's ad module for what the step names, as the game's buttons do.
void RunLevelStep(const ScriptStep& step) {
  // Reports a level step to the game event module. Without a hub or that module the step is
  // dropped with a warning, and the script goes on.
  auto* hub = plix::core::PlixGameManager::Instance();
  auto events = hub ? hub->GameEventManager() : nullptr;
  if (!events) {
    engine::Log::Warning("Script line " + std::to_string(step.line) + ": there is no game event module to report to");
    return;
  }
  constexpr int kCoins = 0;
  auto& integration = events->IntegrationEvents();
  switch (step.kind) {
    case ScriptStep::Kind::LevelStart: integration.StartLevel(step.level, kCoins); break;
    case ScriptStep::Kind::LevelPass: integration.FinishLevel(true, step.level, kCoins); break;
    case ScriptStep::Kind::LevelFail: integration.FinishLevel(false, step.level, kCoins, step.ratio); break;
    default: break;
  }
}

void RunAdStep(const ScriptStep& step) {
  auto* hub = plix::core::PlixGameManager::Instance();
  auto ads = hub ? hub->AdManager() : nullptr;
  if (!ads) {
    engine::Log::Warning("Script line " + std::to_string(step.line) + ": there is no ad module to ask for an ad");
    return;
  }
  switch (step.kind) {
    case ScriptStep::Kind::AdInterstitial: ads->ShowInterstitialAd(); break;
    case ScriptStep::Kind::AdRewarded: ads->ShowRewardedAd(step.target); break;
    case ScriptStep::Kind::AdBanner: ads->ShowBannerAd(plix::core::BannerPosition::BottomCenter, 320, 50); break;
    case ScriptStep::Kind::AdHideBanner: ads->HideBannerAd(); break;
    default: break;
  }
}

// What a step other than a tap, an await or a quit does, in the frame's input phase.
void RunInFrame(const ScriptStep& step, engine::World& world) {
  switch (step.kind) {
    case ScriptStep::Kind::Key: world.PressKey(step.key); break;
    case ScriptStep::Kind::Pause:
      // Focus is lost before the pause, and a resume undoes the two in the opposite order.
      world.SendApplicationFocus(false);
      world.SendApplicationPause(true);
      break;
    case ScriptStep::Kind::Resume:
      world.SendApplicationPause(false);
      world.SendApplicationFocus(true);
      break;
    case ScriptStep::Kind::AdInterstitial:
    case ScriptStep::Kind::AdRewarded:
    case ScriptStep::Kind::AdBanner:
    case ScriptStep::Kind::AdHideBanner: RunAdStep(step); break;
    case ScriptStep::Kind::WalletConnect:
    case ScriptStep::Kind::WalletDisconnect:
      if (auto* controller = starlume::core::StarlumeController::Instance()) {
        if (step.kind == ScriptStep::Kind::WalletConnect) {
          controller->OpenDeepLink();
        } else {
          controller->DisconnectWallet();
        }
      } else {
        engine::Log::Warning("Script line " + std::to_string(step.line) + ": the web3 SDK is not running");
      }
      break;
    case ScriptStep::Kind::LevelStart:
    case ScriptStep::Kind::LevelPass:
    case ScriptStep::Kind::LevelFail: RunLevelStep(step); break;
    // ScriptRunner::Run deals with these three itself; they're listed so that the switch names
    // every kind.
    case ScriptStep::Kind::Tap:
    case ScriptStep::Kind::Await:
    case ScriptStep::Kind::Quit: break;
  }
}

}  // namespace

namespace {
// A small tolerance, so that "1.0" is due after ten steps of 0.1 s.
constexpr double kTolerance = 1e-6;
}  // namespace

// Walks ahead over the steps as the next Tick would, without running any or changing state. At
// time 5, "5 tap A" followed by "+0 quit" gives true, and by "+1 quit" gives false, as that is due
// at 6.
bool ScriptRunner::QuitDue(const engine::World& world) const {
  double now = world.time().unscaledTime;
  double lastRanAt = lastRanAt_;
  for (auto next = next_; next < steps_.size(); ++next) {
    const auto& step = steps_[next];
    double due = step.relative ? lastRanAt + step.at : step.at;
    if (due > now + kTolerance) return false;
    if (step.kind == ScriptStep::Kind::Quit) return true;
    // Whether an awaited element turns up is the frame's to tell.
    if (step.kind == ScriptStep::Kind::Await) return false;
    // Tick would run this step now, so a relative step behind it counts from now.
    lastRanAt = now;
  }
  return false;
}

void ScriptRunner::Tick(engine::World& world) {
  double now = world.time().unscaledTime;
  while (next_ < steps_.size()) {
    const auto& step = steps_[next_];
    double due = step.relative ? lastRanAt_ + step.at : step.at;
    // A step that isn't due, or an await still waiting, ends the loop and is tried again at the
    // next Tick; later steps can't overtake it.
    if (due > now + kTolerance || !Run(step, world, now)) return;
    // A tap tried without a find handler is known to have hit only one Tick later. The step counts
    // as run when that tap was queued, so a "+S" step after it isn't late by a frame.
    lastRanAt_ = tried_ ? triedAt_ : now;
    tried_ = false;
    ++next_;
  }
}

void ScriptRunner::QueueTap(engine::World& world, const std::string& target) {
  // The handler and the name are copied, because the closure runs after this call has returned. A
  // missing handler gives the same warning as a miss.
  world.QueueInput([tap = tap_, target] {
    if (!tap || !tap(target)) engine::Log::Warning("Script tap found nothing to tap: " + target);
  });
}

bool ScriptRunner::AwaitedTapDue(const ScriptStep& step, engine::World& world, double now) {
  if (find_) {
    // Both this look and the one before must find the element; a single miss starts the count
    // again.
    bool found = find_(step.target);
    bool due = found && foundBefore_;
    foundBefore_ = found;
    if (due) QueueTap(world, step.target);
    return due;
  }
  // Reads the outcome of the tap queued by the call before. On a miss, or on the first call,
  // another tap is queued and its result is left in `hit_`, which the closure shares.
  if (tried_ && *hit_) return true;
  tried_ = true;
  triedAt_ = now;
  *hit_ = false;
  world.QueueInput([tap = tap_, hit = hit_, target = step.target] { *hit = tap && tap(target); });
  return false;
}

bool ScriptRunner::Run(const ScriptStep& step, engine::World& world, double now) {
  switch (step.kind) {
    case ScriptStep::Kind::Tap: QueueTap(world, step.target); break;
    case ScriptStep::Kind::Await:
      // A negative value means that no await is under way. The first try notes the start time and
      // forgets what an earlier await had found.
      if (awaitingSince_ < 0) {
        awaitingSince_ = now;
        foundBefore_ = false;
      }
      if (!AwaitedTapDue(step, world, now)) {
        // After the limit the step counts as taken, so a missing element delays a script but can't
        // block it.
        if (now - awaitingSince_ < kAwaitLimitSeconds - kTolerance) return false;
        engine::Log::Warning("Script line " + std::to_string(step.line) + ": " + step.target +
                             " did not become tappable within " + engine::invariant::ToString(kAwaitLimitSeconds) +
                             " s; the script goes on");
        // No tap is known to have hit, so Tick is to use the current time as this step's time.
        tried_ = false;
      }
      awaitingSince_ = -1;
      break;
    case ScriptStep::Kind::Quit: world.RequestQuit(); break;
    // The step is copied into the closure, while the world, which holds the queue, is kept by
    // reference.
    default: world.QueueInput([&world, step] { RunInFrame(step, world); }); break;
  }
  return true;
}

}  // namespace app
