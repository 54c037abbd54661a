#pragma once

#include "engine/ui/elements.h"
#include "engine/world.h"

namespace game {

// Names who speaks in each of the case's two speech bubbles: on its first frame each label takes the
// label of its litigant's template in the current case.
class CaseSpeakerLabels : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> firstSpeaker;
  engine::Ref<engine::ui::Text> secondSpeaker;

 protected:
  void Start() override;
};

}  // namespace game
