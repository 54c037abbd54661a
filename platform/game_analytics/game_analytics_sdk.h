#pragma once

#include <memory>
#include <string>

#include "engine/process_instance.h"

// The game analytics SDK as the publisher SDK's start-up calls it: the build label and initialisation.
namespace standin::game_analytics {

class IGameAnalyticsSdk {
 public:
  virtual ~IGameAnalyticsSdk() = default;
  virtual void SetBuildAllPlatforms(const std::string& build) = 0;
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
};

// The one instance the SDK calls: a fresh `LocalGameAnalyticsSdk` unless a test sets another; null puts back a fresh
// one.
std::shared_ptr<IGameAnalyticsSdk> MakeLocalGameAnalyticsSdk();
using GameAnalyticsSdk = engine::StaticInstance<IGameAnalyticsSdk, &MakeLocalGameAnalyticsSdk>;

}  // namespace standin::game_analytics
