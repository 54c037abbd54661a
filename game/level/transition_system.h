#pragma once

#include "engine/curve.h"
#include "engine/scene_instance.h"
#include "engine/ui/elements.h"

namespace game {

// The full-screen fade that covers a scene change. It lives for the process; the first one on its first
// frame stays, a later one removes its own object.
class TransitionSystem : public engine::Component {
 public:
  static TransitionSystem* Instance();

  // Designer settings: the group whose opacity is faded, the seconds of one fade and the opacity over
  // the fade's position from 0 to 1.
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  float time = 0.5f;
  engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);

  // A fade up to opaque, and down to transparent (the curve run backwards). A new call starts another
  // fade without stopping one that runs.
  void Show();
  void Hide();

 protected:
  void Start() override;

 private:
  using Holder = engine::SceneInstance<TransitionSystem, engine::InstancePolicy::FirstWins>;

  engine::Routine Fade(bool show);
  void Alpha(float alpha);
};

}  // namespace game
