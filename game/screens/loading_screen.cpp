/*
 * Derives the stops from the clock on every update, without a counter: 6.5 s at speed 1 gives two.
 */
#include "game/screens/loading_screen.h"

#include <cmath>

#include "engine/world.h"

namespace game {

void LoadingScreen::Update() {
  if (!loadingTMP) return;
  double dots = std::floor(std::fmod(engine::Time::timeAsDouble() * dotsSpeed, 4.0));
  loadingTMP->text = loadingText + std::string(dots > 0 ? static_cast<std::size_t>(dots) : 0, '.');
}

}  // namespace game
