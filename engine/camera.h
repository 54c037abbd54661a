#pragma once

#include <memory>
#include <optional>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render_texture.h"

namespace engine {

// A view of the scene: where it looks from and how wide, and the conversions of a screen point (pixels
// from the bottom-left corner, z the distance in front of the camera) into the viewport and the world.
// Nothing is drawn; the camera is plain state that the game and tests read.
class Camera : public Component {
 public:
  static constexpr std::string_view MainCameraTag = "MainCamera";

  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main();
  // The camera the designer's drawing pass draws for (engine/gizmos.h), or null outside one.
  static Camera* current();

  // Vertical view angle in degrees (perspective), half the view height in world units (orthographic).
  float fieldOfView = 60;
  bool orthographic = false;
  float orthographicSize = 5;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Where the camera draws: a texture while set, else the screen.
  std::shared_ptr<RenderTexture> targetTexture;

  // The screen's size in pixels.
  int pixelWidth() const;
  int pixelHeight() const;
  // Width over height: the screen's, unless set.
  float aspect() const;
  void aspect(float value) { aspect_ = value; }
  void ResetAspect() { aspect_.reset(); }

  // (x / width, y / height, z).
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  // The point seen at that screen position, z units in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;

 private:
  std::optional<float> aspect_;
};

}  // namespace engine
