#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/process_instance.h"

// The game analytics SDK as the publisher SDK calls it: the build label and initialisation at
// start-up; business, design, progression and resource events and the custom user id afterwards.
namespace standin::game_analytics {

// Whether a resource event gains (source) or spends (sink) a currency.
enum class ResourceFlowType { Source, Sink };
enum class ProgressionStatus { Start, Complete, Fail };

class IGameAnalyticsSdk {
 public:
  virtual ~IGameAnalyticsSdk() = default;
  virtual void SetBuildAllPlatforms(const std::string& build) = 0;
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  // `amount` in the currency's cents.
  virtual void AddBusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                                const std::string& itemId, const std::string& cartType) = 0;
  virtual void AddDesignEvent(const std::string& eventId, std::optional<float> value) = 0;
  virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression,
                                   std::optional<int> score) = 0;
  virtual void AddResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                const std::string& itemType, const std::string& itemId) = 0;
  virtual void SetCustomId(const std::string& userId) = 0;
};

// The one instance the SDK calls: a fresh `LocalGameAnalyticsSdk` unless a test sets another; null puts back a fresh
// one.
std::shared_ptr<IGameAnalyticsSdk> MakeLocalGameAnalyticsSdk();
using GameAnalyticsSdk = engine::StaticInstance<IGameAnalyticsSdk, &MakeLocalGameAnalyticsSdk>;

}  // namespace standin::game_analytics

template <>
struct engine::EnumNames<standin::game_analytics::ResourceFlowType> {
  static constexpr std::array<std::string_view, 2> names{"Source", "Sink"};
};

template <>
struct engine::EnumNames<standin::game_analytics::ProgressionStatus> {
  static constexpr std::array<std::string_view, 3> names{"Start", "Complete", "Fail"};
};
