/*
 * Opens a SQLite connection in one try, with a second try when the first meets a file that is not
 * a readable database. Each try opens the file, switches it to WAL and runs the caller's setup,
 * and ends with either a live connection or a null one plus a code and message. Only the
 * unreadable codes lead to moving the file aside; other failures return as an error at once.
 */
#include "engine/sqlite_database.h"

#include <sqlite3.h>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {
namespace {

struct Attempt {
  sqlite3* db = nullptr;
  int code = SQLITE_OK;
  std::string error;
};

Attempt Open(const std::filesystem::path& path, const SqliteSetUp& setUp) {
  Attempt attempt;
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return {nullptr, SQLITE_NOTADB, "it is not a file"};
  }
  // NOMUTEX leaves the connection without a lock of its own, so two threads must not use it at the
  // same time.
  if (sqlite3_open_v2(path.c_str(), &attempt.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    attempt.code = attempt.db ? sqlite3_extended_errcode(attempt.db) : SQLITE_NOMEM;
    attempt.error = attempt.db ? sqlite3_errmsg(attempt.db) : "out of memory";
  } else {
    sqlite3_busy_timeout(attempt.db, 2000);
    char* message = nullptr;
    // Opening alone does not read the file. This first statement does, so random bytes show up
    // here as SQLITE_NOTADB.
    if (sqlite3_exec(attempt.db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, &message) != SQLITE_OK) {
      attempt.code = sqlite3_extended_errcode(attempt.db);
      attempt.error = message ? message : sqlite3_errmsg(attempt.db);
    } else {
      attempt.code = setUp(attempt.db, attempt.error);
    }
    sqlite3_free(message);
  }
  if (attempt.code != SQLITE_OK) {
    // Closing would otherwise fold the journal into the file, or delete it, before it can go aside.
    if (attempt.db) sqlite3_db_config(attempt.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(attempt.db);
    attempt.db = nullptr;
  }
  return attempt;
}

// Whether SQLite found something other than a database it can read.
bool Unreadable(int code) {
  // An extended code keeps its primary code in the low byte: 779 (SQLITE_CORRUPT_INDEX) & 0xff is
  // 11, SQLITE_CORRUPT.
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

Result<sqlite3*> OpenSqliteDatabase(const std::filesystem::path& path, std::string_view what,
                                    const SqliteSetUp& setUp) {
  auto attempt = Open(path, setUp);
  if (attempt.code == SQLITE_OK) return attempt.db;
  auto failure = [&](const std::string& reason) {
    return Error{"cannot open " + std::string(what) + " " + path.string() + ": " + reason};
  };
  if (!Unreadable(attempt.code)) return failure(attempt.error);
  auto aside = MoveAside(path, {"-wal", "-shm"});
  if (!aside) return failure(attempt.error + "; " + aside.error());
  Log::Error("The " + std::string(what) + " " + path.string() + " cannot be read (" + attempt.error + "); moved to " +
             aside->string() + ", starting from a fresh one");
  // The second try is the last: a failure here is returned, whatever its code.
  auto fresh = Open(path, setUp);
  if (fresh.code != SQLITE_OK) return failure(fresh.error);
  return fresh.db;
}

}  // namespace engine
