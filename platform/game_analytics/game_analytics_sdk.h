#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/process_instance.h"
#include "platform/stand_in.h"

// The game analytics SDK as the publisher SDK's start-up calls it: the build label and initialisation.
namespace standin::game_analytics {

class IGameAnalyticsSdk {
 public:
  virtual ~IGameAnalyticsSdk() = default;
  virtual void SetBuildAllPlatforms(const std::string& build) = 0;
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
};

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

// The process's instance: a fresh `LocalGameAnalyticsSdk` unless a test sets another (null: a fresh one again).
std::shared_ptr<IGameAnalyticsSdk> MakeLocalGameAnalyticsSdk();
using GameAnalyticsSdk = engine::StaticInstance<IGameAnalyticsSdk, &MakeLocalGameAnalyticsSdk>;

}  // namespace standin::game_analytics
