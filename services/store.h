#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/result.h"

struct sqlite3;

namespace services {

// One analytics event as a service accepted it. Fields that did not arrive are absent.
struct StoredEvent {
  std::string userId;
  std::optional<std::string> name;
  std::optional<std::int64_t> timestamp;
  std::optional<std::vector<std::pair<std::string, std::string>>> data;
  std::optional<std::string> replayId;
  std::optional<std::int64_t> gameSessionId;
  std::optional<bool> isOffline;
};

struct DataRequest {
  std::string kind;  // "download" or "removal"
  std::string userId;
  std::string email;
  std::string phone;
};

// A local service's records in SQLite in the data folder: its users (tokens kept only as SHA-256
// digests), the analytics events it accepted (each replay id once, with how often it came) and the
// personal-data requests.
// Every statement binds its values; safe from any thread.
class ServiceStore {
 public:
  static engine::Result<std::unique_ptr<ServiceStore>> Open(const std::filesystem::path& file);
  ~ServiceStore();
  ServiceStore(const ServiceStore&) = delete;
  ServiceStore& operator=(const ServiceStore&) = delete;

  engine::Status AddUser(const std::string& userId, const std::string& authToken, const std::string& deviceToken);
  // Whether the user exists and both tokens are the ones it was given.
  bool CheckUser(const std::string& userId, const std::string& authToken, const std::string& deviceToken);
  // Stores the events whose replay id is new; returns how many were stored.
  engine::Result<int> AddEvents(const std::vector<StoredEvent>& events);
  std::vector<StoredEvent> Events();
  // How many accepted calls carried each replay id, the repeats a replay id's uniqueness drops included.
  std::map<std::string, int> ReplayIdDeliveries();
  engine::Status AddDataRequest(const DataRequest& request);
  std::vector<DataRequest> DataRequests();
  // Removes every event of the user; returns how many.
  engine::Result<int> RemoveEventsOf(const std::string& userId);

  const std::filesystem::path& file() const { return file_; }

 private:
  ServiceStore() = default;

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
};

// `size` bytes as lower-case hex.
std::string LowerHex(const unsigned char* bytes, std::size_t size);

// SHA-256 of `text` as lower-case hex.
std::string Digest(const std::string& text);

}  // namespace services
