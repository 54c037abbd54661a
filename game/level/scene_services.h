#pragma once

#include <functional>
#include <memory>

#include "engine/world.h"
#include "game/level/level_asset.h"

namespace engine::ui {
class Button;
}

// Objects of the game's scenes that the level loop calls but that other parts of the game bring: the
// coin counter, coin snapshot, skin progress and onward route of the case scene, the menu's black screen, the bonus
// scene's level holder. The level loop reaches each through its interface here and skips the call while no live object
// implements it.
namespace game {

// The first live object of the current world that implements T, or null.
template <class T>
T* FindInScene() {
  auto* world = engine::World::Current();
  return world ? world->FindObjectOfType<T>() : nullptr;
}

// The game's own coin counter: adds (or, negative, takes) coins and shows the change.
class ICoinCounter {
 public:
  virtual ~ICoinCounter() = default;
  virtual void SetCoins(int amount) = 0;
};

// The coins the game's counter held when the case scene opened; the court dialog's paid answers test it.
// While no live object implements it, the player counts as having no coins.
class ICoinSnapshot {
 public:
  virtual ~ICoinSnapshot() = default;
  virtual int SnapshotCoins() const = 0;
};

// Advances the fill of the skin being earned.
class ISkinProgress {
 public:
  virtual ~ISkinProgress() = default;
  virtual void SetSkinProgress() = 0;
};

// The route onward from a finished case (the bonus scene or the judge room); `win` is false for a paid
// retry of a lost case.
class ISceneRouting {
 public:
  virtual ~ISceneRouting() = default;
  virtual void RestartLevel(bool win) = 0;
};

// The menu's full-screen black fades around a level change, and its restart button.
class IBlackScreenFades {
 public:
  virtual ~IBlackScreenFades() = default;
  // Fades to black, then calls `onEnd` (when given).
  virtual void BlackScreenFadeIn(std::function<void()> onEnd) = 0;
  virtual void BlackScreenFadeOut(std::function<void()> onEnd) = 0;
  virtual engine::ui::Button* restartButton() = 0;
};

// The bonus scene's level assets.
class IBonusLevelSource {
 public:
  virtual ~IBonusLevelSource() = default;
  virtual std::shared_ptr<const ILevelAsset> ReturnCurrentAsset() = 0;
};

}  // namespace game
