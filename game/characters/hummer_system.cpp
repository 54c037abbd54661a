/*
 * Rotates the gavel in answer to bus notices, from Start until OnDestroy: a yaw for whoever talks
 * and a two-part strike for the verdict. Without a hummerTransform each notice is ignored.
 */
#include "game/characters/hummer_system.h"

#include <cmath>

#include "engine/tween.h"

namespace game {

void HummerSystem::Start() { EventBusSystem::Subscribe(this); }

void HummerSystem::OnDestroy() { EventBusSystem::DeSubscribe(this); }

void HummerSystem::RotateToCharacter(bool isFirst) {
  if (!hummerTransform) return;
  // With the default of 20 the first character gets a yaw of -20 and the second 20.
  float yaw = isFirst ? -yMovePower : std::abs(yMovePower);
  engine::Tweens::Rotate(hummerTransform->transform(), {0, yaw, 0}, rotateMoveDuration).SetEase(engine::Ease::OutSine);
}

void HummerSystem::StartVerdict() {
  if (!hummerTransform) return;
  auto& gavel = hummerTransform->transform();
  auto strike = engine::Tweens::CreateSequence();
  strike.Insert(0, engine::Tweens::Rotate(gavel, gavel.eulerAngles() + engine::Vector3{30, 0, 0}, verdictMoveDuration));
  auto kick = kickParticles;
  strike.InsertCallback(0.3f, [kick] {
    if (kick) kick->Play();
  });
  // The way back starts from wherever the strike has brought the gavel by then.
  engine::Ref<engine::GameObject> hummer = hummerTransform;
  // Copied, so the callback does not reach back into this component. With the default 0.2 s the
  // strike ends at 0.2 and the return at 0.4, so the particles at 0.3 play halfway through the
  // return.
  float duration = verdictMoveDuration;
  strike.InsertCallback(verdictMoveDuration, [hummer, duration] {
    if (!hummer) return;
    auto& t = hummer->transform();
    engine::Tweens::Rotate(t, t.eulerAngles() - engine::Vector3{40, 0, 0}, duration);
  });
}

}  // namespace game
