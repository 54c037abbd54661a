#pragma once

#include <optional>
#include <string>

#include "backend/runtime/ordered_map.h"

namespace starlume::analytics {

// An event's parameters, in the order they were added.
using Parameters = backend::runtime::OrderedMap<std::string, std::string>;

// One destination of the SDK's analytics. Main thread, except where a sink says otherwise.
class IAnalytic {
 public:
  virtual ~IAnalytic() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init() = 0;
  virtual void Dispose() = 0;
  virtual void SendSessionStartedEvent() = 0;
  virtual void SendSessionPausedEvent() = 0;
  virtual void SendSessionContinuedEvent() = 0;
  virtual void SendSessionEndedEvent() = 0;
  virtual void SendLevelStartedEvent(std::optional<Parameters> parameters) = 0;
  virtual void SendLevelFailedEvent(std::optional<Parameters> parameters) = 0;
  virtual void SendLevelCompletedEvent(std::optional<Parameters> parameters) = 0;
  virtual void SendCustomEvent(const std::string& eventName, std::optional<Parameters> parameters) = 0;
  virtual void SendWalletConnectedEvent(const std::string& walletAddress) = 0;
  virtual void SendWalletDisconnectedEvent(const std::string& walletAddress) = 0;
};

}  // namespace starlume::analytics
