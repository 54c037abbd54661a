/*
 * Routes level starts to the provider on the same object. Awake finds the provider before Start
 * subscribes to the case controller's event, so a start notice reaches LoadLevel with the lookup
 * already done, and OnDestroy ends the subscription.
 */
#include "game/level/levels_controller.h"

#include "engine/log.h"
#include "game/level/game_c.h"

namespace game {
namespace {

constexpr const char* kLoadLevel = "LoadLevel";

}  // namespace

LevelsController* LevelsController::Instance() { return Holder::Get(); }

void LevelsController::Awake() {
  Holder::Claim(this);
  levelProvider = gameObject().GetComponent<ILevelProvider>();
  if (!levelProvider) engine::Log::Warning("Провайдер не выбран! Так это не работает");
}

void LevelsController::Start() {
  // A scene without the case controller (the bonus scene has its own) gives nothing to listen to.
  auto* controller = GameC::Instance();
  if (!controller) return;
  controller->OnLevelStart.Subscribe(this, kLoadLevel, [this](int level) { LoadLevel(level); });
  subscribedTo_ = engine::Ref<GameC>(controller);
}

void LevelsController::OnDestroy() {
  if (auto* controller = subscribedTo_.Get()) controller->OnLevelStart.Unsubscribe(this, kLoadLevel);
}

void LevelsController::LoadLevel(int levelNumber) {
  int count = LevelsCount();
  // A missing provider also counts as zero levels, so this return guards both the pointer below
  // and the modulo by zero; with 5 levels, number 7 loads level 2.
  if (count <= 0) return;
  levelProvider->LoadLevel(engine::Modulo(levelNumber, count));
}

void LevelsController::Reload() {
  if (levelProvider) levelProvider->Reload();
}

int LevelsController::LevelsCount() const { return levelProvider ? levelProvider->LevelsCount() : 0; }

}  // namespace game
