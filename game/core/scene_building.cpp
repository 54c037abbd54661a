/*
 * Creates the main camera and pop-in panels for scene builders, and fetches UI components from the
 * objects that carry them. MainCamera takes its placed object from Point, then tags and turns it
 * before adding the camera.
 */
#include "game/core/scene_building.h"

#include "engine/ui/builder.h"

namespace game::scene_building {

using engine::Vector3;

engine::Camera* MainCamera(engine::World& world, Vector3 position, Vector3 eulerAngles, float fieldOfView) {
  auto* object = Point(world, "Main Camera", position);
  object->tag(std::string(engine::Camera::MainCameraTag));
  object->transform().eulerAngles(eulerAngles);
  auto* camera = object->AddComponent<engine::Camera>();
  camera->fieldOfView = fieldOfView;
  return camera;
}

engine::GameObject* Popped(engine::GameObject& parent, std::string name, Vector3 at) {
  auto* rect = engine::ui::MakePanel(parent, std::move(name), engine::Color{1, 1, 1, 1});
  rect->transform().position(at);
  // At zero scale the panel exists but shows nothing until something raises its scale.
  rect->transform().localScale = Vector3::zero();
  return rect;
}

engine::ui::RectTransform* RectOf(engine::GameObject* object) {
  return object->GetComponent<engine::ui::RectTransform>();
}

engine::ui::Image* ImageOf(engine::ui::Button* button) {
  return button->gameObject().GetComponent<engine::ui::Image>();
}

}  // namespace game::scene_building
