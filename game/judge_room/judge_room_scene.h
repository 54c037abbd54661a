/*
 * Carries the values from which the judge room is built, with defaults for a usable room when
 * little is set. JsonFields ties the members to their keys in the data, and Check hands the
 * durations and the field of view to RangeCheck under those same keys. A new setting therefore
 * needs a member, an entry in JsonFields and, if its range matters, a line in Check.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/curve.h"
#include "engine/json.h"
#include "engine/math.h"
#include "game/core/range_check.h"

namespace game {

// Designer data of the judge room's scene.
struct JudgeRoomScene {
  static constexpr std::string_view AssetPath = "Game/JudgeRoomScene";
  float transitionTime = 0.5f;
  engine::AnimationCurve transitionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  int transitionSortingOrder = 25000;
  // Optional, so that "not given" differs from a given value: a given false for defaultNoLose
  // replaces the built-in true, while an absent one changes nothing.
  std::optional<std::string> defaultSequence;
  std::optional<std::string> defaultSecretaryOfferSequence;
  std::optional<bool> defaultNoLose;
  std::string roomLevelAssets = "Game/JudgeRoomLevels";
  engine::Vector3 cameraPosition{0, 1.6f, -6};
  engine::Vector3 cameraEulerAngles;
  float fieldOfView = 60;
  // With the defaults the secretary has 4 units to walk, from x = -4 to x = 0, which at speed 2
  // takes 2 seconds. Moving either point changes the duration unless the speed changes too.
  engine::Vector3 startPoint{-4, 0, 0};
  engine::Vector3 standPoint{0, 0, 0};
  float walkingSpeed = 2;
  float uiScaleDuration = 0.3f;
  float displayDelayTime = 0.03f;
  int sortingOrder = 10;
  engine::Vector3 bubblePosition{540, 1500, 0};
  // Who speaks in the bubble.
  std::string secretaryLabel = "Secretary";
  engine::Vector3 answersPosition{540, 400, 0};
  engine::Vector3 coinsPosition{900, 2200, 0};
  std::string toastText = "No video is ready yet. Try again soon.";
  float toastDuration = 2;
  // The number of points sets the number of audience seats; the templates are a separate list.
  std::vector<engine::Vector3> audiencePoints;
  std::vector<std::string> audienceTemplates;

  void Check(RangeCheck& check) {
    check.Seconds("transitionTime", transitionTime);
    check.FieldOfView("fieldOfView", fieldOfView);
    check.Seconds("uiScaleDuration", uiScaleDuration);
    check.Seconds("displayDelayTime", displayDelayTime);
    check.Seconds("toastDuration", toastDuration);
  }

  // The strings are the keys of the stored data, so renaming one cuts off existing assets, while a
  // member can be renamed freely if its key stays.
  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = JudgeRoomScene;
    return std::make_tuple(
        Field("transitionTime", &S::transitionTime), Field("transitionCurve", &S::transitionCurve),
        Field("transitionSortingOrder", &S::transitionSortingOrder), Field("defaultSequence", &S::defaultSequence),
        Field("defaultSecretaryOfferSequence", &S::defaultSecretaryOfferSequence),
        Field("defaultNoLose", &S::defaultNoLose), Field("roomLevelAssets", &S::roomLevelAssets),
        Field("cameraPosition", &S::cameraPosition), Field("cameraEulerAngles", &S::cameraEulerAngles),
        Field("fieldOfView", &S::fieldOfView), Field("startPoint", &S::startPoint), Field("standPoint", &S::standPoint),
        Field("walkingSpeed", &S::walkingSpeed), Field("uiScaleDuration", &S::uiScaleDuration),
        Field("displayDelayTime", &S::displayDelayTime), Field("sortingOrder", &S::sortingOrder),
        Field("bubblePosition", &S::bubblePosition), Field("secretaryLabel", &S::secretaryLabel),
        Field("answersPosition", &S::answersPosition), Field("coinsPosition", &S::coinsPosition),
        Field("toastText", &S::toastText), Field("toastDuration", &S::toastDuration),
        Field("audiencePoints", &S::audiencePoints), Field("audienceTemplates", &S::audienceTemplates));
  }
};

}  // namespace game
