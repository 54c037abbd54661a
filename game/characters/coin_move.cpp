/*
 * Eases a coin toward a fixed world point taken from the coin counter, with an extra pull toward a
 * tagged object when that is near. Awake finds both and computes the point once, so later camera
 * moves do not shift it.
 */
#include "game/characters/coin_move.h"

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/quaternion.h"

namespace game {

void CoinMove::Awake() {
  if (!_targetTag.empty()) _targetTransform = world().FindWithTag(_targetTag);
  _coinUITransform = world().FindWithTag(CoinUITag);
  auto* camera = engine::Camera::main();
  if (!_coinUITransform || !camera) {
    engine::Log::Warning("CoinMove: no coin counter or main camera to fly to; the coin flies to the origin");
    return;
  }
  _coinPoint = _coinUITransform->transform().position() + engine::Vector3{0, 0, 5};
  _targetPosition = camera->ScreenToWorldPoint(_coinPoint);
}

void CoinMove::Update() {
  if (!_targetTransform) return;
  auto& coin = transform();
  float dt = engine::Time::deltaTime();
  auto target = _targetTransform->transform().position();
  if (engine::Distance(coin.position(), target) < _distance)
    coin.position(engine::Lerp(coin.position(), target, engine::Clamp01(dt * _moveSpeed)));
  // At a frame of 0.02 s the coin covers 0.02 * 5 = 0.1 of the remaining way. The clamp keeps a
  // long frame from overshooting.
  coin.position(engine::Lerp(coin.position(), _targetPosition, engine::Clamp01(dt * 5)));
  // The pull radius doubles as the arrival distance.
  if (engine::Distance(coin.position(), _targetPosition) < _distance) gameObject().SetActive(false);
}

void CoinMove::OnTriggerEnter(engine::Collider& other) {
  if (!_targetTag.empty() && other.gameObject().CompareTag(_targetTag)) engine::Destroy(&gameObject());
}

}  // namespace game
