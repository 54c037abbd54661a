/*
 * Snaps or glides the main camera, once it is a child of the chosen camera position, to zero local
 * position and rotation, with a coroutine spreading the glide over frames.
 */
#include "game/input/mini_scene_helper.h"

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/quaternion.h"

namespace game {
namespace {

void Place(engine::Transform& camera, engine::Vector3 from, engine::Quaternion fromRotation, float t) {
  camera.localPosition = engine::Lerp(from, engine::Vector3::zero(), engine::Clamp01(t));
  camera.localEulerAngles = engine::Quaternion::Lerp(fromRotation, engine::Quaternion::identity(), t).eulerAngles();
}

}  // namespace

void MiniSceneHelper::SetCamera(int position, float time, std::function<void()> callback) {
  auto* camera = engine::Camera::main();
  // Both error exits leave the camera where it is and never run `callback`, so a caller cannot
  // count on it after a bad request.
  if (!camera) {
    engine::Log::Error("MiniSceneHelper: there is no main camera to move");
    return;
  }
  if (position < 0 || position >= static_cast<int>(CameraPositions.size()) ||
      !CameraPositions[static_cast<std::size_t>(position)]) {
    engine::Log::Error("MiniSceneHelper: there is no camera position " + std::to_string(position));
    return;
  }
  auto& place = CameraPositions[static_cast<std::size_t>(position)]->transform();
  camera->transform().SetParent(&place, true);
  if (time > 0) {
    StartCoroutine(MoveCamera(engine::Ref<engine::GameObject>(&camera->gameObject()), time, std::move(callback)));
    return;
  }
  camera->transform().localPosition = engine::Vector3::zero();
  camera->transform().localEulerAngles = engine::Vector3::zero();
  if (callback) callback();
}

// `time` must be above 0, which SetCamera ensures, because it divides each frame's step. With
// `time` 2 and frames of 0.5 s, t goes 0.25, 0.5, 0.75, and at 1 the loop ends and the exact final
// pose is written.
engine::Routine MiniSceneHelper::MoveCamera(engine::Ref<engine::GameObject> camera, float time,
                                            std::function<void()> callback) {
  auto from = camera->transform().localPosition;
  auto fromRotation = engine::Quaternion::Euler(camera->transform().localEulerAngles);
  float t = 0;
  Place(camera->transform(), from, fromRotation, t);
  while (true) {
    co_await engine::NextFrame{};
    // The camera can be destroyed during the wait; the move then ends without `callback`.
    if (!camera) co_return;
    t += engine::Time::deltaTime() / time;
    if (t >= 1) break;
    Place(camera->transform(), from, fromRotation, t);
  }
  camera->transform().localPosition = engine::Vector3::zero();
  camera->transform().localEulerAngles = engine::Vector3::zero();
  if (callback) callback();
}

}  // namespace game
