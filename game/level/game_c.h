#pragma once

#include "engine/camera.h"
#include "engine/event.h"
#include "engine/scene_instance.h"
#include "engine/world.h"

namespace game {

// A scene controller's start: the frame rate, the on-screen debug line at the ready notice, and
// `onInitComplite` raised on the next frame while `owner` lives.
void StartSceneController(engine::Component& owner, engine::Event<>& onInitComplite);

// The case scene's controller: it sets the frame rate, tells the scene one frame after start-up that it
// is ready, ends a level 3.5 s after the verdict (pays a win, reports the result, moves the saved level
// on) and starts, restarts or leaves levels. The level number lives in the save, not here.
class GameC : public engine::Component {
 public:
  static constexpr int FrameRate = 60;
  static constexpr float LevelEndDelay = 3.5f;
  static constexpr int WinCoins = 50;

  // The first live controller.
  static GameC* Instance();

  // Designer settings: with `debugMode` every start of the scene sets the saved level to `levelToLoad`.
  bool debugMode = false;
  int levelToLoad = 0;

  // The scene's main camera, taken when the controller is made.
  engine::Camera* MainCamera() const { return mainCamera_.Get(); }

  // The scene is ready: raised once, on the frame after the controller's first frame.
  engine::Event<> OnInitComplite;
  // A level starts, with the saved level number.
  engine::Event<int> OnLevelStart;
  // A level has ended, with its outcome after the no-lose switch.
  engine::Event<bool> OnLevelEnd;
  engine::Event<> OnLevelUnload;

  // Ends the level 3.5 s of game time later; the outcome is fixed now. The timer is tied to no object:
  // it pays and reports even when the scene has gone, and raises OnLevelEnd only while this lives.
  void LevelEnd(bool playerWin);
  void NextLevel();
  void RestartLevel();
  void LoadLevel();

 protected:
  void Awake() override;
  void Start() override;

 private:
  using Holder = engine::SceneInstance<GameC, engine::InstancePolicy::FirstWins>;

  void UnloadLevel(bool nextLvl);
  static void WinLogic();
  static void LoseLogic();

  engine::Ref<engine::Camera> mainCamera_;
};

}  // namespace game
