/*
 * Fades a canvas group over a scene change: Show and Hide each start the Fade coroutine, which
 * samples the curve once per frame and writes the opacity through Alpha.
 */
#include "game/level/transition_system.h"

#include "engine/world.h"

namespace game {
TransitionSystem* TransitionSystem::Instance() { return Holder::Get(); }

void TransitionSystem::Start() {
  if (!Holder::Claim(this)) engine::Destroy(&gameObject());
  engine::DontDestroyOnLoad(&gameObject());
}

void TransitionSystem::Show() { StartCoroutine(Fade(true)); }

void TransitionSystem::Hide() { StartCoroutine(Fade(false)); }

void TransitionSystem::Alpha(float alpha) {
  if (canvasGroup) canvasGroup->alpha = alpha;
}

engine::Routine TransitionSystem::Fade(bool show) {
  if (show) {
    for (float t = 0; t < time; t += engine::Time::deltaTime()) {
      Alpha(curve.Evaluate(t / time));
      co_await engine::NextFrame{};
    }
    // The loop ends before position 1 is sampled, so the end value is set outright; a `time` of 0
    // skips the loop with its division and lands here at once.
    Alpha(1);
  } else {
    for (float t = time; t > 0; t -= engine::Time::deltaTime()) {
      Alpha(curve.Evaluate(t / time));
      co_await engine::NextFrame{};
    }
    Alpha(0);
  }
}

}  // namespace game
