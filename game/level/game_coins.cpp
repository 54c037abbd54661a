/*
 * Gives one answer for the coin total and passes changes on: FollowCoins shows the current total,
 * then subscribes to the economy, and CoinsKeeper uses it to copy the total into the prefs.
 */
#include "game/level/game_coins.h"

#include <string_view>

#include "engine/prefs.h"
#include "game/save/save_keys.h"
#include "sdk/economy/game_economics_controller.h"

namespace game {
namespace {

using plix::economy::GameEconomicsController;

constexpr std::string_view kFollowKey = "FollowCoins";

}  // namespace

int TotalCoins() {
  auto* economy = GameEconomicsController::Instance();
  return economy ? economy->GetTotalCoins() : engine::Prefs::GetInt(SaveKeys::Coins);
}

void FollowCoins(engine::Component& owner, std::function<void(int)> show) {
  show(TotalCoins());
  auto* economy = GameEconomicsController::Instance();
  // By now show has run once; without an economy there is nothing to send updates.
  if (!economy) return;
  economy->TotalCoinsChanged().Subscribe(&owner, std::string(kFollowKey),
                                         [alive = engine::Ref(&owner), show = std::move(show)](int, int newAmount) {
                                           if (alive) show(newAmount);
                                         });
}

void StopFollowingCoins(engine::Component& owner) {
  if (auto* economy = GameEconomicsController::Instance()) economy->TotalCoinsChanged().Unsubscribe(&owner, kFollowKey);
}

void CoinsKeeper::Awake() {
  SceneSingletons<CoinsKeeper>::Awake();
  // The base Awake decides which keeper stays, so a duplicate stops here and doesn't subscribe.
  if (Instance() != this) return;
  FollowCoins(*this, [](int coins) {
    // With no economy the number came from this very pref, so writing it back is skipped.
    if (GameEconomicsController::Instance()) engine::Prefs::SetInt(SaveKeys::Coins, coins);
  });
}

void CoinsKeeper::OnDestroy() { StopFollowingCoins(*this); }

}  // namespace game
