#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/enum_names.h"
#include "sdk/core/module_types.h"

namespace plix::events {

// One extra name/value pair of a game event.
struct CustomEventParameter {
  CustomEventParameter(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) {}

  std::string name;
  std::string value;
};

// None means no list: no pairs.
using CustomEventParameters = std::optional<std::vector<CustomEventParameter>>;

enum class ResumeLevelSource { RewardedVideo, GameCoin, Free };

// The game-facing side of the game event bus: typed calls become event kinds and text arrays (fixed
// entries first, then two per pair), dispatched through the hub's game event module. Calls made
// before the module was initialised are logged and dropped, and so are calls whose numbers cannot be
// written as invariant text (not a number, infinite).
class IntegrationEvents {
 public:
  // Called by the game event module when it is initialised.
  void Init() { _isInitialized = true; }

  // Each of these is followed by the tracking record's level state update.
  void StartLevel(int currentLevel, int playerCoins, const CustomEventParameters& parameters = std::nullopt);
  void TrackLevelProgress(int currentLevel, float levelProgressRatio = 1,
                          const CustomEventParameters& parameters = std::nullopt);
  void ResumeLevel(int currentLevel, float levelProgressRatio = 1,
                   ResumeLevelSource resumeLevelSource = ResumeLevelSource::RewardedVideo,
                   const CustomEventParameters& parameters = std::nullopt);
  void FinishLevel(bool levelSuccess, int currentLevel, int playerCoins, float levelProgressRatio = 1,
                   const CustomEventParameters& parameters = std::nullopt);

  void SetLevelProgress(int currentLevel, float levelProgressRatio = 1,
                        const CustomEventParameters& parameters = std::nullopt);
  void NewTrackingEvent(const std::string& eventID, const CustomEventParameters& parameters);
  void IAPRequest(const std::string& currencyCode, float amount, const std::string& productType,
                  const std::string& productId, const std::string& cartType);
  // With `status` false the receipt is replaced by "No_Receipt".
  void IAPResponse(const core::Text& receipt, const std::string& currencyCode, float amount,
                   const std::string& productType, const std::string& productId, const std::string& cartType,
                   bool status);
  void SubscriptionRequest(const std::string& currencyCode, float amount, const std::string& productType,
                           const std::string& productId);
  void SubscriptionResponse(const core::Text& receipt, const std::string& currencyCode, float amount,
                            const std::string& productType, const std::string& productId, bool status);

  // For the SDK's own screens: no array, no initialisation test, no log line.
  void SkipLevelRewardApplied();

 private:
  bool _isInitialized = false;
};

}  // namespace plix::events

template <>
struct engine::EnumNames<plix::events::ResumeLevelSource> {
  static constexpr std::array<std::string_view, 3> names{"RewardedVideo", "GameCoin", "Free"};
};
