#include "platform/game_analytics/local_game_analytics_sdk.h"

namespace standin::game_analytics {

void LocalGameAnalyticsSdk::SetBuildAllPlatforms(const std::string& build) {
  {
    std::lock_guard lock(mutex_);
    build_ = build;
  }
  sent_.Append("setBuildAllPlatforms", {{"build", build}});
}

void LocalGameAnalyticsSdk::Initialize() {
  std::string build;
  {
    std::lock_guard lock(mutex_);
    initialized_ = true;
    build = build_;
  }
  sent_.Append("initialize", {{"build", build}});
}

bool LocalGameAnalyticsSdk::IsInitialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

std::shared_ptr<IGameAnalyticsSdk> MakeLocalGameAnalyticsSdk() { return std::make_shared<LocalGameAnalyticsSdk>(); }

}  // namespace standin::game_analytics
