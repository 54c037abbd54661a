#pragma once

#include "engine/event.h"

namespace starlume::core {

// The game's static way into the web3 SDK. `LevelCompleted` carries the completed level's id and is
// raised only while an NFT is selected; the data controller asks for the level's rewards on it.
class StarlumeEvent {
 public:
  static engine::Event<int>& LevelCompleted();

  // Forgets every subscriber (tests).
  static void Reset();
};

}  // namespace starlume::core
