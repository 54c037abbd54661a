#pragma once

#include <string_view>

namespace game {

// The game's keys in the preferences store. A key that was never written reads as 0 (ints, the float)
// or an empty array.
struct SaveKeys {
  // The save record (SaveLoadSystem).
  static constexpr std::string_view Data = "Data";
  // The game's own coin counter (int).
  static constexpr std::string_view Coins = "Coins";
  // The skin being filled, the skin in use (ints) and the current skin's fill, 0 to 1 (float).
  static constexpr std::string_view SkinIndex = "SkinIndex";
  static constexpr std::string_view SkinSet = "SkinSet";
  static constexpr std::string_view SkinFill = "SkinFill";
  // Per slot of the skin panel, 1 = opened (int array, see ArrayPrefs).
  static constexpr std::string_view OpenedSkinIndexes = "OpenedSkinIndexes";
  // Which bonus asset comes next, whether the bonus route is open, the bonus fill on the map (ints).
  static constexpr std::string_view BonusLevelNumber = "BonusLevelNumber";
  static constexpr std::string_view BonusPopUpState = "BonusPopUpState";
  static constexpr std::string_view BonusFillCount = "BonusFillCount";
  // First and last level of the progression map's current page (ints).
  static constexpr std::string_view MinRange = "MinRange";
  static constexpr std::string_view MaxRange = "MaxRange";
};

}  // namespace game
