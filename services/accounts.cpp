/*
 * Decides who may call a local service. LogIn checks the API key first, then either makes a user
 * with fresh tokens or checks a returning user's credentials against the store, and opens a
 * session for both. UseSession turns that session's id back into a user id on later calls and ends
 * sessions that pass the scripted call limit. The store and the fault script are held by
 * reference, so both must outlive this object; only the session map is guarded by the mutex.
 */
#include "services/accounts.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/random.h"

namespace services {
namespace {

// A token from the system's secure random source; none when the source fails, as a guessable token
// must never be handed out.
std::optional<std::string> RandomToken() {
  unsigned char bytes[24];
  if (RAND_bytes(bytes, sizeof(bytes)) != 1) return std::nullopt;
  return LowerHex(bytes, sizeof(bytes));
}

// An empty string counts the same as an absent one.
bool Given(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

Accounts::Accounts(ServiceStore& store, std::vector<std::string> apiKeys, const FaultScript& faults)
    : store_(store), apiKeys_(std::move(apiKeys)), faults_(faults) {}

// The loop runs on after a match, so its length does not tell which key matched. The size test
// must come first, as the comparison reads key.size() bytes from both strings. Empty configured
// keys match nothing.
bool Accounts::KnownKey(const std::string& key) const {
  bool known = false;
  for (const auto& candidate : apiKeys_) {
    // Compared in constant time: the key is a secret.
    if (!candidate.empty() && candidate.size() == key.size() &&
        CRYPTO_memcmp(candidate.data(), key.data(), key.size()) == 0) {
      known = true;
    }
  }
  return known;
}

std::variant<Login, Rejection> Accounts::LogIn(const Credentials& credentials) {
  if (!Given(credentials.apiKey) || !KnownKey(*credentials.apiKey)) {
    return Rejection{kInvalidApiKey, "The SDK API key is not valid"};
  }
  // Each bool adds 0 or 1: 0 asks for a new user, 3 has the store check them, and 1 or 2, such as
  // a user id alone, is rejected.
  int given = Given(credentials.userId) + Given(credentials.authToken) + Given(credentials.deviceToken);
  Login login;
  if (given == 0) {
    login.userId = engine::Guid::NewGuid();
    auto authToken = RandomToken();
    auto deviceToken = RandomToken();
    if (!authToken || !deviceToken) return Rejection{1, "No secure random tokens can be made"};
    login.authToken = std::move(*authToken);
    login.deviceToken = std::move(*deviceToken);
    login.newUser = true;
    // The user is stored before the session is made, so a failed store leaves no session behind.
    if (auto status = store_.AddUser(login.userId, login.authToken, login.deviceToken); !status) {
      return Rejection{1, status.error()};
    }
  } else if (given == 3 && store_.CheckUser(*credentials.userId, *credentials.authToken, *credentials.deviceToken)) {
    login.userId = *credentials.userId;
  } else {
    return Rejection{kInvalidCredentials, "The credentials are not valid"};
  }
  login.sessionId = engine::Guid::NewGuid();
  std::lock_guard lock(mutex_);
  sessions_[login.sessionId] = Session{login.userId, 0};
  return login;
}

std::variant<std::string, Rejection> Accounts::UseSession(const std::string& sessionId) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sessionId);
  if (it == sessions_.end()) return Rejection{kInvalidSession, "The session is not valid"};
  int limit = faults_.SessionCallLimit();
  // A limit of 0 or less skips the counting. With a limit of 2, calls 1 and 2 pass, the third
  // makes 3 > 2 and erases the session, and a fourth no longer finds it.
  if (limit > 0 && ++it->second.calls > limit) {
    sessions_.erase(it);
    return Rejection{kInvalidSession, "The session has expired"};
  }
  return it->second.userId;
}

}  // namespace services
