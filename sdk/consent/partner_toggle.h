#pragma once

#include "engine/object.h"
#include "engine/ui/elements.h"

namespace plix::consent {

// Folds a partner panel open and shut.
class PartnerToggle : public engine::Component {
 public:
  engine::ui::RectTransform* partnerPanel = nullptr;
  int sizeOn = 220;
  int sizeOff = 110;

  // The panel's height, keeping its anchors.
  void OnPanelToggled(bool isOn) {
    if (partnerPanel) partnerPanel->sizeDelta.y = static_cast<float>(isOn ? sizeOn : sizeOff);
  }
};

}  // namespace plix::consent
