#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/game_analytics/game_analytics_sdk.h"
#include "platform/stand_in.h"

namespace standin::game_analytics {

// Initialises at once, as the real SDK's call returns before its own work. Every event is written with
// its fields; the custom user id and the value of a session design event (the session id) are written
// as "set".
class LocalGameAnalyticsSdk : public IGameAnalyticsSdk {
 public:
  void SetBuildAllPlatforms(const std::string& build) override;
  void Initialize() override;
  bool IsInitialized() const override;
  void AddBusinessEvent(const std::string& currency, int amount, const std::string& itemType, const std::string& itemId,
                        const std::string& cartType) override;
  void AddDesignEvent(const std::string& eventId, std::optional<float> value) override;
  void AddProgressionEvent(ProgressionStatus status, const std::string& progression, std::optional<int> score) override;
  void AddResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                        const std::string& itemType, const std::string& itemId) override;
  void SetCustomId(const std::string& userId) override;

  const SentLog& sent() const { return sent_; }
  std::optional<std::string> CustomId() const;
  // The session design events' values as given (the file shows them as "set").
  std::vector<float> SessionValues() const;

 private:
  mutable std::mutex mutex_;
  SentLog sent_{"game_analytics_sdk.jsonl"};
  std::string build_;
  bool initialized_ = false;
  std::optional<std::string> customId_;
  std::vector<float> sessionValues_;
};

}  // namespace standin::game_analytics
