#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/result.h"

namespace engine {
class World;
}

namespace app {

// A scripted run: one step a line, "AT tap NAME", "AT key K", "AT quit", "AT pause", "AT resume", the
// ad requests the game's buttons make, "AT ad interstitial", "AT ad rewarded CONTEXT", "AT ad banner",
// "AT ad hide-banner", and the game's level reports, "AT level start N", "AT level pass N", "AT level
// fail N RATIO", where AT is in seconds of unscaled game time since start; '#' starts a comment.
struct ScriptStep {
  enum class Kind {
    Tap,
    Key,
    Quit,
    Pause,
    Resume,
    AdInterstitial,
    AdRewarded,
    AdBanner,
    AdHideBanner,
    LevelStart,
    LevelPass,
    LevelFail
  };
  double at = 0;
  Kind kind = Kind::Tap;
  // The element to tap, or the rewarded ad's context.
  std::string target;
  engine::KeyCode key = engine::KeyCode::A;
  // The level steps' level and, for a failure, the progress ratio.
  int level = 0;
  float ratio = 1;
  int line = 0;
};

engine::Result<std::vector<ScriptStep>> ParseScript(std::string_view text);
engine::Result<std::vector<ScriptStep>> LoadScript(const std::string& path);

// Plays the steps as game time passes. Taps go to the front end's tap handler, which answers whether
// it found a visible, interactable element by that name or text; ad requests go to the SDK's ad
// module, level reports to its game event module (with the player's coins as 0: `court` keeps none).
class ScriptRunner {
 public:
  using TapHandler = std::function<bool(const std::string&)>;

  explicit ScriptRunner(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}
  void SetTapHandler(TapHandler handler) { tap_ = std::move(handler); }
  // Runs every step that is due at the world's unscaled time.
  void Tick(engine::World& world);
  bool finished() const { return next_ >= steps_.size(); }

 private:
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
  TapHandler tap_;
};

}  // namespace app
