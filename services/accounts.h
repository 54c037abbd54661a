#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "services/faults.h"
#include "services/store.h"

namespace services {

// The error codes both services share, with the same numbers.
inline constexpr std::int32_t kInvalidSession = 2;
inline constexpr std::int32_t kInvalidCredentials = 3;
inline constexpr std::int32_t kInvalidApiKey = 4;

// Why a service turned a call down: its declared error's code and message.
struct Rejection {
  std::int32_t code;
  std::string message;
};

struct Login {
  std::string userId;
  // New tokens, given to new users only; a returning user keeps the ones it has.
  std::string authToken;
  std::string deviceToken;
  std::string sessionId;
  bool newUser = false;
};

// Logins and sessions of one local service. A login needs one of the API keys; it either carries no
// credentials (a new user is made) or the user id with both tokens of an existing user. Sessions live
// in memory: a restarted service knows none of them, as a real one would after they expired.
class Accounts {
 public:
  Accounts(ServiceStore& store, std::vector<std::string> apiKeys, const FaultScript& faults);

  struct Credentials {
    std::optional<std::string> apiKey;
    std::optional<std::string> userId;
    std::optional<std::string> authToken;
    std::optional<std::string> deviceToken;
  };
  std::variant<Login, Rejection> LogIn(const Credentials& credentials);

  // The user of a session, counting this call against the session's limit.
  std::variant<std::string, Rejection> UseSession(const std::string& sessionId);

 private:
  struct Session {
    std::string userId;
    int calls = 0;
  };

  bool KnownKey(const std::string& key) const;

  ServiceStore& store_;
  std::vector<std::string> apiKeys_;
  const FaultScript& faults_;
  std::mutex mutex_;
  std::map<std::string, Session> sessions_;
};

}  // namespace services
