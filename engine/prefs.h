#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

using PrefValue = std::variant<int, float, std::string>;

// Documents are texts that accumulate for the life of an installation, kept apart from the values so
// that a store need not hold them in memory. Each belongs to a folder and has a key (the documents of
// a folder need not have distinct keys); the id its addition hands out rewrites or deletes it.
using DocumentId = std::int64_t;

struct Document {
  DocumentId id = 0;
  std::string_view key;
  std::string_view text;
};

// The key-value preferences store: int, float and text values. Reading a key as another type than it
// was written with gives the default, as the platform store does.
class IPrefsStore {
 public:
  virtual ~IPrefsStore() = default;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
  virtual float GetFloat(std::string_view key, float fallback = 0) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Every stored entry, keys in sorted order.
  virtual std::map<std::string, PrefValue, std::less<>> Entries() const = 0;
  // The keys that start with `prefix`, in sorted order.
  virtual std::vector<std::string> KeysStartingWith(std::string_view prefix) const = 0;
  // The keys that start with `prefix` with their texts, in sorted order; a value of another type reads
  // as an empty text, as GetString reads it.
  virtual std::vector<std::pair<std::string, std::string>> StringsStartingWith(std::string_view prefix) const {
    std::vector<std::pair<std::string, std::string>> strings;
    for (auto& key : KeysStartingWith(prefix)) {
      auto text = GetString(key);
      strings.emplace_back(std::move(key), std::move(text));
    }
    return strings;
  }
  // Runs `writes` so that the writes it makes are stored together: a process killed meanwhile keeps
  // none of them. Batches may nest; the outermost one stores. Reads see each write at once.
  virtual void WriteTogether(const std::function<void()>& writes) { writes(); }

  // Adds a document; none when it could not be stored (the reason is logged).
  virtual std::optional<DocumentId> AddDocument(std::string_view folder, std::string_view key,
                                                std::string_view text) = 0;
  // Replaces a document's text; false when there is no such document or the write failed.
  virtual bool UpdateDocument(DocumentId id, std::string_view text) = 0;
  virtual bool DeleteDocument(DocumentId id) = 0;
  // Visits the folder's documents in the order they were added. The views last until `visit` returns;
  // `visit` must not write to the store.
  virtual void ReadFolder(std::string_view folder, const std::function<void(const Document&)>& visit) const = 0;
  // Tries again to store writes that failed, without waiting for a busy database. The world calls it
  // once a frame.
  virtual void RetryWrites() {}
};

// Keeps values in memory; for tests.
class MemoryPrefsStore : public IPrefsStore {
 public:
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  int GetInt(std::string_view key, int fallback = 0) const override;
  float GetFloat(std::string_view key, float fallback = 0) const override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  std::map<std::string, PrefValue, std::less<>> Entries() const override;
  std::vector<std::string> KeysStartingWith(std::string_view prefix) const override;
  // In one walk of the values.
  std::vector<std::pair<std::string, std::string>> StringsStartingWith(std::string_view prefix) const override;
  void WriteTogether(const std::function<void()>& writes) override;
  std::optional<DocumentId> AddDocument(std::string_view folder, std::string_view key, std::string_view text) override;
  bool UpdateDocument(DocumentId id, std::string_view text) override;
  bool DeleteDocument(DocumentId id) override;
  void ReadFolder(std::string_view folder, const std::function<void(const Document&)>& visit) const override;

 protected:
  // Called with both locks held after the key's in-memory value changed (null: it was deleted).
  virtual void Persist(std::string_view /*key*/, const PrefValue* /*value*/) {}
  virtual void PersistClear() {}
  // The outermost batch's end; called with `writeMutex_` held.
  virtual void EndWrites() {}

  // Taken by every write before `mutex_`, and by a batch throughout, so a write from another thread
  // waits for the batch instead of joining it.
  std::recursive_mutex writeMutex_;
  int batchDepth_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, PrefValue, std::less<>> values_;

 private:
  struct StoredDocument {
    std::string folder;
    std::string key;
    std::string text;
  };

  void Set(std::string_view key, PrefValue value);

  std::map<DocumentId, StoredDocument> documents_;
  DocumentId lastDocumentId_ = 0;
};

// Backed by SQLite in the data folder: WAL journal, one transaction per write (or per batch), so a
// process that is killed loses nothing that was written. Reads come from the in-memory copy loaded at
// open. A store that is not a database is moved aside and a fresh one opened (see
// OpenSqliteDatabase). A write that cannot be stored (the database locked by another process, a full
// disk, a read-only folder) stays in memory, where reads see it, and is tried again together with the
// writes made since, in one transaction: at each later write and at each `RetryWrites` without waiting
// for a busy database, and once more, waiting, when the store closes. Each key's failure is logged
// once. Document writes made together with other writes share their transaction: the first one opens
// it, the end of the writes commits it with the pending values, so a process killed in between stores
// none of them.
class SqlitePrefsStore final : public MemoryPrefsStore {
 public:
  struct Options {
    // How long a write waits for a database another process holds, while no earlier write is pending.
    std::chrono::milliseconds busyTimeout{2000};
  };

  static Result<std::unique_ptr<SqlitePrefsStore>> Open(const std::string& path, Options options);
  static Result<std::unique_ptr<SqlitePrefsStore>> Open(const std::string& path) { return Open(path, Options{}); }
  ~SqlitePrefsStore() override;

  // Documents stay in the database and are read from it.
  std::optional<DocumentId> AddDocument(std::string_view folder, std::string_view key, std::string_view text) override;
  bool UpdateDocument(DocumentId id, std::string_view text) override;
  bool DeleteDocument(DocumentId id) override;
  void ReadFolder(std::string_view folder, const std::function<void(const Document&)>& visit) const override;
  void RetryWrites() override;
  // How many keys have a newest value (or deletion) that is not stored yet.
  std::size_t PendingWrites() const;

 private:
  explicit SqlitePrefsStore(Options options) : options_(options) {}
  void Persist(std::string_view key, const PrefValue* value) override;
  void PersistClear() override;
  void EndWrites() override;
  // Each folder's documents have a table of their own, so that a folder is read in one sequential
  // scan and every addition goes to the end of its table. A document's id carries its folder's.
  struct FolderTable {
    sqlite3_stmt* add = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* read = nullptr;
  };
  // The folder's id, made with its table on first use; none when it cannot be stored.
  std::optional<std::int64_t> FolderId(std::string_view folder);
  // The folder's statements, prepared on first use; null when they cannot be.
  FolderTable* Table(std::int64_t folderId) const;
  // Stores what is pending in one transaction; false, with each newly failing key logged, when it fails.
  // Called with both locks held.
  bool StorePending(bool wait);
  // Writes the pending values and commits, in the transaction already `begun` or in a new one.
  bool WritePending(bool begun, std::string& error);
  // Inside writes made together, opens their transaction before the first document write; false
  // (logged) when it cannot be opened. Outside them, each document write is its own transaction.
  bool JoinBatch();
  // After a rolled-back batch: folders made in it are gone with their tables.
  void ForgetFoldersRolledBack();
  void FinalizeTables();

  Options options_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* addFolder_ = nullptr;
  std::map<std::string, std::int64_t, std::less<>> folders_;
  mutable std::map<std::int64_t, FolderTable> tables_;
  // Written in memory, not yet stored; a delete-all first when `clearPending_`.
  std::set<std::string, std::less<>> pending_;
  bool clearPending_ = false;
  // Keys whose failure was logged, until a store succeeds.
  std::set<std::string, std::less<>> reported_;
  bool clearReported_ = false;
  bool failing_ = false;
  // The transaction of the writes made together is open (a document was written in it).
  bool documentBatch_ = false;
};

// Process-wide access to the store the running game uses.
class Prefs {
 public:
  static void SetStore(std::shared_ptr<IPrefsStore> store);
  static IPrefsStore& Store();

  static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
  static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
  static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
  static int GetInt(std::string_view key, int fallback = 0) { return Store().GetInt(key, fallback); }
  static float GetFloat(std::string_view key, float fallback = 0) { return Store().GetFloat(key, fallback); }
  static std::string GetString(std::string_view key, std::string_view fallback = {}) {
    return Store().GetString(key, fallback);
  }
  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  static void WriteTogether(const std::function<void()>& writes) { Store().WriteTogether(writes); }
  static std::vector<std::string> KeysStartingWith(std::string_view prefix) { return Store().KeysStartingWith(prefix); }
  static std::vector<std::pair<std::string, std::string>> StringsStartingWith(std::string_view prefix) {
    return Store().StringsStartingWith(prefix);
  }
  // Writes are durable as they happen; kept for callers that save explicitly.
  static void Save() {}
};

}  // namespace engine
