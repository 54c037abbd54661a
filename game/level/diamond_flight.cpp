/*
 * Plays the diamonds in two steps: Generate makes and scatters them with a scale-up, and one
 * second later Fly moves each to the target and hides it. MakeMarkers supplies the parent and both
 * markers, while the template must be set separately before Generate. A diamond arrives 1.5 to 2.5
 * seconds after Generate: 1 plus its random 0.5 to 1.5.
 */
#include "game/level/diamond_flight.h"

#include "engine/random.h"
#include "engine/resources.h"
#include "engine/tween.h"
#include "engine/ui/builder.h"
#include "game/core/tween_extensions.h"
#include "platform/haptics/haptics.h"

namespace game {
namespace {

void Fly(engine::GameObject& diamond, const engine::Ref<engine::GameObject>& target) {
  float duration = engine::Random::Range(0.5f, 1.5f);
  // The target's world position is used as the diamond's local one: both sit on the same canvas.
  auto to = target ? target->transform().position() : engine::Vector3::zero();
  auto flight = engine::Tweens::CreateSequence();
  flight.Append(engine::Tweens::LocalMove(diamond.transform(), to, duration).SetEase(engine::Ease::InExpo));
  engine::Ref<engine::GameObject> flying(&diamond);
  // Placed at the move's full length, so the diamond is hidden as it arrives.
  flight.InsertCallback(duration, [flying] {
    if (!flying) return;
    flying->SetActive(false);
    standin::haptics::Haptics::Light();
  });
}

}  // namespace

void DiamondFlight::Generate() const {
  for (int i = 0; i < DiamondCount; ++i) {
    auto* diamond = engine::Resources::Instantiate(diamondTemplate, diamondUiParent.Get());
    // The remaining diamonds use the same template, so one failure ends the batch.
    if (!diamond) return;
    float a = engine::Random::insideUnitCircle().x;
    float b = engine::Random::insideUnitCircle().y;
    auto from = diamondSpawnPosition ? diamondSpawnPosition->transform().position() : engine::Vector3::zero();
    // With a = 0.5 and b = -0.2 the diamond starts at an offset of (50, -20) from the marker.
    diamond->transform().position(from + engine::Vector3{100 * a, 100 * b, 0});
    engine::Tweens::Scale(diamond->transform(), 0.35f, 0.5f).SetEase(engine::Ease::OutBounce);
    engine::Ref<engine::GameObject> made(diamond);
    // Copied because the callback runs a second later and must not rely on this DiamondFlight
    // still existing.
    auto target = targetDiamondPosition;
    TweenExtensions::TweenInsertCallback(1, [made, target] {
      if (made) Fly(*made, target);
    });
  }
}

void DiamondFlight::MakeMarkers(engine::GameObject& canvas, engine::Vector3 spawnAt, engine::Vector3 targetAt) {
  diamondUiParent = engine::ui::MakeRect(canvas, "Diamonds");
  auto* spawn = engine::ui::MakeRect(canvas, "DiamondSpawnPosition");
  spawn->transform().position(spawnAt);
  diamondSpawnPosition = spawn;
  auto* target = engine::ui::MakeRect(canvas, "TargetDiamondPosition");
  target->transform().position(targetAt);
  targetDiamondPosition = target;
}

}  // namespace game
