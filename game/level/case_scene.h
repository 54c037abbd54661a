/*
 * Holds the case scene's tunable values and their defaults, split into the scene itself and a
 * nested dialog block. In both structs JsonFields binds a JSON key to a member, and Check passes
 * the values that have limits to a RangeCheck. Checking the outer struct checks the nested one
 * too, so a caller needs one call. A new value has to be declared, listed in JsonFields to get a
 * key and, if it has limits, tested in Check.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "engine/math.h"
#include "game/core/range_check.h"
#include "game/save/save_load_data.h"

namespace game {

// Designer data of the case scene's dialog, menu and screens.
struct CaseSceneDialog {
  // The defaults rise from 10 here through 50 for the menu to 100 for effectsSortingOrder in
  // CaseScene, so changing one can swap the order of these layers.
  int sortingOrder = 10;
  int menuSortingOrder = 50;
  float delayBetweenDialogs = 1;
  float displayDelayTime = 0.03f;
  float scaleDuration = 0.3f;
  float positionShift = 600;
  float fadeTime = 0.2f;
  float toastDuration = 2;
  std::string toastText = "No video is ready yet. Try again soon.";
  // The two bubbles sit evenly around the answer area: (300 + 780) / 2 = 540, the x of
  // answerAreaPosition.
  engine::Vector3 firstBubblePosition{300, 1500, 0};
  engine::Vector3 secondBubblePosition{780, 1500, 0};
  engine::Vector3 answerAreaPosition{540, 400, 0};
  engine::Vector3 coinsPosition{900, 2200, 0};
  engine::Vector3 settingsPosition{150, 2200, 0};

  // Tests the time values alone; sorting orders, positions, positionShift and the toast text are
  // taken as given. The "dialog." prefix tells these entries from the outer struct's own.
  void Check(RangeCheck& check) {
    check.Seconds("dialog.delayBetweenDialogs", delayBetweenDialogs);
    check.Seconds("dialog.displayDelayTime", displayDelayTime);
    check.Seconds("dialog.scaleDuration", scaleDuration);
    check.Seconds("dialog.fadeTime", fadeTime);
    check.Seconds("dialog.toastDuration", toastDuration);
  }

  // The strings are the asset's keys: a member can be renamed freely, but a changed string no
  // longer matches data written with the old one.
  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = CaseSceneDialog;
    return std::make_tuple(
        Field("sortingOrder", &S::sortingOrder), Field("menuSortingOrder", &S::menuSortingOrder),
        Field("delayBetweenDialogs", &S::delayBetweenDialogs), Field("displayDelayTime", &S::displayDelayTime),
        Field("scaleDuration", &S::scaleDuration), Field("positionShift", &S::positionShift),
        Field("fadeTime", &S::fadeTime), Field("toastDuration", &S::toastDuration), Field("toastText", &S::toastText),
        Field("firstBubblePosition", &S::firstBubblePosition), Field("secondBubblePosition", &S::secondBubblePosition),
        Field("answerAreaPosition", &S::answerAreaPosition), Field("coinsPosition", &S::coinsPosition),
        Field("settingsPosition", &S::settingsPosition));
  }
};

// Designer data of the case scene.
struct CaseScene {
  // Static and absent from JsonFields, so the path is fixed in code and not read from the asset.
  static constexpr std::string_view AssetPath = "Game/CaseScene";
  engine::Vector3 cameraPosition;
  engine::Vector3 cameraEulerAngles;
  float fieldOfView = 60;
  bool debugMode = false;
  int levelToLoad = 0;
  std::string levelAssets = "Game/LevelAssetHolder";
  engine::Vector3 firstCharacterSpawnPoint;
  engine::Vector3 secondCharacterSpawnPoint;
  engine::Vector3 characterRotation;
  std::vector<std::string> scenery;
  engine::Vector3 sceneryPoint;
  engine::Vector3 gavelPosition;
  float verdictMoveDuration = 0.2f;
  float rotateMoveDuration = 0.3f;
  float yMovePower = 20;
  std::string kickParticles = "Game/Effects/GavelKick";
  // Both verdict effects start as empty paths, and Check doesn't look at them.
  std::string rightVerdictVFX;
  std::string wrongVerdictVFX;
  int effectsSortingOrder = 100;
  std::string diamondTemplate = "Game/Effects/Diamond";
  engine::Vector3 diamondSpawnPosition;
  engine::Vector3 targetDiamondPosition;
  CaseSceneDialog dialog;

  void Check(RangeCheck& check) {
    check.FieldOfView("fieldOfView", fieldOfView);
    // Tested whether or not debugMode is set, so a bad number is reported even while debugging is
    // off.
    check.Range("levelToLoad", levelToLoad, 0, GameData::MaxLevel);
    // There is no early return, so the durations and the dialog block are still checked after
    // this.
    if (scenery.empty()) check.Fault("scenery", "is empty; the case scene shows no scenery");
    check.Seconds("verdictMoveDuration", verdictMoveDuration);
    check.Seconds("rotateMoveDuration", rotateMoveDuration);
    dialog.Check(check);
  }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = CaseScene;
    return std::make_tuple(
        Field("dialog", &S::dialog), Field("cameraPosition", &S::cameraPosition),
        Field("cameraEulerAngles", &S::cameraEulerAngles), Field("fieldOfView", &S::fieldOfView),
        Field("debugMode", &S::debugMode), Field("levelToLoad", &S::levelToLoad), Field("levelAssets", &S::levelAssets),
        Field("firstCharacterSpawnPoint", &S::firstCharacterSpawnPoint),
        Field("secondCharacterSpawnPoint", &S::secondCharacterSpawnPoint),
        Field("characterRotation", &S::characterRotation), Field("scenery", &S::scenery),
        Field("sceneryPoint", &S::sceneryPoint), Field("gavelPosition", &S::gavelPosition),
        Field("verdictMoveDuration", &S::verdictMoveDuration), Field("rotateMoveDuration", &S::rotateMoveDuration),
        Field("yMovePower", &S::yMovePower), Field("kickParticles", &S::kickParticles),
        Field("rightVerdictVFX", &S::rightVerdictVFX), Field("wrongVerdictVFX", &S::wrongVerdictVFX),
        Field("effectsSortingOrder", &S::effectsSortingOrder), Field("diamondTemplate", &S::diamondTemplate),
        Field("diamondSpawnPosition", &S::diamondSpawnPosition),
        Field("targetDiamondPosition", &S::targetDiamondPosition));
  }
};

}  // namespace game
