/*
 * Keeps the coin total in Prefs, which both classes read: CoinSystem changes it and redraws its
 * labels, while GameResourcesData copies it on waking and then gets each new total from SetCoins.
 */
#include "game/meta/coin_system.h"

#include "engine/invariant.h"
#include "engine/prefs.h"
#include "game/save/save_keys.h"
#include "sdk/economy/game_economics_controller.h"

namespace game {

void CoinSystem::Awake() {
  SceneSingletons<CoinSystem>::Awake();
  if (auto* economy = plix::economy::GameEconomicsController::Instance())
    engine::Prefs::SetInt(SaveKeys::Coins, economy->GetTotalCoins());
  ShowCoins();
}

void CoinSystem::SetCoins(int count) {
  // Starts from the stored value, not from a cached one: with 100 stored, a count of -30 stores
  // 70, and the snapshot gets the same 70.
  int coins = engine::Prefs::GetInt(SaveKeys::Coins) + count;
  engine::Prefs::SetInt(SaveKeys::Coins, coins);
  if (auto* snapshot = GameResourcesData::Instance()) snapshot->Coins = coins;
  ShowCoins();
  if (winUICoinText) winUICoinText->text = "+" + engine::invariant::ToString(count);
}

void CoinSystem::ShowCoins() {
  if (coinText) coinText->text = engine::invariant::ToString(engine::Prefs::GetInt(SaveKeys::Coins));
}

void GameResourcesData::Awake() {
  SceneSingletons<GameResourcesData>::Awake();
  Coins = engine::Prefs::GetInt(SaveKeys::Coins);
  CurrentSkinIndex = engine::Prefs::GetInt(SaveKeys::SkinIndex);
  CurrentSkin = engine::Prefs::GetInt(SaveKeys::SkinSet);
}

}  // namespace game
