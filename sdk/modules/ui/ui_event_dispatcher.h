#pragma once

#include <string>

#include "engine/object.h"
#include "sdk/core/module_enums.h"
#include "sdk/core/module_types.h"

namespace engine::ui {
class Button;
}

namespace plix::modules::ui {

// A scene button's UI event: its kind and data are designer data.
class UIEventDispatcher : public engine::Component {
 public:
  core::UIEventType eventType = core::UIEventType::None;
  core::TextArray eventData;

  // Dispatches the event through the hub's UI module.
  void DispatchUIEvent();
};

// A button that dispatches the UI event `eventType` (without data) when it is clicked.
engine::ui::Button* MakeUIEventButton(engine::GameObject& parent, std::string name, std::string caption,
                                      core::UIEventType eventType);

}  // namespace plix::modules::ui
