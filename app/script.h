#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/result.h"

namespace engine {
class World;
}

namespace app {

// A scripted run: one step a line, "AT tap NAME", "AT await NAME" (taps NAME as soon as it can be
// tapped), "AT key K", "AT quit", "AT pause", "AT resume", the ad requests the game's buttons make, "AT
// ad interstitial", "AT ad rewarded CONTEXT", "AT ad banner", "AT ad hide-banner", the game's level
// reports, "AT level start N", "AT level pass N", "AT level fail N RATIO", and the web3 SDK's wallet
// connect and disconnect, "AT wallet connect" and "AT wallet disconnect". AT is in seconds of unscaled
// game time since start, or "+S": S seconds after the step before it ran (after the start for the
// first); '#' starts a comment. The steps run in the order of the file, except that neighbouring steps
// with times since start run in the order of their times.
struct ScriptStep {
  enum class Kind {
    Tap,
    Await,
    Key,
    Quit,
    Pause,
    Resume,
    AdInterstitial,
    AdRewarded,
    AdBanner,
    AdHideBanner,
    WalletConnect,
    WalletDisconnect,
    LevelStart,
    LevelPass,
    LevelFail
  };
  // Seconds since start, or with `relative` seconds after the step before.
  double at = 0;
  bool relative = false;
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

// Plays the steps as game time passes. `Tick` runs before each frame and takes the steps that are due;
// what a step does reaches the game as input of the frame that follows (`World::QueueInput`), so a
// handler that loads a scene or destroys an object sees the load and the destroy at that frame's end. A
// key step's key reads as down during that frame; a quit step asks to quit at once (the frame loop
// still delivers the steps taken before it). Taps go to the front end's tap handler, which answers
// whether it found a visible, interactable element by that name or text. An await step looks for its
// element before every frame with the find handler and taps it in the second frame it was found in, so
// that what a scene starts in its first frame (the button's listeners) has started; without a find
// handler it tries the tap in every frame until one succeeds. After `kAwaitLimitSeconds` of game time
// it warns, naming the element, and goes on.
// Ad requests go to the SDK's ad module, level reports to its game event module (with the player's
// coins as 0: `court` keeps none).
class ScriptRunner {
 public:
  using TapHandler = std::function<bool(const std::string&)>;
  static constexpr double kAwaitLimitSeconds = 120;

  explicit ScriptRunner(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}
  void SetTapHandler(TapHandler handler) { tap_ = std::move(handler); }
  // Answers whether an element by that name or text could be tapped now.
  void SetFindHandler(TapHandler handler) { find_ = std::move(handler); }
  // Runs every step that is due at the world's unscaled time.
  void Tick(engine::World& world);
  // Whether the next `Tick` quits: a quit step is due, after only steps that are due too.
  bool QuitDue(const engine::World& world) const;
  bool finished() const { return next_ >= steps_.size(); }

 private:
  std::vector<ScriptStep> steps_;
  // Takes the step; false while an await step is still waiting.
  bool Run(const ScriptStep& step, engine::World& world, double now);
  // Whether the awaited element is to be tapped in the next frame; without a find handler, whether a tap
  // made in an earlier frame succeeded (and tries it in the next frame when none has yet).
  bool AwaitedTapDue(const ScriptStep& step, engine::World& world, double now);
  void QueueTap(engine::World& world, const std::string& target);

  std::size_t next_ = 0;
  // When the last step ran, and when the current await step began to wait.
  double lastRanAt_ = 0;
  double awaitingSince_ = -1;
  bool foundBefore_ = false;
  // Without a find handler: the tap tried in the last frame, queued at `triedAt_`, and whether it hit.
  bool tried_ = false;
  double triedAt_ = 0;
  std::shared_ptr<bool> hit_ = std::make_shared<bool>(false);
  TapHandler tap_;
  TapHandler find_;
};

}  // namespace app
