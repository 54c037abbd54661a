/*
 * Runs a case level's life cycle through events: start-up raises the ready event, LoadLevel
 * announces the saved level, and LevelEnd settles the result after a delay before raising
 * OnLevelEnd. Settling is done by static methods that look up the services they need and skip
 * absent ones, so it doesn't depend on the controller.
 */
#include "game/level/game_c.h"

#include "engine/prefs.h"
#include "game/core/routine_template.h"
#include "game/core/tween_extensions.h"
#include "game/level/ab_test_controlles.h"
#include "game/level/analytics_helper.h"
#include "game/level/base_analytics.h"
#include "game/level/scene_services.h"
#include "game/level/vfx_system.h"
#include "game/save/save_keys.h"
#include "game/save/save_load_system.h"
#include "platform/haptics/haptics.h"
#include "sdk/economy/game_economics_controller.h"

namespace game {
GameC* GameC::Instance() { return Holder::Get(); }

void GameC::Awake() {
  Holder::Claim(this);
  mainCamera_ = engine::Camera::main();
}

void StartSceneController(engine::Component& owner, engine::Event<>& onInitComplite) {
  owner.world().SetTargetFrameRate(GameC::FrameRate);
  onInitComplite.Subscribe(&AnalyticsHelper::Init);
  engine::Ref<engine::Component> self(&owner);
  // The event is captured by reference and must live as long as owner; the self check keeps the
  // delayed call from touching a destroyed event.
  RoutineTemplate::DoAfterNextFrameRoutine(&owner, [self, &onInitComplite] {
    if (self) onInitComplite.Invoke();
  });
}

void GameC::Start() {
  StartSceneController(*this, OnInitComplite);
  // The ready event waits for a later frame, so its listeners already find the debug level in the
  // save.
  if (debugMode) SLS::Data().Game.Level.Value(levelToLoad);
}

void GameC::LevelEnd(bool playerWin) {
  auto* values = ABTestControlles::Instance();
  // A lost case with NoLose on becomes a win and earns the 50 coins; without the AB-test object
  // playerWin stands.
  bool win = playerWin || (values && values->NoLose());
  engine::Ref<GameC> self(this);
  TweenExtensions::TweenInsertCallback(LevelEndDelay, [self, win] {
    if (win) {
      WinLogic();
    } else {
      LoseLogic();
    }
    engine::Prefs::SetInt(SaveKeys::BonusPopUpState, 0);
    if (self) self->OnLevelEnd.Invoke(win);
  });
}

void GameC::WinLogic() {
  if (auto* analytics = PlixAnalytics::Instance()) analytics->LevelFinish(true);
  if (auto* economy = plix::economy::GameEconomicsController::Instance()) economy->AddCoins(WinCoins);
  if (auto* coins = FindInScene<ICoinCounter>()) coins->SetCoins(WinCoins);
  if (auto* vfx = VFXSystem::Instance()) vfx->GenerateDiamondUI();
  if (auto* skins = FindInScene<ISkinProgress>()) skins->SetSkinProgress();
  // Moved on last, so the steps above run with the finished level's number in the save.
  auto& level = SLS::Data().Game.Level;
  level.Value(GameData::LevelAfter(level.Value()));
}

void GameC::LoseLogic() {
  standin::haptics::Haptics::Medium();
  if (auto* analytics = PlixAnalytics::Instance()) analytics->LevelFinish(false);
}

void GameC::NextLevel() {
  UnloadLevel(true);
  LoadLevel();
}

void GameC::RestartLevel() {
  UnloadLevel(false);
  LoadLevel();
}

void GameC::LoadLevel() { OnLevelStart.Invoke(SLS::Data().Game.Level.Value()); }

// The save changes before OnLevelUnload is raised, so on NextLevel its listeners read the new
// number; a restart leaves it alone.
void GameC::UnloadLevel(bool nextLvl) {
  if (nextLvl) {
    auto& level = SLS::Data().Game.Level;
    level.Value(GameData::LevelAfter(level.Value()));
  }
  OnLevelUnload.Invoke();
}

}  // namespace game
