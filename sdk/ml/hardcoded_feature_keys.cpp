/*
 * Reads a model's coefficients and intercept as floats. A key's number selects both a member
 * pointer from a table and the name used in the log, so the table, the enumeration and the name
 * list must keep the same order. Both readers pass their value through one check that replaces
 * unusable numbers with 0.
 */
#include "sdk/ml/hardcoded_feature_keys.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "backend/kelto/kelto_types.h"
#include "engine/log.h"

namespace plix::ml {
namespace {

using backend::kelto::ModelConfig;
using Key = HardcodedFeatureKeys;

// The model value of each feature, by the feature's name.
constexpr std::array<double ModelConfig::*, engine::EnumNames<Key>::names.size()> kMembers{
    &ModelConfig::ScoreUpto,
    &ModelConfig::LevelsAttemptedUpto,
    &ModelConfig::LevelsFailedUpto,
    &ModelConfig::LevelsCompletedUpto,
    &ModelConfig::LevelsUnknownUpto,
    &ModelConfig::LevelsChurnedUpto,
    &ModelConfig::LevelsReachedUpto,
    &ModelConfig::InterstitialCountUpto,
    &ModelConfig::RewardedCountUpto,
    &ModelConfig::LevelTimeDifferenceUpto,
    &ModelConfig::LevelDurationUpto,
    &ModelConfig::AvgLevelDurationUpto,
    &ModelConfig::AvgDailyLevelsUpto,
    &ModelConfig::H1_Playtime,
    &ModelConfig::H1_24_Playtime,
    &ModelConfig::D1_Playtime,
    &ModelConfig::H1_GamePlays,
    &ModelConfig::H1_24_GamePlays,
    &ModelConfig::D1_GamePlays,
    &ModelConfig::H1_CompletedLevels,
    &ModelConfig::H1_24_CompletedLevels,
    &ModelConfig::D1_CompletedLevels,
    &ModelConfig::BannerRevenueUpto,
    &ModelConfig::InterstitialRevenueUpto,
    &ModelConfig::RewardedRevenueUpto,
    &ModelConfig::IAPRevenueUpto,
    &ModelConfig::TotalRevenueUpto,
    &ModelConfig::PadChurnMin,
    &ModelConfig::PadChurnMax,
    &ModelConfig::PadChurnNoReturnMin,
    &ModelConfig::PadChurnNoReturnMax,
};

// The value narrowed to float; one that is not finite there (also one too large for a float) reads as 0.
float Finite(double value, std::string_view name) {
  // The range is tested before the cast because converting a double beyond float's range is
  // undefined. For example, 1e39 is finite as a double but exceeds the float maximum of about
  // 3.4e38, so it is logged and gives 0.
  if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()) return static_cast<float>(value);
  engine::Log::Error(fmt::format("[ML] The model value {} is not a finite number; it is read as 0.", name));
  return 0;
}

}  // namespace

float GetCoef(const ModelConfig& conf, HardcodedFeatureKeys key) {
  // Has to come before the lookup, as an undefined key would index outside both arrays.
  if (!engine::IsDefined(key)) return 0;
  // H1_Playtime, for example, has the value 13 and picks the fourteenth table row. A feature added
  // to the enumeration and names but not to the table would leave a null member pointer at the
  // end.
  auto index = static_cast<std::size_t>(key);
  return Finite(conf.*kMembers[index], engine::EnumNames<Key>::names[index]);
}

// The intercept has no key in the enumeration, so it is read directly, with its name given for the
// log.
float GetIntercept(const ModelConfig& conf) { return Finite(conf.intercept, "intercept"); }

}  // namespace plix::ml
