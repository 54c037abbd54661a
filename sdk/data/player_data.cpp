/*
 * Builds the player record, stores its default and moves mmr in half-point steps between two
 * limits.
 */
#include "sdk/data/player_data.h"

#include "sdk/data/game_data.h"

namespace plix::data {

PlayerData::PlayerData(int bestScore, int currentLevel, bool isSoundOn, bool isVibrationOn, int mmr)
    : bestScore(bestScore),
      currentLevel(currentLevel),
      mmr(static_cast<float>(mmr)),
      isSoundOn(isSoundOn),
      isVibrationOn(isVibrationOn) {}

void PlayerData::StoreDefaultData() { StoreRecord(storageKey, PlayerData(0, 1, true, true, 5)); }

void PlayerData::IncreaseMMR() {
  // From 99.5 the step lands on 100, where it stops.
  if (mmr < 100) mmr += 0.5f;
}

void PlayerData::ReduceMMR() {
  // A value already below 5 is left alone.
  if (mmr > 5) mmr -= 0.5f;
}

}  // namespace plix::data
