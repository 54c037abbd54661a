#pragma once

#include <functional>

#include "engine/object.h"
#include "game/core/scene_singletons.h"

// The coins the game shows and tests. The economy's total is the one count: every payment goes through
// the economy, and the game's copies (its "Coins", the case scene's counter and snapshot, the coin
// labels) follow its change event.
namespace game {

// The economy's total, or the stored "Coins" in a run without an economy.
int TotalCoins();

// Calls `show` with TotalCoins() at once, and with the economy's new total after each change while
// `owner` lives; the owner calls StopFollowingCoins when it is destroyed.
void FollowCoins(engine::Component& owner, std::function<void(int)> show);
void StopFollowingCoins(engine::Component& owner);

// Keeps the game's "Coins" equal to the economy's total for the whole run, whichever scene opens first:
// every scene brings one, and the first is kept across scene loads.
class CoinsKeeper : public SceneSingletons<CoinsKeeper> {
 public:
  CoinsKeeper() { keepAcrossScenes = true; }

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
