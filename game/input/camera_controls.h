#pragma once

#include "engine/camera.h"
#include "engine/math.h"
#include "engine/world.h"

namespace game {

// Tilts the camera and its parent with the device's gyroscope, within limits.
class CameraParallax : public engine::Component {
 public:
  struct InputData {
    float vertical = 0;
    float horizontal = 0;
  };

  engine::Ref<engine::GameObject> m_CameraParent;
  float smoothSpeed = 5;
  engine::Vector2 m_XAngleMinMax{-3, 3};
  engine::Vector2 m_YAngleMinMax{-3, 3};

  // -180 to 180 for an angle in degrees.
  static float SignedAngle(float angle) { return angle > 180 ? angle - 360 : angle; }

 protected:
  void Start() override;
  void Update() override;
};

// Turns the main camera a little about y as the pointer moves across the screen.
class ParalaxLevelSystem : public engine::Component {
 public:
  static constexpr float MaxTurn = 4;
  float yRotation = 0;
  engine::Vector3 cameraRotation;

  // The turn for the pointer's position now, not applied.
  void SetValues();

 protected:
  void Start() override;
  void Update() override;
};

// Keeps the designed horizontal view of its camera on every screen aspect (or, with `m_WidthOrHeight`
// 1, the vertical one).
class CameraConstantWidth : public engine::Component {
 public:
  engine::Vector2 m_DefaultResolution{720, 1280};
  float m_WidthOrHeight = 0;
  engine::Ref<engine::Camera> m_Camera;
  float m_InitialSize = 0;
  float m_TargetAspect = 0;
  float m_InitialFov = 0;
  float m_HorizontalFov = 120;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace game
