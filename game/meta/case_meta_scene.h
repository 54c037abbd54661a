/*
 * Holds the tunable data of the case scene's meta progression, with defaults for all but the
 * lists, a range check and a JSON field table. The counts decide how many map objects get built,
 * so Check bounds them along with the fill step and the durations. Both methods use the member
 * names as keys, which ties a checked value to its JSON entry.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/math.h"
#include "game/core/range_check.h"

namespace game {

// Designer data of the case scene's meta progression: the skin pictures and fill, the win screen's
// looks and the progression map's icons and pictures.
struct CaseMetaScene {
  static constexpr std::string_view AssetPath = "Game/CaseMeta";
  std::vector<std::string> skinSprites;
  // A share of a full fill, checked against 0 to 1; four steps of 0.25 add up to 1.
  float valueToAddProgress = 0.25f;
  float valueIncreaseDelay = 0.5f;
  std::string nextRVSprite = "ButtonRewarded";
  std::string nextButtonSkinPopSprite = "ButtonTaken";
  int levelIcons = 18;
  engine::Color currentLevelColor{1, 0.8f, 0.2f, 1};
  float maxScale = 1.2f;
  float minScale = 1;
  float scaleDuration = 0.5f;
  int bonusSegments = 4;
  std::vector<std::string> bonusCharacterSprites;
  int bonusImages = 2;
  std::vector<std::string> finalProgressionStageIcons;
  engine::Vector3 mapPosition{540, 1900, 0};

  // The most objects the map makes for one of its counts.
  static constexpr int MostMapItems = 100;

  // Each count is bounded by itself, so the three together may ask for 300 items. levelIcons
  // starts at 1, while the bonus counts may be 0, which makes their build loops do nothing.
  void Check(RangeCheck& check) {
    check.Range("valueToAddProgress", valueToAddProgress, 0.0f, 1.0f);
    check.Seconds("valueIncreaseDelay", valueIncreaseDelay);
    check.Range("levelIcons", levelIcons, 1, MostMapItems);
    check.Seconds("scaleDuration", scaleDuration);
    check.Range("bonusSegments", bonusSegments, 0, MostMapItems);
    check.Range("bonusImages", bonusImages, 0, MostMapItems);
  }

  // Binds each JSON key to a member pointer; a member added to the struct needs its own Field here
  // to take part.
  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = CaseMetaScene;
    return std::make_tuple(
        Field("skinSprites", &S::skinSprites), Field("valueToAddProgress", &S::valueToAddProgress),
        Field("valueIncreaseDelay", &S::valueIncreaseDelay), Field("nextRVSprite", &S::nextRVSprite),
        Field("nextButtonSkinPopSprite", &S::nextButtonSkinPopSprite), Field("levelIcons", &S::levelIcons),
        Field("currentLevelColor", &S::currentLevelColor), Field("maxScale", &S::maxScale),
        Field("minScale", &S::minScale), Field("scaleDuration", &S::scaleDuration),
        Field("bonusSegments", &S::bonusSegments), Field("bonusCharacterSprites", &S::bonusCharacterSprites),
        Field("bonusImages", &S::bonusImages), Field("finalProgressionStageIcons", &S::finalProgressionStageIcons),
        Field("mapPosition", &S::mapPosition));
  }
};

}  // namespace game
