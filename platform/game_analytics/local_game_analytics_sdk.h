#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/game_analytics/game_analytics_sdk.h"
#include "platform/stand_in.h"

namespace standin::game_analytics {

// Initialises at once, as the real SDK's call returns before its own work.
class LocalGameAnalyticsSdk : public IGameAnalyticsSdk {
 public:
  void SetBuildAllPlatforms(const std::string& build) override;
  void Initialize() override;
  bool IsInitialized() const override;

  const SentLog& sent() const { return sent_; }

 private:
  mutable std::mutex mutex_;
  SentLog sent_{"game_analytics_sdk.jsonl"};
  std::string build_;
  bool initialized_ = false;
};

}  // namespace standin::game_analytics
