#include "engine/prefs.h"

#include <sqlite3.h>

#include "engine/log.h"
#include "engine/sqlite_database.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Memory store

namespace {

// The value under `key` when it is a T; a value of another type reads as missing.
template <class T, class Map>
const T* Typed(const Map& values, std::string_view key) {
  auto it = values.find(key);
  return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

void MemoryPrefsStore::Set(std::string_view key, PrefValue value) {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(value)).first;
  } else {
    it->second = std::move(value);
  }
  Persist(key, &it->second);
}

void MemoryPrefsStore::SetInt(std::string_view key, int value) { Set(key, value); }
void MemoryPrefsStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void MemoryPrefsStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

int MemoryPrefsStore::GetInt(std::string_view key, int fallback) const {
  std::lock_guard lock(mutex_);
  auto* v = Typed<int>(values_, key);
  return v ? *v : fallback;
}

float MemoryPrefsStore::GetFloat(std::string_view key, float fallback) const {
  std::lock_guard lock(mutex_);
  auto* v = Typed<float>(values_, key);
  return v ? *v : fallback;
}

std::string MemoryPrefsStore::GetString(std::string_view key, std::string_view fallback) const {
  std::lock_guard lock(mutex_);
  auto* v = Typed<std::string>(values_, key);
  return v ? *v : std::string(fallback);
}

bool MemoryPrefsStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

void MemoryPrefsStore::DeleteKey(std::string_view key) {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  Persist(key, nullptr);
}

void MemoryPrefsStore::DeleteAll() {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  values_.clear();
  PersistClear();
}

void MemoryPrefsStore::WriteTogether(const std::function<void()>& writes) {
  std::lock_guard writing(writeMutex_);
  ++batchDepth_;
  struct End {
    MemoryPrefsStore& store;
    ~End() {
      if (--store.batchDepth_ == 0) store.EndWrites();
    }
  } end{*this};
  writes();
}

std::map<std::string, PrefValue, std::less<>> MemoryPrefsStore::Entries() const {
  std::lock_guard lock(mutex_);
  return values_;
}

std::vector<std::string> MemoryPrefsStore::KeysStartingWith(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix); ++it) {
    keys.push_back(it->first);
  }
  return keys;
}

// ---------------------------------------------------------------------------------------------
// SQLite store

namespace {

enum Kind { kInt = 0, kFloat = 1, kText = 2 };

int Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    error = message ? message : sqlite3_errmsg(db);
    code = sqlite3_extended_errcode(db);
  }
  sqlite3_free(message);
  return code;
}

// Steps a prepared statement without results once; false, with the reason, when it fails.
bool StepOnce(sqlite3* db, sqlite3_stmt* statement, std::string& error) {
  bool done = sqlite3_step(statement) == SQLITE_DONE;
  if (!done) error = sqlite3_errmsg(db);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return done;
}

// Every stored value, read into `values`.
int ReadAll(sqlite3* db, std::map<std::string, PrefValue, std::less<>>& values, std::string& error) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs;", -1, &select, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return sqlite3_extended_errcode(db);
  }
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    std::string key = keyText ? keyText : "";
    switch (sqlite3_column_int(select, 1)) {
      case kInt: values[key] = sqlite3_column_int(select, 2); break;
      case kFloat: values[key] = static_cast<float>(sqlite3_column_double(select, 2)); break;
      default: {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
        int size = sqlite3_column_bytes(select, 2);
        values[key] = std::string(text ? text : "", static_cast<std::size_t>(size));
      }
    }
  }
  int code = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
  if (code != SQLITE_OK) error = sqlite3_errmsg(db);
  sqlite3_finalize(select);
  return code;
}

}  // namespace

Result<std::unique_ptr<SqlitePrefsStore>> SqlitePrefsStore::Open(const std::string& path, Options options) {
  std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(options));
  auto db = OpenSqliteDatabase(path, "preferences store", [&store](sqlite3* db, std::string& error) {
    int code = Exec(db, "PRAGMA synchronous=NORMAL;", error);
    if (code == SQLITE_OK) {
      code = Exec(db,
                  "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                  "WITHOUT ROWID;",
                  error);
    }
    store->values_.clear();
    return code == SQLITE_OK ? ReadAll(db, store->values_, error) : code;
  });
  if (!db) return Error{db.error()};
  store->db_ = *db;
  if (sqlite3_prepare_v2(store->db_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3);", -1,
                         &store->upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(store->db_, "DELETE FROM prefs WHERE key = ?1;", -1, &store->remove_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(store->db_, "BEGIN IMMEDIATE;", -1, &store->begin_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(store->db_, "COMMIT;", -1, &store->commit_, nullptr) != SQLITE_OK) {
    return Error{std::string("cannot prepare preferences statements: ") + sqlite3_errmsg(store->db_)};
  }
  return store;
}

SqlitePrefsStore::~SqlitePrefsStore() {
  {
    std::lock_guard writing(writeMutex_);
    std::lock_guard lock(mutex_);
    if (db_ && !StorePending(true)) {
      Log::Error("Preferences: " + std::to_string(pending_.size() + (clearPending_ ? 1 : 0)) +
                 " writes could not be stored before the store closed and are lost");
    }
  }
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  sqlite3_finalize(begin_);
  sqlite3_finalize(commit_);
  if (db_) sqlite3_close(db_);
}

void SqlitePrefsStore::Persist(std::string_view key, const PrefValue*) {
  // Reads go to the in-memory copy; what is stored is the key's value there when the transaction runs.
  pending_.emplace(key);
  if (batchDepth_ == 0) StorePending(!failing_);
}

void SqlitePrefsStore::PersistClear() {
  pending_.clear();
  clearPending_ = true;
  if (batchDepth_ == 0) StorePending(!failing_);
}

void SqlitePrefsStore::EndWrites() {
  std::lock_guard lock(mutex_);
  StorePending(!failing_);
}

void SqlitePrefsStore::RetryWrites() {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  if (batchDepth_ == 0 && failing_) StorePending(false);
}

std::size_t SqlitePrefsStore::PendingWrites() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

bool SqlitePrefsStore::WritePending(std::string& error) {
  if (!StepOnce(db_, begin_, error)) return false;
  if (clearPending_ && Exec(db_, "DELETE FROM prefs;", error) != SQLITE_OK) return false;
  for (const auto& key : pending_) {
    auto it = values_.find(key);
    sqlite3_stmt* statement = it != values_.end() ? upsert_ : remove_;
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it != values_.end()) {
      const auto& value = it->second;
      if (auto* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(statement, 2, kInt);
        sqlite3_bind_int(statement, 3, *i);
      } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(statement, 2, kFloat);
        sqlite3_bind_double(statement, 3, *f);
      } else {
        auto& text = std::get<std::string>(value);
        sqlite3_bind_int(statement, 2, kText);
        sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
    if (!StepOnce(db_, statement, error)) return false;
  }
  return StepOnce(db_, commit_, error);
}

bool SqlitePrefsStore::StorePending(bool wait) {
  if (pending_.empty() && !clearPending_) return true;
  sqlite3_busy_timeout(db_, wait ? static_cast<int>(options_.busyTimeout.count()) : 0);
  std::string error;
  if (!WritePending(error)) {
    if (!sqlite3_get_autocommit(db_)) {
      std::string ignored;
      Exec(db_, "ROLLBACK;", ignored);
    }
    failing_ = true;
    if (clearPending_ && !clearReported_) {
      clearReported_ = true;
      Log::Error("Preferences delete-all failed: " + error + "; kept in memory and tried again");
    }
    for (const auto& key : pending_) {
      if (reported_.insert(key).second) {
        Log::Error("Preferences write failed for key " + key + ": " + error + "; kept in memory and tried again");
      }
    }
    return false;
  }
  if (failing_) Log::Info("Preferences: the writes kept in memory are stored");
  failing_ = false;
  pending_.clear();
  clearPending_ = false;
  reported_.clear();
  clearReported_ = false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Facade

namespace {
std::mutex& StoreMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<IPrefsStore>& CurrentStore() {
  static std::shared_ptr<IPrefsStore> store = std::make_shared<MemoryPrefsStore>();
  return store;
}
}  // namespace

void Prefs::SetStore(std::shared_ptr<IPrefsStore> store) {
  std::lock_guard lock(StoreMutex());
  CurrentStore() = store ? std::move(store) : std::make_shared<MemoryPrefsStore>();
}

IPrefsStore& Prefs::Store() {
  std::lock_guard lock(StoreMutex());
  return *CurrentStore();
}

}  // namespace engine
