/*
 * Holds the values the bonus scene is built from, each with a default, and ties them to JSON keys.
 * JsonFields pairs a key with each member, and Check passes the field of view and the two
 * durations to a RangeCheck. A new member therefore needs its own entry in JsonFields before data
 * can set it.
 */
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "engine/math.h"
#include "game/core/range_check.h"

namespace game {

// Designer data of the bonus scene.
struct BonusScene {
  static constexpr std::string_view AssetPath = "Game/BonusScene";
  std::string levelAssets = "Game/BonusLevelAssetHolder";
  engine::Vector3 cameraPosition{0, 1.6f, -6};
  engine::Vector3 cameraEulerAngles;
  float fieldOfView = 60;
  engine::Vector3 spawnPoint;
  float uiScaleDuration = 0.3f;
  float displayDelayTime = 0.03f;
  int sortingOrder = 10;
  std::string lightParticles = "Game/Effects/HeavenLight";
  std::string fireParticles = "Game/Effects/HellFire";
  std::string diamondTemplate = "Game/Effects/Diamond";
  // With these defaults the target lies 360 further along x and 1030 further along y than the
  // spawn position.
  engine::Vector3 diamondSpawnPosition{540, 1170, 0};
  engine::Vector3 targetDiamondPosition{900, 2200, 0};

  // Only these three numbers are checked; positions, paths and the sorting order are taken as they
  // are read.
  void Check(RangeCheck& check) {
    check.FieldOfView("fieldOfView", fieldOfView);
    check.Seconds("uiScaleDuration", uiScaleDuration);
    check.Seconds("displayDelayTime", displayDelayTime);
  }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = BonusScene;
    // The keys are spelled like the members, but they are separate strings: renaming a key changes
    // what existing data must contain.
    return std::make_tuple(Field("levelAssets", &S::levelAssets), Field("cameraPosition", &S::cameraPosition),
                           Field("cameraEulerAngles", &S::cameraEulerAngles), Field("fieldOfView", &S::fieldOfView),
                           Field("spawnPoint", &S::spawnPoint), Field("uiScaleDuration", &S::uiScaleDuration),
                           Field("displayDelayTime", &S::displayDelayTime), Field("sortingOrder", &S::sortingOrder),
                           Field("lightParticles", &S::lightParticles), Field("fireParticles", &S::fireParticles),
                           Field("diamondTemplate", &S::diamondTemplate),
                           Field("diamondSpawnPosition", &S::diamondSpawnPosition),
                           Field("targetDiamondPosition", &S::targetDiamondPosition));
  }
};

}  // namespace game
