#pragma once

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/modules/ui/global_ui_configurations.h"

namespace plix::modules::ui {

// The canvas a designer lays the SDK's screens out on, previewed as one phone at a time.
class UIPlixEditableCanvas : public engine::Component {
 public:
  // The canvas's scaler takes the phone's resolution as its reference, and the first device frame canvas
  // of the scene, if any, shows the phone.
  void ChangeDeviceType(const MobileDeviceSpecs& mobileDeviceSpecs);
};

// The phone's frame drawn around the editable canvas.
class UIMobileDeviceFrameCanvas : public engine::Component {
 public:
  // Designer data.
  engine::ui::Image* frameImage = nullptr;

  // The canvas's scaler takes the phone's resolution as its reference, and the frame image shows the
  // phone's frame sprite at the sprite's size in pixels (no frame: no sprite, the size kept).
  void ChangeDeviceType(const MobileDeviceSpecs& mobileDeviceSpecs);
};

}  // namespace plix::modules::ui
