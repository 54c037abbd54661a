/*
 * Marks a clip as playing and counts each start, even a repeated one.
 */
#include "engine/animation.h"

namespace engine {

bool Animation::Play() {
  if (clip.empty()) return false;
  playing_ = true;
  ++timesPlayed_;
  return true;
}

}  // namespace engine
