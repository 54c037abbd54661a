#pragma once

#include "engine/object.h"
#include "sdk/core/module_enums.h"
#include "sdk/core/module_types.h"

namespace plix::modules::ui {

// A scene button's UI event: its kind and data are designer data.
class UIEventDispatcher : public engine::Component {
 public:
  core::UIEventType eventType = core::UIEventType::None;
  core::TextArray eventData;

  // Dispatches the event through the hub's UI module.
  void DispatchUIEvent();
};

}  // namespace plix::modules::ui
