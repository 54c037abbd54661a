#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/level/levels_controller.h"

namespace game {

// Levels as scenes of the build: level n is build index n + 1 (index 0 holds the controller), loaded
// beside it behind the menu's black screen.
class SceneLevelsProvider : public engine::Component, public ILevelProvider {
 public:
  // Designer setting: make the level scene the active one once loaded.
  bool activateNewScene = false;
  // Build index of the loaded level scene; -1 before the first load.
  int currentScene = -1;

  void LoadLevel(int number) override;
  void Reload() override;
  int LevelsCount() const override;

 private:
  // Unloads the current level scene (if any), loads `scene` beside the controller's and fades back in.
  engine::Routine SwapScene(int scene);
};

// Levels as object templates (position = level number); at most one level object exists at a time.
class TemplateLevelsProvider : public engine::Component, public ILevelProvider {
 public:
  std::vector<std::string> levels;
  engine::Ref<engine::GameObject> currentLevel;
  int currentLevelIndex = 0;

  void LoadLevel(int number) override;
  void Reload() override { LoadLevel(currentLevelIndex); }
  int LevelsCount() const override { return static_cast<int>(levels.size()); }
};

}  // namespace game
