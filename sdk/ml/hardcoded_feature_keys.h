#pragma once

#include <array>
#include <string_view>

#include "engine/enum_names.h"

namespace backend::kelto {
class ModelConfig;
}

namespace plix::ml {

// The player features, in the order the models and the event payloads list them. Their names are the
// names of the backend's model values and appear in the events and on the admin page.
enum class HardcodedFeatureKeys : int {
  ScoreUpto,
  LevelsAttemptedUpto,
  LevelsFailedUpto,
  LevelsCompletedUpto,
  LevelsUnknownUpto,
  LevelsChurnedUpto,
  LevelsReachedUpto,
  InterstitialCountUpto,
  RewardedCountUpto,
  LevelTimeDifferenceUpto,
  LevelDurationUpto,
  AvgLevelDurationUpto,
  AvgDailyLevelsUpto,
  H1_Playtime,
  H1_24_Playtime,
  D1_Playtime,
  H1_GamePlays,
  H1_24_GamePlays,
  D1_GamePlays,
  H1_CompletedLevels,
  H1_24_CompletedLevels,
  D1_CompletedLevels,
  BannerRevenueUpto,
  InterstitialRevenueUpto,
  RewardedRevenueUpto,
  IAPRevenueUpto,
  TotalRevenueUpto,
  PadChurnMin,
  PadChurnMax,
  PadChurnNoReturnMin,
  PadChurnNoReturnMax,
};

// The model value of `conf` named like `key`, narrowed to float; 0 for a key outside the enumeration.
// The lookup goes by name: the wire struct orders its members differently. A value that is not finite
// is logged and read as 0.
float GetCoef(const backend::kelto::ModelConfig& conf, HardcodedFeatureKeys key);
// The model's intercept, narrowed to float; a value that is not finite is logged and read as 0.
float GetIntercept(const backend::kelto::ModelConfig& conf);

}  // namespace plix::ml

template <>
struct engine::EnumNames<plix::ml::HardcodedFeatureKeys> {
  static constexpr std::array<std::string_view, 31> names{"ScoreUpto",
                                                          "LevelsAttemptedUpto",
                                                          "LevelsFailedUpto",
                                                          "LevelsCompletedUpto",
                                                          "LevelsUnknownUpto",
                                                          "LevelsChurnedUpto",
                                                          "LevelsReachedUpto",
                                                          "InterstitialCountUpto",
                                                          "RewardedCountUpto",
                                                          "LevelTimeDifferenceUpto",
                                                          "LevelDurationUpto",
                                                          "AvgLevelDurationUpto",
                                                          "AvgDailyLevelsUpto",
                                                          "H1_Playtime",
                                                          "H1_24_Playtime",
                                                          "D1_Playtime",
                                                          "H1_GamePlays",
                                                          "H1_24_GamePlays",
                                                          "D1_GamePlays",
                                                          "H1_CompletedLevels",
                                                          "H1_24_CompletedLevels",
                                                          "D1_CompletedLevels",
                                                          "BannerRevenueUpto",
                                                          "InterstitialRevenueUpto",
                                                          "RewardedRevenueUpto",
                                                          "IAPRevenueUpto",
                                                          "TotalRevenueUpto",
                                                          "PadChurnMin",
                                                          "PadChurnMax",
                                                          "PadChurnNoReturnMin",
                                                          "PadChurnNoReturnMax"};
};
