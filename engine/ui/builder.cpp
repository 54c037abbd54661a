/*
 * Builds UI elements in layers: MakeRect creates an object with a RectTransform in its parent's
 * world, MakePanel puts an Image on that, and the image, text, button, toggle and field builders
 * start from one of the two. Captions are child objects under one shared name, which is how
 * CaptionTextOf finds them again. Nothing is kept here between calls; what lasts is in the objects
 * and in the listener that MakeInputField adds.
 */
#include "engine/ui/builder.h"

#include "engine/ui/query.h"
#include "engine/world.h"

namespace engine::ui {
namespace {

// The caption makers and CaptionTextOf must agree on this name, or captions are no longer found.
constexpr const char* kCaptionName = "Text";

}  // namespace

GameObject* MakeCanvas(World& world, std::string name, int sortingOrder) {
  auto* object = world.CreateGameObject(std::move(name));
  object->AddComponent<RectTransform>();
  object->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  object->AddComponent<CanvasScaler>();
  return object;
}

GameObject* MakeRect(GameObject& parent, std::string name) {
  auto* object = parent.world().CreateGameObject(std::move(name), &parent);
  object->AddComponent<RectTransform>();
  return object;
}

GameObject* MakeFullScreenPanel(World& world, GameObject* parent, std::string name, Color color) {
  auto* root = world.CreateGameObject(std::move(name), parent);
  auto* rect = root->AddComponent<RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  root->AddComponent<Image>()->color = color;
  return root;
}

GameObject* MakePanel(GameObject& parent, std::string name, Color color) {
  auto* object = MakeRect(parent, std::move(name));
  object->AddComponent<Image>()->color = color;
  return object;
}

void MakeModal(GameObject& panel) {
  // Read before the panel gets a canvas of its own, so the order is that of the canvas it sits on:
  // over order 10 the panel is drawn at 11, and its BlockingCanvas then stops taps on 10 and
  // below.
  int below = SortingOrderOf(panel);
  auto* canvas = panel.AddComponent<Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = below + 1;
  panel.AddComponent<BlockingCanvas>();
}

Image* MakeImage(GameObject& parent, std::string name, std::string sprite) {
  auto* image = MakePanel(parent, std::move(name))->GetComponent<Image>();
  image->sprite = std::move(sprite);
  return image;
}

Text* MakeText(GameObject& parent, std::string name, std::string text) {
  auto* label = MakeRect(parent, std::move(name))->AddComponent<Text>();
  label->text = std::move(text);
  return label;
}

Button* MakeButton(GameObject& parent, std::string name, std::string caption) {
  auto* object = MakePanel(parent, std::move(name));
  auto* button = object->AddComponent<Button>();
  MakeText(*object, kCaptionName, std::move(caption));
  return button;
}

Toggle* MakeToggle(GameObject& parent, std::string name, std::string caption, bool isOn) {
  auto* object = MakeRect(parent, std::move(name));
  auto* toggle = object->AddComponent<Toggle>();
  // Sets the starting state silently, as it is not a change made by a person.
  toggle->SetIsOnWithoutNotify(isOn);
  MakeText(*object, kCaptionName, std::move(caption));
  return toggle;
}

InputField* MakeInputField(GameObject& parent, std::string name, std::string placeholder,
                           InputField::ContentType contentType) {
  auto* object = MakePanel(parent, std::move(name));
  auto* field = object->AddComponent<InputField>();
  field->contentType = contentType;
  field->placeholder = placeholder;
  auto* shown = MakeText(*object, kCaptionName, placeholder);
  // The label follows the field through this listener, which holds its own copy of the placeholder
  // and a Ref to the label, so a change after the label is gone does nothing.
  field->onValueChanged().AddListener([shown = Ref<Text>(shown), placeholder](const std::string& value) {
    if (auto* text = shown.Get()) text->text = value.empty() ? placeholder : value;
  });
  return field;
}

Text* CaptionTextOf(const GameObject& object) {
  auto* transform = object.transform().Find(kCaptionName);
  return transform ? transform->gameObject().GetComponent<Text>() : nullptr;
}

}  // namespace engine::ui
