/*
 * Records analytics calls: each reporting call is written to the sent log under its own name with
 * its fields as JSON. The build label, the initialised flag, the custom id and the session values
 * are also kept in memory under a mutex, which is released before the log is written. The custom
 * id and session values appear in the log only as "set", and the getters give the real ones.
 * Events are recorded whether or not Initialize has run.
 */
#include "platform/game_analytics/local_game_analytics_sdk.h"

#include "engine/enum_names.h"

namespace standin::game_analytics {
namespace {

// Session design events carry the session id as their value.
bool IsSessionEvent(const std::string& eventId) { return eventId.starts_with("SDKSession:"); }

}  // namespace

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
    // Copied under the lock so that the entry can be written after its release; without an earlier
    // SetBuildAllPlatforms the label is empty.
    build = build_;
  }
  sent_.Append("initialize", {{"build", build}});
}

bool LocalGameAnalyticsSdk::IsInitialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

void LocalGameAnalyticsSdk::AddBusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                                             const std::string& itemId, const std::string& cartType) {
  sent_.Append(
      "businessEvent",
      {{"currency", currency}, {"amount", amount}, {"itemType", itemType}, {"itemId", itemId}, {"cartType", cartType}});
}

void LocalGameAnalyticsSdk::AddDesignEvent(const std::string& eventId, std::optional<float> value) {
  engine::json::Json details{{"eventId", eventId}};
  // With a value of 2.5, "SDKSession:a" keeps 2.5 in sessionValues_ and logs "set", while
  // "Level:a" logs 2.5 itself; without a value the entry has no value field.
  if (value && IsSessionEvent(eventId)) {
    {
      std::lock_guard lock(mutex_);
      sessionValues_.push_back(*value);
    }
    details["value"] = "set";
  } else if (value) {
    details["value"] = *value;
  }
  sent_.Append("designEvent", std::move(details));
}

void LocalGameAnalyticsSdk::AddProgressionEvent(ProgressionStatus status, const std::string& progression,
                                                std::optional<int> score) {
  engine::json::Json details{{"status", engine::EnumName(status)}, {"progression", progression}};
  // A score of 0 is still written, as only an absent one leaves the field out.
  if (score) details["score"] = *score;
  sent_.Append("progressionEvent", std::move(details));
}

void LocalGameAnalyticsSdk::AddResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                             const std::string& itemType, const std::string& itemId) {
  sent_.Append("resourceEvent", {{"flowType", engine::EnumName(flowType)},
                                 {"currency", currency},
                                 {"amount", amount},
                                 {"itemType", itemType},
                                 {"itemId", itemId}});
}

void LocalGameAnalyticsSdk::SetCustomId(const std::string& userId) {
  {
    std::lock_guard lock(mutex_);
    customId_ = userId;
  }
  sent_.Append("setCustomId", {{"userId", "set"}});
}

// Empty until SetCustomId has been called; afterwards the last id given.
std::optional<std::string> LocalGameAnalyticsSdk::CustomId() const {
  std::lock_guard lock(mutex_);
  return customId_;
}

std::vector<float> LocalGameAnalyticsSdk::SessionValues() const {
  std::lock_guard lock(mutex_);
  return sessionValues_;
}

std::shared_ptr<IGameAnalyticsSdk> MakeLocalGameAnalyticsSdk() { return std::make_shared<LocalGameAnalyticsSdk>(); }

}  // namespace standin::game_analytics
