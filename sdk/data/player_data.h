#pragma once

#include <string_view>

#include "engine/json.h"

namespace plix::data {

// The player's progress and sound and vibration switches.
class PlayerData {
 public:
  static constexpr std::string_view storageKey = "player_data";

  PlayerData() = default;
  PlayerData(int bestScore, int currentLevel, bool isSoundOn, bool isVibrationOn, int mmr);

  // Writes the default record (level 1, mmr 5, sound and vibration on) under the key.
  static void StoreDefaultData();

  // Half a point up while below 100; half a point down while above 5.
  void IncreaseMMR();
  void ReduceMMR();

  int bestScore = 0;
  int currentLevel = 0;
  float mmr = 0;
  bool isSoundOn = false;
  bool isVibrationOn = false;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("bestScore", &PlayerData::bestScore), Field("currentLevel", &PlayerData::currentLevel),
                           Field("mmr", &PlayerData::mmr), Field("isSoundOn", &PlayerData::isSoundOn),
                           Field("isVibrationOn", &PlayerData::isVibrationOn));
  }
};

}  // namespace plix::data
