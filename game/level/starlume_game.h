#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/process_instance.h"

namespace game {

// A name and value of a web3 analytics event.
struct StarlumeParameter {
  std::string Name;
  std::string Value;
  friend bool operator==(const StarlumeParameter&, const StarlumeParameter&) = default;
};

// What the game asks of the web3 SDK: its level events, its play session's pause and continue, and its
// widgets' room for the banner.
class IStarlumeGame {
 public:
  virtual ~IStarlumeGame() = default;
  virtual void OnLevelStarted(int currentLevel, int score, const std::vector<StarlumeParameter>& parameters) = 0;
  virtual void OnLevelCompleted(int completedLevelId, int score, const std::vector<StarlumeParameter>& parameters) = 0;
  virtual void OnLevelFailed(int currentLevel, float levelProgressRatio,
                             const std::vector<StarlumeParameter>& parameters) = 0;
  virtual void SendCustomEvent(const std::string& eventID, const std::vector<StarlumeParameter>& parameters) = 0;
  virtual void SendSessionPausedEvent() = 0;
  virtual void SendSessionContinuedEvent() = 0;
  virtual void AdjustHeightForBanner(float bannerHeight) = 0;
  virtual void ResetStarlumeUI() = 0;
};

// None: the game's calls to the web3 SDK do nothing until its game interface is installed.
inline std::shared_ptr<IStarlumeGame> NoStarlumeGame() { return nullptr; }

// The process's web3 SDK as the game reaches it.
using StarlumeGame = engine::StaticInstance<IStarlumeGame, &NoStarlumeGame>;

}  // namespace game
