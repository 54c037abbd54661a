#pragma once

#include <functional>

#include "engine/tween.h"

namespace game {

class TweenExtensions {
 public:
  // A one-off timer on the tween clock (scaled game time): after `timeToInsert` seconds runs `callBack`
  // (when given) and ends. It is tied to no object, so it outlives scene loads.
  static engine::Sequence TweenInsertCallback(float timeToInsert, std::function<void()> callBack);
};

}  // namespace game
