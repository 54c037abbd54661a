/*
 * Drives the camera in three independent ways: tilting with the gyroscope, turning with the
 * pointer, and adapting the view to the screen's aspect. Each component records or enables what it
 * needs in Start and recomputes the camera in every Update, so changes made elsewhere to the same
 * angles or sizes are overwritten or clamped.
 */
#include "game/input/camera_controls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/device.h"
#include "engine/input.h"
#include "engine/invariant.h"
#include "engine/log.h"

namespace game {
namespace {

constexpr float Deg2Rad = std::numbers::pi_v<float> / 180;
constexpr float Rad2Deg = 180 / std::numbers::pi_v<float>;

float Clamp(float value, engine::Vector2 range) { return std::clamp(value, range.x, range.y); }

}  // namespace

void CameraParallax::Start() { engine::Gyroscope::enabled(true); }

void CameraParallax::Update() {
  auto rate = engine::Gyroscope::rotationRateUnbiased();
  auto dt = static_cast<float>(engine::Time::deltaTime());
  InputData input{-(rate.x * smoothSpeed * dt), -(rate.y * smoothSpeed * dt)};
  if (m_CameraParent) {
    auto& parent = m_CameraParent->transform().localEulerAngles;
    // The engine's angles may run from 0 to 360, so they are made signed before clamping: 359
    // becomes -1 and stays inside -3 to 3, where unsigned it would jump to 3.
    parent = {SignedAngle(parent.x), Clamp(SignedAngle(parent.y) + input.horizontal, m_YAngleMinMax),
              SignedAngle(parent.z)};
  }
  auto& own = transform().localEulerAngles;
  own = {Clamp(SignedAngle(own.x) + input.vertical, m_XAngleMinMax), SignedAngle(own.y), SignedAngle(own.z)};
}

void ParalaxLevelSystem::Start() {
  if (auto* camera = engine::Camera::main()) cameraRotation = camera->transform().eulerAngles();
}

void ParalaxLevelSystem::SetValues() {
  auto* camera = engine::Camera::main();
  float x = camera ? camera->ScreenToViewportPoint(engine::Input::mousePosition()).x : 0.5f;
  // The left edge gives -4, the middle 0 and the right edge 4. A pointer off the screen is held at
  // the edge, and without a camera the turn is 0.
  yRotation = engine::Lerp(-MaxTurn, MaxTurn, engine::Clamp01(x));
}

void ParalaxLevelSystem::Update() {
  SetValues();
  if (auto* camera = engine::Camera::main())
    camera->transform().eulerAngles({cameraRotation.x, yRotation, cameraRotation.z});
  engine::Log::Info(engine::invariant::ToString(yRotation));
}

void CameraConstantWidth::Start() {
  m_Camera = gameObject().GetComponent<engine::Camera>();
  if (!m_Camera) return;
  m_InitialSize = m_Camera->orthographicSize;
  m_TargetAspect = m_DefaultResolution.x / m_DefaultResolution.y;
  m_InitialFov = m_Camera->fieldOfView;
  // A vertical view of 60 degrees at 720 by 1280 (aspect 0.5625) gives a horizontal one of about
  // 36; on a screen of aspect 0.5 Update widens the vertical view to about 66 to keep it.
  m_HorizontalFov = 2 * std::atan(std::tan(m_InitialFov * Deg2Rad / 2) * m_TargetAspect) * Rad2Deg;
}

void CameraConstantWidth::Update() {
  if (!m_Camera) return;
  float aspect = m_Camera->aspect();
  if (m_Camera->orthographic) {
    m_Camera->orthographicSize = engine::Lerp(m_InitialSize * m_TargetAspect / aspect, m_InitialSize, m_WidthOrHeight);
  } else {
    float constantWidthFov = 2 * std::atan(std::tan(m_HorizontalFov * Deg2Rad / 2) / aspect) * Rad2Deg;
    m_Camera->fieldOfView = engine::Lerp(constantWidthFov, m_InitialFov, m_WidthOrHeight);
  }
}

}  // namespace game
