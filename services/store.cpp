/*
 * Keeps a service's users, events, delivery counts and data requests in one SQLite file. Open
 * applies the schema and checks the file before handing out a store; after that, each method that
 * reads or writes records holds mutex_ from its first line until it returns. That lock matters
 * beyond the data: sqlite3_changes and sqlite3_errmsg report on the shared connection's latest
 * call, so another thread's statement in between would change what they say. Login tokens are kept
 * as digests only.
 */
#include "services/store.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include "engine/json.h"
#include "engine/sqlite_database.h"

namespace services {
namespace {

// One transaction, and commits that the write-ahead log keeps without a flush to the disk each, as the
// preferences do: a killed process loses nothing, and a new store costs its start no wait per table.
constexpr const char* kSchema = R"(
PRAGMA synchronous=NORMAL;
BEGIN;
CREATE TABLE IF NOT EXISTS users (
  user_id TEXT PRIMARY KEY,
  auth_token_digest TEXT NOT NULL,
  device_token_digest TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id TEXT NOT NULL,
  name TEXT,
  timestamp INTEGER,
  data TEXT,
  replay_id TEXT UNIQUE,
  game_session_id INTEGER,
  is_offline INTEGER
);
CREATE TABLE IF NOT EXISTS replay_deliveries (
  replay_id TEXT PRIMARY KEY,
  deliveries INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS data_requests (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  user_id TEXT NOT NULL,
  email TEXT NOT NULL,
  phone TEXT NOT NULL
);
COMMIT;
)";

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  // A statement that cannot be prepared stays null; Step then returns SQLITE_ERROR, so callers
  // meet the failure where they already check for one.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text. Callers bind temporaries such as
    // Digest(authToken), which are gone before Step runs.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // An absent value becomes NULL, text goes to the overload above, and numbers and flags are
  // stored as 64-bit integers, so true becomes 1.
  template <class T>
  Statement& Bind(int index, const std::optional<T>& value) {
    if (!value) {
      sqlite3_bind_null(stmt_, index);
    } else if constexpr (std::is_same_v<T, std::string>) {
      Bind(index, *value);
    } else {
      sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(*value));
    }
    return *this;
  }
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  // A statement that has been stepped must be reset before it takes new values. Clearing the
  // bindings as well keeps one row's values from reaching the next.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // The length comes from SQLite, not from a terminator, so text with a zero byte inside is read
  // whole. NULL reads as an empty string; use OptionalText where the two must differ.
  std::string Text(int column) const {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  std::optional<std::string> OptionalText(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    return Text(column);
  }
  std::optional<std::int64_t> OptionalInt(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(stmt_, column);
  }
  // The message belongs to the connection, so it must be read before any further call on it.
  std::string Error() const { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Writes the pairs as one JSON object, so a repeated key keeps its last value: ("a", "1") and
// ("a", "2") become {"a":"2"}. Absent data stays NULL, while an empty list becomes {}.
std::optional<std::string> DataText(const std::optional<std::vector<std::pair<std::string, std::string>>>& data) {
  if (!data) return std::nullopt;
  engine::json::Json json = engine::json::Json::object();
  for (const auto& [key, value] : *data) json[key] = value;
  return json.dump();
}

// The reverse of DataText. Parsing is told not to throw, so text that is not a JSON object gives
// an empty list, not an absent one; a value that is not a string becomes "".
std::optional<std::vector<std::pair<std::string, std::string>>> DataOf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> data;
  auto json = engine::json::Json::parse(*text, nullptr, false);
  if (json.is_object()) {
    for (auto& [key, value] : json.items()) data.emplace_back(key, value.is_string() ? value.get<std::string>() : "");
  }
  return data;
}

}  // namespace

// Writes two digits per byte, high half first: 0xAF becomes "af".
std::string LowerHex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

// SHA-256 gives 32 bytes, hence 64 characters. Equal texts give equal digests, which is what lets
// CheckUser compare without the tokens themselves.
std::string Digest(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  return LowerHex(digest, size);
}

engine::Result<std::unique_ptr<ServiceStore>> ServiceStore::Open(const std::filesystem::path& file) {
  std::error_code ec;
  // `ec` keeps a failure here from throwing; its value is not examined.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The callback reports failure by returning an SQLite code and filling `error`.
  auto db = engine::OpenSqliteDatabase(file, "service store", [](sqlite3* db, std::string& error) {
    char* message = nullptr;
    int code = sqlite3_exec(db, kSchema, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
      error = message ? message : sqlite3_errmsg(db);
      // sqlite3_exec allocates the message, and its text has been copied into `error` by now.
      sqlite3_free(message);
      return sqlite3_extended_errcode(db);
    }
    // The records are read only as requests come: a damaged file is found here, at the start, instead.
    Statement check(db, "PRAGMA quick_check;");
    // quick_check yields a single row "ok" for an intact file and rows describing the problems
    // otherwise. Any other row is therefore reported as damage, and no row at all as a failure of
    // the check itself.
    code = check.Step();
    if (code == SQLITE_ROW && check.Text(0) == "ok") return SQLITE_OK;
    error = code == SQLITE_ROW ? "the file is damaged" : check.Error();
    return code == SQLITE_ROW ? SQLITE_CORRUPT : sqlite3_extended_errcode(db);
  });
  if (!db) return engine::Error{db.error()};
  std::unique_ptr<ServiceStore> store(new ServiceStore());
  store->file_ = file;
  // From here the store owns the connection and closes it in its destructor.
  store->db_ = *db;
  return store;
}

// sqlite3_close refuses to close while statements are open; every Statement is local to a method,
// so none is left by now.
ServiceStore::~ServiceStore() { sqlite3_close(db_); }

// user_id is the primary key, so adding an id that is already stored fails and returns an error,
// leaving the first row as it was.
engine::Status ServiceStore::AddUser(const std::string& userId, const std::string& authToken,
                                     const std::string& deviceToken) {
  std::lock_guard lock(mutex_);
  Statement insert(db_, "INSERT INTO users (user_id, auth_token_digest, device_token_digest) VALUES (?1, ?2, ?3);");
  insert.Bind(1, userId).Bind(2, Digest(authToken)).Bind(3, Digest(deviceToken));
  if (insert.Step() != SQLITE_DONE) return engine::Error{"cannot store the user: " + insert.Error()};
  return engine::Status::Ok();
}

// Both tokens must match. An unknown user and a failed query give false alike.
bool ServiceStore::CheckUser(const std::string& userId, const std::string& authToken, const std::string& deviceToken) {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT auth_token_digest, device_token_digest FROM users WHERE user_id = ?1;");
  select.Bind(1, userId);
  if (select.Step() != SQLITE_ROW) return false;
  return select.Text(0) == Digest(authToken) && select.Text(1) == Digest(deviceToken);
}

// Stores the batch in one transaction and returns how many events were new. Events with a replay
// id already stored are ignored but still counted as delivered: if "r1" comes twice in one batch,
// one row is stored, its deliveries reach 2 and the result is 1.
engine::Result<int> ServiceStore::AddEvents(const std::vector<StoredEvent>& events) {
  std::lock_guard lock(mutex_);
  sqlite3_exec(db_, "BEGIN;", nullptr, nullptr, nullptr);
  Statement insert(
      db_,
      "INSERT OR IGNORE INTO events (user_id, name, timestamp, data, replay_id, game_session_id, is_offline) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7);");
  Statement count(db_,
                  "INSERT INTO replay_deliveries (replay_id, deliveries) VALUES (?1, 1) "
                  "ON CONFLICT (replay_id) DO UPDATE SET deliveries = deliveries + 1;");
  int stored = 0;
  for (const auto& event : events) {
    // Events without a replay id are neither counted nor matched against earlier ones: a UNIQUE
    // column accepts many NULLs.
    if (event.replayId) {
      count.Reset();
      count.Bind(1, event.replayId);
      if (count.Step() != SQLITE_DONE) {
        // Copied before the ROLLBACK, which would replace the connection's message.
        auto reason = count.Error();
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        return engine::Error{"cannot count the events: " + reason};
      }
    }
    insert.Reset();
    insert.Bind(1, event.userId)
        .Bind(2, event.name)
        .Bind(3, event.timestamp)
        .Bind(4, DataText(event.data))
        .Bind(5, event.replayId)
        .Bind(6, event.gameSessionId)
        .Bind(7, event.isOffline);
    if (insert.Step() != SQLITE_DONE) {
      auto reason = insert.Error();
      sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
      return engine::Error{"cannot store the events: " + reason};
    }
    // Adds 1 for a stored row and 0 for one that OR IGNORE skipped.
    stored += sqlite3_changes(db_);
  }
  if (sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return engine::Error{std::string("cannot store the events: ") + sqlite3_errmsg(db_)};
  }
  return stored;
}

// Returns the events of all users in the order they were stored. Fields that were absent come back
// absent, not as zero or empty text.
std::vector<StoredEvent> ServiceStore::Events() {
  std::lock_guard lock(mutex_);
  Statement select(
      db_, "SELECT user_id, name, timestamp, data, replay_id, game_session_id, is_offline FROM events ORDER BY id;");
  std::vector<StoredEvent> events;
  while (select.Step() == SQLITE_ROW) {
    StoredEvent event;
    event.userId = select.Text(0);
    event.name = select.OptionalText(1);
    event.timestamp = select.OptionalInt(2);
    event.data = DataOf(select.OptionalText(3));
    event.replayId = select.OptionalText(4);
    event.gameSessionId = select.OptionalInt(5);
    // The flag is set only when the column holds a value, so "not given" stays distinct from
    // false.
    if (auto offline = select.OptionalInt(6)) event.isOffline = *offline != 0;
    events.push_back(std::move(event));
  }
  return events;
}

// Counts include deliveries whose event was ignored as a duplicate, so a value above 1 shows that
// an event was sent again.
std::map<std::string, int> ServiceStore::ReplayIdDeliveries() {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT replay_id, deliveries FROM replay_deliveries;");
  std::map<std::string, int> deliveries;
  while (select.Step() == SQLITE_ROW) deliveries[select.Text(0)] = static_cast<int>(select.OptionalInt(1).value_or(0));
  return deliveries;
}

engine::Status ServiceStore::AddDataRequest(const DataRequest& request) {
  std::lock_guard lock(mutex_);
  Statement insert(db_, "INSERT INTO data_requests (kind, user_id, email, phone) VALUES (?1, ?2, ?3, ?4);");
  insert.Bind(1, request.kind).Bind(2, request.userId).Bind(3, request.email).Bind(4, request.phone);
  if (insert.Step() != SQLITE_DONE) return engine::Error{"cannot store the request: " + insert.Error()};
  return engine::Status::Ok();
}

std::vector<DataRequest> ServiceStore::DataRequests() {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT kind, user_id, email, phone FROM data_requests ORDER BY id;");
  std::vector<DataRequest> requests;
  while (select.Step() == SQLITE_ROW) {
    // The columns fill DataRequest by position, so the SELECT must keep the order of the struct's
    // fields.
    requests.push_back({select.Text(0), select.Text(1), select.Text(2), select.Text(3)});
  }
  return requests;
}

// Only rows in `events` go. Delivery counts stay, and a removed replay id can be stored again,
// with its count going on from the old value.
engine::Result<int> ServiceStore::RemoveEventsOf(const std::string& userId) {
  std::lock_guard lock(mutex_);
  Statement remove(db_, "DELETE FROM events WHERE user_id = ?1;");
  remove.Bind(1, userId);
  if (remove.Step() != SQLITE_DONE) return engine::Error{"cannot remove the events: " + remove.Error()};
  // A user without events gives 0, not an error.
  return sqlite3_changes(db_);
}

}  // namespace services
