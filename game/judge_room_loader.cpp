/*
 * Calls Continue at once or subscribes it to the A/B module's event. The case scene is opened from
 * LoadAB's callback, so the sequences are in the save by then.
 */
#include "game/judge_room_loader.h"

#include "game/ab_test_controlles.h"
#include "game/game_scenes.h"
#include "sdk/core/plix_game_manager.h"

namespace game {

void JudgeRoomLoader::Start() {
  auto* hub = plix::core::PlixGameManager::Instance();
  auto ab = hub ? hub->ABTestingManager() : nullptr;
  if (!ab || ab->IsInitCompleted()) {
    Continue();
    return;
  }
  engine::Ref<JudgeRoomLoader> self(this);
  abModule_ = ab;
  initCompleted_ = &ab->InitCompleted();
  token_ = initCompleted_->Subscribe([self] {
    if (self) self->Continue();
  });
}

void JudgeRoomLoader::OnDestroy() {
  // The event lives inside the module, so its raw pointer may be used only while the weak pointer
  // has not expired.
  if (!abModule_.expired() && initCompleted_) initCompleted_->Unsubscribe(token_);
}

void JudgeRoomLoader::Continue() {
  auto open = [] { engine::World::Get().LoadScene(GameScenes::Case); };
  if (auto* values = ABTestControlles::Instance()) {
    values->LoadAB(open);
  } else {
    open();
  }
}

}  // namespace game
