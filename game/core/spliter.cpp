/*
 * Empties the object's branch of the scene tree once a frame.
 */
#include "game/core/spliter.h"

namespace game {

void Spliter::Update() { transform().DetachChildren(); }

}  // namespace game
