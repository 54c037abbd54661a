#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "starlume_sdk/core/level_events.h"

namespace starlume::api {

// How the game reports its levels, its ads and its own events to the web3 SDK. Any time on the main
// thread, also before the SDK has logged in: the analytics hold what comes early.
class StarlumeEvent {
 public:
  struct CustomEventParameter {
    CustomEventParameter(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}
    std::string Name;
    std::string Value;
  };
  using CustomEventParameters = std::vector<CustomEventParameter>;

  // A level completed while an NFT is selected, with the level's id; the NFT data controller asks for the
  // level's rewards. The core holds it, so that the NFT library hears it without this one.
  static engine::Event<int>& LevelCompleted() { return core::LevelEvents::LevelCompleted(); }

  // "level" and "score", then the custom parameters (may be none).
  static void OnLevelStarted(int currentLevel, int score, const CustomEventParameters* customParameters = nullptr);
  // "level" and "progression" (the ratio in its shortest form), then the custom parameters.
  static void OnLevelFailed(int currentLevel, float levelProgressRatio,
                            const CustomEventParameters* customParameters = nullptr);
  // As a start; then, while an NFT is selected, `LevelCompleted`.
  static void OnLevelCompleted(int completedLevelId, int score,
                               const CustomEventParameters* customParameters = nullptr);
  static void OnAdStarted();
  static void OnAdEnded();
  // The parameters as names to values, in order.
  static void SendCustomEvent(const std::string& eventID, const CustomEventParameters* customParameters);
};

}  // namespace starlume::api
