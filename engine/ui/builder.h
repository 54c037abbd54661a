#pragma once

#include <string>

#include "engine/ui/elements.h"

namespace engine {
class World;
}

// Builders for templates and scene builders: each makes one named object under its parent with a rect
// transform and the element's components, so a template reads as its tree of elements.
namespace engine::ui {

// A root object with a canvas drawn at `sortingOrder` and a scaler.
GameObject* MakeCanvas(World& world, std::string name, int sortingOrder);
// A root object that covers its whole parent (anchors stretched), over a background image of this colour.
GameObject* MakeFullScreenPanel(World& world, GameObject* parent, std::string name, Color color);
// An empty rectangle.
GameObject* MakeRect(GameObject& parent, std::string name);
// A rectangle with a background image of this colour.
GameObject* MakePanel(GameObject& parent, std::string name, Color color = {});
// Makes the panel a pop-up: drawn just above the canvas it is on, and while it is shown nothing drawn
// beneath it can be tapped.
void MakeModal(GameObject& panel);
// A rectangle that is an image of this sprite (none when empty).
Image* MakeImage(GameObject& parent, std::string name, std::string sprite = {});
Text* MakeText(GameObject& parent, std::string name, std::string text);
// A button whose caption is a text child named "Text".
Button* MakeButton(GameObject& parent, std::string name, std::string caption);
// A toggle whose caption is a text child named "Text".
Toggle* MakeToggle(GameObject& parent, std::string name, std::string caption, bool isOn = false);
// A text field with a text child named "Text" that shows the typed text, or `placeholder` while it is
// empty.
InputField* MakeInputField(GameObject& parent, std::string name, std::string placeholder,
                           InputField::ContentType contentType = InputField::ContentType::Standard);

// The text child that shows an element's caption, or null.
Text* CaptionTextOf(const GameObject& object);

// Listeners that reach the component only while it lives.
template <class C>
void OnClick(Button* button, C* target, void (C::*action)()) {
  button->onClick().AddListener([ref = Ref<C>(target), action] {
    if (auto* c = ref.Get()) (c->*action)();
  });
}

template <class C>
void OnToggled(Toggle* toggle, C* target, void (C::*action)(bool)) {
  toggle->onValueChanged().AddListener([ref = Ref<C>(target), action](bool isOn) {
    if (auto* c = ref.Get()) (c->*action)(isOn);
  });
}

}  // namespace engine::ui
