/*
 * Finds the active cameras and converts screen points to world points. A screen point is first
 * scaled by the screen size to a viewport point, then spread over the view's size at its depth,
 * and last turned and moved by the camera's transform. The aspect ratio comes from the screen
 * unless one was set.
 */
#include "engine/camera.h"

#include <cmath>
#include <numbers>

#include "engine/device.h"
#include "engine/gizmos.h"
#include "engine/quaternion.h"
#include "engine/world.h"

namespace engine {

Camera* Camera::main() {
  auto* world = World::Current();
  if (!world) return nullptr;
  for (auto* camera : world->FindObjectsOfType<Camera>()) {
    if (camera->enabled() && camera->gameObject().CompareTag(MainCameraTag)) return camera;
  }
  return nullptr;
}

Camera* Camera::current() {
  auto* pass = Gizmos::current();
  return pass ? pass->camera() : nullptr;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::aspect() const {
  if (aspect_) return *aspect_;
  int height = pixelHeight();
  return height > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(height) : 1.0f;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  // A screen without a size yields 0 instead of a division by zero.
  auto safe = [](float value, int size) { return size > 0 ? value / static_cast<float>(size) : 0.0f; };
  return {safe(screen.x, pixelWidth()), safe(screen.y, pixelHeight()), screen.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  // Orthographic size ignores depth; a perspective view widens with it. At 60 degrees and z = 10
  // the half height is 10 * tan(30°), about 5.77.
  float halfHeight =
      orthographic ? orthographicSize : viewport.z * std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
  float halfWidth = halfHeight * aspect();
  // Maps 0..1 to -1..1 around the view's centre, so a viewport x of 0.5 lands on the camera's
  // axis.
  Vector3 local{(viewport.x * 2 - 1) * halfWidth, (viewport.y * 2 - 1) * halfHeight, viewport.z};
  auto& t = transform();
  return t.position() + Quaternion::Euler(t.eulerAngles()) * local;
}

}  // namespace engine
