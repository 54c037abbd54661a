#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/kelto/kelto_types.h"
#include "sdk/ml/collection_entry.h"
#include "sdk/ml/hardcoded_feature_keys.h"

namespace plix::ml {

// The player's features, derived from the player-model records of the hub's player-model module and
// from the session-tracking record, and the player-model configuration of the last backend login.
// Every read walks the records as they stand: nothing is kept between reads. Without a module the
// containers read as empty. Times in the records are Unix milliseconds, durations milliseconds; the
// features are computed in 32-bit float, counts as 32-bit integers. Main thread.
class MLFeaturesMVP {
 public:
  using Records = std::vector<std::shared_ptr<CollectionEntry>>;

  static constexpr std::int32_t MILLISECONDS_IN_ONE_HOUR = 3600000;

  // The feature of that key (counts as float); 0 for a key outside the enumeration.
  static float GetFeatureValue(HardcodedFeatureKeys featureKey);

  // 0 while the configuration's deviation is 0; otherwise the player's mean level duration against
  // everyone's, in deviations, limited to [-3, 3].
  static float ScoreUpto();
  static int LevelsAttemptedUpto();
  static int LevelsFailedUpto();
  static int LevelsCompletedUpto();
  static int LevelsUnknownUpto();
  static int LevelsChurnedUpto();
  // The distinct level numbers that were played to an outcome; at least 1.
  static int LevelsReachedUpto();
  static int InterstitialCountUpto();
  static int RewardedCountUpto();
  static float LevelTimeDifferenceUpto();
  static float LevelDurationUpto();
  static float AvgLevelDurationUpto();
  static float AvgDailyLevelsUpto();
  static float H1_Playtime();
  static float H1_24_Playtime();
  static float D1_Playtime();
  static int H1_GamePlays();
  static int H1_24_GamePlays();
  static int D1_GamePlays();
  static int H1_CompletedLevels();
  static int H1_24_CompletedLevels();
  static int D1_CompletedLevels();
  static float BannerRevenueUpto();
  static float InterstitialRevenueUpto();
  static float RewardedRevenueUpto();
  static float IAPRevenueUpto();
  // Every read also sends the tracking event "Total_Revenue_Changed" with the total.
  static float TotalRevenueUpto();
  static float PadChurnMin() { return ProbabilityOfInterstitialAdChurn(); }
  static float PadChurnMax() { return ProbabilityOfInterstitialAdChurn(); }
  static float PadChurnNoReturnMin() { return ProbabilityOfNotComingBackAfterInterstitialAdChurn(); }
  static float PadChurnNoReturnMax() { return ProbabilityOfNotComingBackAfterInterstitialAdChurn(); }

  // The first configuration of the last login answer, whatever its context; else the default.
  static backend::kelto::MLConfig MLConfiguration();
  // A new configuration whose models and numbers are all 0.
  static backend::kelto::MLConfig DefaultConfiguration();

  // Left ads (asked to show and never closed) against the ads shown, and how many of the players who
  // left one did not come back within ten minutes; 0 where nothing was shown or left.
  static float ProbabilityOfAdChurn();
  static float ProbabilityOfInterstitialAdChurn();
  static float ProbabilityOfRewardedAdChurn();
  static float ProbabilityOfNotComingBackAfterAdChurn();
  static float ProbabilityOfNotComingBackAfterInterstitialAdChurn();
  static float ProbabilityOfNotComingBackAfterRewardedAdChurn();

  static Records InterstitialAdsUserExittedOn();
  static Records RewardedAdsUserExittedOn();

  // Windows in milliseconds after the installation time: the level records started in [from, to).
  static Records LevelEntriesWithinTimeFrame(int from, int to);
  static float PlaytimeWithin(int from, int to);
  static int AttemptedLevelsWithin(int from, int to);
  static int CompletedLevelsWithin(int from, int to);

  // The records' ad prices added as float.
  static float RevenueUpto(const Records& records);
  // The start of the first session record when it started; otherwise the device clock's now.
  static std::int64_t GetInstallationTime();
};

}  // namespace plix::ml
