#include "game/meta/coin_system.h"

#include "engine/invariant.h"
#include "engine/prefs.h"
#include "engine/saturating.h"
#include "game/level/game_coins.h"
#include "game/save/save_keys.h"

namespace game {

void CoinSystem::Awake() {
  SceneSingletons<CoinSystem>::Awake();
  FollowCoins(*this, [self = engine::Ref<CoinSystem>(this)](int coins) {
    if (self && self->coinText) self->coinText->text = engine::invariant::ToString(coins);
  });
}

void CoinSystem::OnDestroy() { StopFollowingCoins(*this); }

void CoinSystem::SetCoins(int count) {
  if (count <= 0) return;
  rewarded_ = engine::SaturatingAdd(rewarded_, count);
  if (winUICoinText) winUICoinText->text = "+" + engine::invariant::ToString(rewarded_);
}

void GameResourcesData::Awake() {
  SceneSingletons<GameResourcesData>::Awake();
  FollowCoins(*this, [self = engine::Ref<GameResourcesData>(this)](int coins) {
    if (self) self->Coins = coins;
  });
  CurrentSkinIndex = engine::Prefs::GetInt(SaveKeys::SkinIndex);
  CurrentSkin = engine::Prefs::GetInt(SaveKeys::SkinSet);
}

void GameResourcesData::OnDestroy() { StopFollowingCoins(*this); }

}  // namespace game
