#pragma once

namespace game {

// The game's scenes by build index.
struct GameScenes {
  static constexpr int JudgeRoom = 0;
  static constexpr int Case = 1;
  static constexpr int Bonus = 2;
};

}  // namespace game
