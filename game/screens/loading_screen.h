#pragma once

#include <string>

#include "engine/ui/elements.h"

namespace game {

// The animated "Loading" label: 0 to 3 full stops cycling with game time.
class LoadingScreen : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> loadingTMP;
  std::string loadingText = "Loading";
  float dotsSpeed = 1;

 protected:
  void Update() override;
};

}  // namespace game
