/*
 * Holds preference values and documents grouped in folders, in memory or in SQLite, behind one
 * current store for the process. Value reads come from a map in memory; a value change updates the
 * map and queues its key, and a transaction later writes whatever the map then holds. The SQLite
 * store writes documents straight to one table per folder. Writers take writeMutex_ before mutex_,
 * and a batch keeps only the first, so other threads can still read during it. Values that fail to
 * store stay queued, but the documents of a failed batch are lost.
 */
#include "engine/prefs.h"

#include <sqlite3.h>

#include <utility>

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
  // Runs with both locks held, so the entry cannot change while it is handed over.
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
  // A missing key returns before Persist, so deleting it causes no database work.
  if (it == values_.end()) return;
  values_.erase(it);
  Persist(key, nullptr);
}

void MemoryPrefsStore::DeleteAll() {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  // lastDocumentId_ is left alone, so an id handed out before the clear does not come to name a
  // later document.
  values_.clear();
  documents_.clear();
  PersistClear();
}

void MemoryPrefsStore::WriteTogether(const std::function<void()>& writes) {
  // Held for the whole batch, which keeps other threads' writes out of it. The writes inside lock
  // it again on this thread, so the mutex has to be recursive.
  std::lock_guard writing(writeMutex_);
  ++batchDepth_;
  // Ends the batch even when `writes` throws. Only the outermost of nested batches calls
  // EndWrites, and it does so while writeMutex_ is still held, since `end` is destroyed before
  // `writing`.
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
  // The map is sorted, so keys with the prefix stand together from lower_bound on, and the first
  // other key ends the scan.
  for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix); ++it) {
    keys.push_back(it->first);
  }
  return keys;
}

std::vector<std::pair<std::string, std::string>> MemoryPrefsStore::StringsStartingWith(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, std::string>> strings;
  for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix); ++it) {
    auto* text = std::get_if<std::string>(&it->second);
    // A value that is not text gives an empty string rather than being left out, so the keys match
    // those of KeysStartingWith.
    strings.emplace_back(it->first, text ? *text : std::string());
  }
  return strings;
}

std::optional<DocumentId> MemoryPrefsStore::AddDocument(std::string_view folder, std::string_view key,
                                                        std::string_view text) {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  auto id = ++lastDocumentId_;
  documents_.emplace(id, StoredDocument{std::string(folder), std::string(key), std::string(text)});
  return id;
}

bool MemoryPrefsStore::UpdateDocument(DocumentId id, std::string_view text) {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  auto it = documents_.find(id);
  if (it == documents_.end()) return false;
  it->second.text = text;
  return true;
}

bool MemoryPrefsStore::DeleteDocument(DocumentId id) {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  return documents_.erase(id) > 0;
}

void MemoryPrefsStore::ReadFolder(std::string_view folder, const std::function<void(const Document&)>& visit) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, document] : documents_) {
    // The visitor runs under the lock, so calls from other threads wait until the whole folder was
    // visited.
    if (document.folder == folder) visit(Document{id, document.key, document.text});
  }
}

// ---------------------------------------------------------------------------------------------
// SQLite store

namespace {

// These numbers are stored in the kind column, so changing one would make existing rows read as
// another type.
enum Kind { kInt = 0, kFloat = 1, kText = 2 };

int Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    // The message belongs to SQLite and is copied here, before it is freed below.
    error = message ? message : sqlite3_errmsg(db);
    code = sqlite3_extended_errcode(db);
  }
  sqlite3_free(message);
  return code;
}

// Steps a prepared statement without results once; false, with the reason, when it fails.
bool StepOnce(sqlite3* db, sqlite3_stmt* statement, std::string& error) {
  // The statements passed here return no rows, so a row counts as a failure too.
  bool done = sqlite3_step(statement) == SQLITE_DONE;
  if (!done) error = sqlite3_errmsg(db);
  sqlite3_reset(statement);
  // Bindings point at the caller's text without copying it, so they are dropped before that text
  // can go away.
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
    PrefValue value;
    switch (sqlite3_column_int(select, 1)) {
      case kInt: value = sqlite3_column_int(select, 2); break;
      case kFloat: value = static_cast<float>(sqlite3_column_double(select, 2)); break;
      default: {
        // The text is fetched before its size, because fetching may convert the value and change
        // the byte count. The explicit size keeps text that contains zero bytes whole.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
        int size = sqlite3_column_bytes(select, 2);
        value = std::string(text ? text : "", static_cast<std::size_t>(size));
      }
    }
    // The rows come in key order, so each one goes at the end without a search.
    values.insert_or_assign(values.end(), std::move(key), std::move(value));
  }
  // The loop also ends on an error, so only SQLITE_DONE means that every row was read. Code and
  // message are taken before finalizing.
  int code = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
  if (code != SQLITE_OK) error = sqlite3_errmsg(db);
  sqlite3_finalize(select);
  return code;
}

// Every folder's id, read into `folders`.
int ReadFolders(sqlite3* db, std::map<std::string, std::int64_t, std::less<>>& folders, std::string& error) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id, name FROM folders;", -1, &select, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return sqlite3_extended_errcode(db);
  }
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
    folders[name ? name : ""] = sqlite3_column_int64(select, 0);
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
    if (code == SQLITE_OK) {
      code = Exec(db, "CREATE TABLE IF NOT EXISTS folders (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);", error);
    }
    // Cleared first, so that the maps hold only the rows of this read should the callback run more
    // than once.
    store->values_.clear();
    store->folders_.clear();
    // Folders are loaded along with the values because Table accepts only folder ids found in this
    // map.
    if (code == SQLITE_OK) code = ReadFolders(db, store->folders_, error);
    return code == SQLITE_OK ? ReadAll(db, store->values_, error) : code;
  });
  if (!db) return Error{db.error()};
  // From here the store owns the connection. If a statement below cannot be prepared, destroying
  // the store finalizes the earlier ones and closes the database.
  store->db_ = *db;
  if (sqlite3_prepare_v2(store->db_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3);", -1,
                         &store->upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(store->db_, "DELETE FROM prefs WHERE key = ?1;", -1, &store->remove_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(store->db_, "BEGIN IMMEDIATE;", -1, &store->begin_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(store->db_, "COMMIT;", -1, &store->commit_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(store->db_, "INSERT INTO folders (name) VALUES (?1);", -1, &store->addFolder_, nullptr) !=
          SQLITE_OK) {
    return Error{std::string("cannot prepare preferences statements: ") + sqlite3_errmsg(store->db_)};
  }
  return store;
}

SqlitePrefsStore::~SqlitePrefsStore() {
  {
    std::lock_guard writing(writeMutex_);
    std::lock_guard lock(mutex_);
    // The last attempt waits out the busy timeout, since nothing can retry after it. db_ is null
    // when opening failed.
    if (db_ && !StorePending(true)) {
      Log::Error("Preferences: " + std::to_string(pending_.size() + (clearPending_ ? 1 : 0)) +
                 " writes could not be stored before the store closed and are lost");
    }
  }
  // Statements go before the connection, because sqlite3_close refuses to close while any are
  // left.
  for (auto* statement : {upsert_, remove_, begin_, commit_, addFolder_}) sqlite3_finalize(statement);
  FinalizeTables();
  if (db_) sqlite3_close(db_);
}

void SqlitePrefsStore::Persist(std::string_view key, const PrefValue*) {
  // Reads go to the in-memory copy; what is stored is the key's value there when the transaction runs.
  pending_.emplace(key);
  // In a batch the key only waits for EndWrites. After a failure, further attempts do not wait for
  // a busy database, so a lasting lock costs the timeout once and not on each write.
  if (batchDepth_ == 0) StorePending(!failing_);
}

void SqlitePrefsStore::PersistClear() {
  // Documents are written straight to the database, so they are deleted at once (inside the
  // transaction of the writes made together, when there is one).
  std::string error;
  if (!JoinBatch()) return;
  for (const auto& [name, id] : folders_) {
    if (Exec(db_, ("DELETE FROM documents_" + std::to_string(id) + ";").c_str(), error) != SQLITE_OK) {
      Log::Error("Preferences delete-all failed: " + error);
    }
  }
  // Keys queued before the clear have nothing left to store. Keys set afterwards are queued anew,
  // and WritePending writes them after its delete.
  pending_.clear();
  clearPending_ = true;
  if (batchDepth_ == 0) StorePending(!failing_);
}

void SqlitePrefsStore::EndWrites() {
  // Only mutex_ is taken, because WriteTogether, which calls this, already holds writeMutex_.
  std::lock_guard lock(mutex_);
  StorePending(!failing_);
}

void SqlitePrefsStore::RetryWrites() {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  // Does nothing inside a batch or when the last attempt succeeded, and does not wait for a busy
  // database.
  if (batchDepth_ == 0 && failing_) StorePending(false);
}

std::size_t SqlitePrefsStore::PendingWrites() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void SqlitePrefsStore::FinalizeTables() {
  for (auto& [id, table] : tables_) {
    for (auto* statement : {table.add, table.update, table.remove, table.read}) sqlite3_finalize(statement);
  }
  tables_.clear();
}

void SqlitePrefsStore::ForgetFoldersRolledBack() {
  // A rollback may have undone the creation of folders and their tables. The prepared statements
  // and cached ids could then name tables that are gone, so both are dropped and the ids read
  // again.
  FinalizeTables();
  folders_.clear();
  std::string error;
  if (ReadFolders(db_, folders_, error) != SQLITE_OK) Log::Error("Preferences folders cannot be read: " + error);
}

bool SqlitePrefsStore::JoinBatch() {
  // Outside a batch no transaction is opened, and each document statement commits by itself. In a
  // batch the first document write begins the transaction and the later ones find it open;
  // StorePending adds the queued values to it, so both are committed together.
  if (batchDepth_ == 0 || documentBatch_) return true;
  sqlite3_busy_timeout(db_, static_cast<int>(options_.busyTimeout.count()));
  std::string error;
  if (!StepOnce(db_, begin_, error)) {
    Log::Error("Preferences batch could not start: " + error);
    return false;
  }
  documentBatch_ = true;
  return true;
}

bool SqlitePrefsStore::WritePending(bool begun, std::string& error) {
  // `begun` tells that JoinBatch already opened the transaction. BEGIN IMMEDIATE claims the write
  // lock at once, so a busy database shows up here and not halfway through the keys.
  if (!begun && !StepOnce(db_, begin_, error)) return false;
  // Goes before the keys, or it would delete values set after the clear.
  if (clearPending_ && Exec(db_, "DELETE FROM prefs;", error) != SQLITE_OK) return false;
  for (const auto& key : pending_) {
    auto it = values_.find(key);
    // A key no longer in the map was deleted since it was queued, so its row is removed.
    sqlite3_stmt* statement = it != values_.end() ? upsert_ : remove_;
    // Bound without a copy: key and value stay unchanged in pending_ and values_ under the lock
    // until StepOnce clears the bindings.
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
  // A batch that wrote only documents has no pending keys but still needs its commit.
  if (pending_.empty() && !clearPending_ && !documentBatch_) return true;
  sqlite3_busy_timeout(db_, wait ? static_cast<int>(options_.busyTimeout.count()) : 0);
  std::string error;
  // Lowered before writing, because the transaction is over whether this succeeds or fails, and
  // the next batch has to begin its own.
  bool withDocuments = std::exchange(documentBatch_, false);
  if (!WritePending(withDocuments, error)) {
    // Autocommit is back on when BEGIN failed or SQLite already rolled back by itself; there is
    // then nothing to undo.
    if (!sqlite3_get_autocommit(db_)) {
      // A separate string, so that a failing rollback does not overwrite the reason logged below.
      std::string ignored;
      Exec(db_, "ROLLBACK;", ignored);
    }
    // Values are kept in memory and tried again; the documents of the batch live only in the database.
    if (withDocuments) {
      Log::Error("Preferences batch could not be stored, its document writes are lost: " + error);
      ForgetFoldersRolledBack();
    }
    failing_ = true;
    if (clearPending_ && !clearReported_) {
      clearReported_ = true;
      Log::Error("Preferences delete-all failed: " + error + "; kept in memory and tried again");
    }
    for (const auto& key : pending_) {
      // insert reports true only for a key not yet in the set, so each key is logged once per run
      // of failures however often it is retried.
      if (reported_.insert(key).second) {
        Log::Error("Preferences write failed for key " + key + ": " + error + "; kept in memory and tried again");
      }
    }
    return false;
  }
  if (failing_) Log::Info("Preferences: the writes kept in memory are stored");
  failing_ = false;
  // Emptied only after the commit; until then each key has to stay queued for another attempt.
  pending_.clear();
  clearPending_ = false;
  reported_.clear();
  clearReported_ = false;
  return true;
}

namespace {

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // The text is not copied, so it has to outlive the step that follows.
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Steps a bound write statement once and resets it; false (logged, naming `what`) when it fails.
bool StepWrite(sqlite3* db, sqlite3_stmt* statement, std::string_view what) {
  bool done = sqlite3_step(statement) == SQLITE_DONE;
  if (!done) Log::Error("Preferences " + std::string(what) + " failed: " + sqlite3_errmsg(db));
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return done;
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  // The view points into SQLite's own memory and holds only until the statement is stepped or
  // reset.
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string_view();
}

}  // namespace

namespace {

// A document id holds its folder's id above its row id.
constexpr int kRowBits = 40;
// Folder 3 and row 5 give 3 * 2^40 + 5 = 3298534883333, from which FolderOf gets 3 and RowOf gets
// 5. Rows have to stay below 2^40, or they would run into the folder's bits.
DocumentId MakeDocumentId(std::int64_t folderId, std::int64_t row) { return (folderId << kRowBits) | row; }
std::int64_t FolderOf(DocumentId id) { return id >> kRowBits; }
std::int64_t RowOf(DocumentId id) { return id & ((std::int64_t{1} << kRowBits) - 1); }

// Built from the number and not the folder's name, so a name with any characters needs no quoting
// in SQL.
std::string TableName(std::int64_t folderId) { return "documents_" + std::to_string(folderId); }

}  // namespace

// Finds the folder's id, or creates its row and its table on first use. The map learns of the
// folder only when both exist.
std::optional<std::int64_t> SqlitePrefsStore::FolderId(std::string_view folder) {
  if (auto it = folders_.find(folder); it != folders_.end()) return it->second;
  BindText(addFolder_, 1, folder);
  if (!StepWrite(db_, addFolder_, "folder write")) return std::nullopt;
  // Read at once, since the next insert on this connection would replace it.
  auto id = sqlite3_last_insert_rowid(db_);
  std::string error;
  if (Exec(db_,
           ("CREATE TABLE IF NOT EXISTS " + TableName(id) +
            " (id INTEGER PRIMARY KEY, key TEXT NOT NULL, text TEXT NOT NULL);")
               .c_str(),
           error)) {
    Log::Error("Preferences folder write failed: " + error);
    // Takes the row back, so that no folder is listed without a table.
    Exec(db_, ("DELETE FROM folders WHERE id = " + std::to_string(id) + ";").c_str(), error);
    return std::nullopt;
  }
  folders_.emplace(std::string(folder), id);
  return id;
}

SqlitePrefsStore::FolderTable* SqlitePrefsStore::Table(std::int64_t folderId) const {
  if (auto it = tables_.find(folderId); it != tables_.end()) return &it->second;
  bool known = false;
  // The folder part of a document id comes from the caller and may name no folder. The map is
  // keyed by name, so the id is searched for.
  for (const auto& [name, id] : folders_) known = known || id == folderId;
  if (!known) return nullptr;
  auto table = TableName(folderId);
  FolderTable statements;
  auto prepare = [this](const std::string& sql, sqlite3_stmt** statement) {
    return sqlite3_prepare_v2(db_, sql.c_str(), -1, statement, nullptr) == SQLITE_OK;
  };
  if (!prepare("INSERT INTO " + table + " (key, text) VALUES (?1, ?2);", &statements.add) ||
      !prepare("UPDATE " + table + " SET text = ?2 WHERE id = ?1;", &statements.update) ||
      !prepare("DELETE FROM " + table + " WHERE id = ?1;", &statements.remove) ||
      !prepare("SELECT id, key, text FROM " + table + " ORDER BY id;", &statements.read)) {
    Log::Error(std::string("Preferences folder statements failed: ") + sqlite3_errmsg(db_));
    for (auto* statement : {statements.add, statements.update, statements.remove, statements.read}) {
      sqlite3_finalize(statement);
    }
    return nullptr;
  }
  // The statements are prepared once per folder and reused. FinalizeTables ends the life of the
  // returned pointer, so it should not be kept beyond the current operation.
  return &tables_.emplace(folderId, statements).first->second;
}

std::optional<DocumentId> SqlitePrefsStore::AddDocument(std::string_view folder, std::string_view key,
                                                        std::string_view text) {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  // Joined before the folder lookup, so that a new folder's row and table belong to the same
  // transaction as the document.
  if (!JoinBatch()) return std::nullopt;
  auto folderId = FolderId(folder);
  auto* table = folderId ? Table(*folderId) : nullptr;
  if (!table) return std::nullopt;
  BindText(table->add, 1, key);
  BindText(table->add, 2, text);
  if (!StepWrite(db_, table->add, "document write for key " + std::string(key))) return std::nullopt;
  return MakeDocumentId(*folderId, sqlite3_last_insert_rowid(db_));
}

bool SqlitePrefsStore::UpdateDocument(DocumentId id, std::string_view text) {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  if (!JoinBatch()) return false;
  auto* table = Table(FolderOf(id));
  if (!table) return false;
  sqlite3_bind_int64(table->update, 1, RowOf(id));
  BindText(table->update, 2, text);
  // An update that matches no row also finishes with SQLITE_DONE, so the change count tells
  // whether the document exists. It is read only after a success, because otherwise it would still
  // describe an earlier statement.
  return StepWrite(db_, table->update, "document update") && sqlite3_changes(db_) > 0;
}

bool SqlitePrefsStore::DeleteDocument(DocumentId id) {
  std::lock_guard writing(writeMutex_);
  std::lock_guard lock(mutex_);
  if (!JoinBatch()) return false;
  auto* table = Table(FolderOf(id));
  if (!table) return false;
  sqlite3_bind_int64(table->remove, 1, RowOf(id));
  return StepWrite(db_, table->remove, "document delete") && sqlite3_changes(db_) > 0;
}

void SqlitePrefsStore::ReadFolder(std::string_view folder, const std::function<void(const Document&)>& visit) const {
  std::lock_guard lock(mutex_);
  auto it = folders_.find(folder);
  // An unknown folder is simply empty; unlike AddDocument, reading does not create it.
  auto* table = it == folders_.end() ? nullptr : Table(it->second);
  if (!table) return;
  // Reset however the visit ends, so the statement is ready for the next read.
  struct Reset {
    sqlite3_stmt* statement;
    ~Reset() { sqlite3_reset(statement); }
  } reset{table->read};
  int rc;
  while ((rc = sqlite3_step(table->read)) == SQLITE_ROW) {
    // Key and text are views into the current row, so a visitor that keeps them has to copy them.
    visit(Document{MakeDocumentId(it->second, sqlite3_column_int64(table->read, 0)), ColumnText(table->read, 1),
                   ColumnText(table->read, 2)});
  }
  // Documents visited before the failure have already been delivered, so the caller may have seen
  // only part of the folder.
  if (rc != SQLITE_DONE) Log::Error(std::string("Preferences folder read failed: ") + sqlite3_errmsg(db_));
}

// ---------------------------------------------------------------------------------------------
// Facade

namespace {
std::mutex& StoreMutex() {
  // Built on first use, so it is ready even for code that runs during static initialisation.
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<IPrefsStore>& CurrentStore() {
  // Starts as a memory store, so preferences work before SetStore is called, though nothing is
  // kept on disk.
  static std::shared_ptr<IPrefsStore> store = std::make_shared<MemoryPrefsStore>();
  return store;
}
}  // namespace

void Prefs::SetStore(std::shared_ptr<IPrefsStore> store) {
  std::lock_guard lock(StoreMutex());
  // Null installs a new, empty memory store. If this was the last owner of the old store, it is
  // destroyed here under the lock, and a SQLite store then makes its final write attempt.
  CurrentStore() = store ? std::move(store) : std::make_shared<MemoryPrefsStore>();
}

IPrefsStore& Prefs::Store() {
  std::lock_guard lock(StoreMutex());
  // The lock covers only the lookup. The reference does not share ownership, so a store may be
  // replaced only when no caller still uses it, unless someone else owns it.
  return *CurrentStore();
}

}  // namespace engine
