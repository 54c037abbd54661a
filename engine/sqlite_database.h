#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/result.h"

struct sqlite3;

namespace engine {

// What a database needs once it is open (its schema, its first reads): SQLITE_OK, or the SQLite
// result code of the step that failed, with `error` set.
using SqliteSetUp = std::function<int(sqlite3* db, std::string& error)>;

// Opens the SQLite database at `path` (made when missing) in WAL mode, waiting up to two seconds for a
// busy one, and sets it up. A file SQLite cannot read as a database (random bytes, a damaged file, a
// folder in its place) is moved aside with its "-wal" and "-shm" files, an error line names both
// paths, and a fresh database takes its place. Any other failure (a read-only folder, a full disk) is
// an error that leaves the file as it was. `what` names the database in messages ("preferences
// store"). The caller closes the connection.
Result<sqlite3*> OpenSqliteDatabase(const std::filesystem::path& path, std::string_view what, const SqliteSetUp& setUp);

}  // namespace engine
