#pragma once

#include <string>

#include "engine/math.h"
#include "engine/world.h"

namespace game {

// A coin that is drawn to an object with its target tag once near it, flies toward the coin counter's
// place in the world, and is gone when it reaches either.
class CoinMove : public engine::Component {
 public:
  static constexpr std::string_view CoinUITag = "CoinUI";

  float _distance = 5;
  float _moveSpeed = 5;
  std::string _targetTag;

  // Found when the coin is made.
  engine::Ref<engine::GameObject> _targetTransform;
  engine::Ref<engine::GameObject> _coinUITransform;
  engine::Vector3 _coinPoint;
  engine::Vector3 _targetPosition;

 protected:
  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
