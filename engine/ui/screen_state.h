#pragma once

#include <cstdint>

namespace engine {
class World;
}

namespace engine::ui {

// A fingerprint of what front ends read of the world: the shown objects' UI elements (their texts,
// pictures, colours, rectangles, flags and positions) and what they tell of moving pictures (the
// effects played, the triggers fired). Two calls that answer the same number saw the same screen, so a
// front end redraws only when it changes.
std::uint64_t ScreenState(World& world);

}  // namespace engine::ui
