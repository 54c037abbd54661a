#pragma once

#include "engine/event.h"

namespace starlume::core {

// Where the game interface's `api::StarlumeEvent::LevelCompleted` is kept: in the core, below the game
// interface, so that the NFT data controller hears the game's completed levels without it. Raised only
// while an NFT is selected, with the completed level's id.
class LevelEvents {
 public:
  static engine::Event<int>& LevelCompleted();

  // Forgets every subscriber (tests).
  static void Reset();
};

}  // namespace starlume::core
