/*
 * Wraps one delayed callback in a sequence and returns it, so the caller can link it to an object.
 */
#include "game/core/tween_extensions.h"

namespace game {

engine::Sequence TweenExtensions::TweenInsertCallback(float timeToInsert, std::function<void()> callBack) {
  auto sequence = engine::Tweens::CreateSequence();
  sequence.InsertCallback(timeToInsert, std::move(callBack));
  return sequence;
}

}  // namespace game
