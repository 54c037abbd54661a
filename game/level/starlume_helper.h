#pragma once

#include <string>
#include <vector>

#include "game/core/scene_singletons.h"
#include "game/level/starlume_game.h"

namespace game {

// Mirrors the game's level events to the web3 SDK, pauses and continues its play session around ads and
// makes room for the banner among its widgets. It lives for the process.
class StarlumeHelper : public SceneSingletons<StarlumeHelper> {
 public:
  static constexpr float BannerRoom = 200;

  void StartLevel(const std::string& levelTypeName);
  void FinishLevel(bool levelSuccess, const std::string& levelTypeName);
  void CompleteLevel(const std::string& levelTypeName);
  void FailLevel(const std::string& levelTypeName);
  void SendCustomEvent(const std::string& eventID, const std::string& levelTypeName);
  void OnAdStarted();
  void OnAdEnded();
  void AdjustHeightForBanner();
  void ResetStarlumeUI();

 protected:
  void Awake() override;

 private:
  // The one parameter of every level event: the name and the one-based case index.
  static std::vector<StarlumeParameter> Parameters(const std::string& levelTypeName);
  static void Log(const char* what, const std::string& levelTypeName);
};

}  // namespace game
