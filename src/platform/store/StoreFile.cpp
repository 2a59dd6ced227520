// Opening the store's SQLite file: journal and sync settings, the soundness checks that decide
// whether a file is a usable progress store, the table layout, and moving a damaged file aside.
#include "platform/store/StoreFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace shackle::store_detail {
namespace {

namespace fs = std::filesystem;

// Marks a file as ours ("ShRn"), so a database of some other program handed to --store is
// recognised as foreign and moved aside instead of being written into.
constexpr int32_t kApplicationId = 0x5368526e;
constexpr int kLayoutVersion = 1;
// Long enough to ride out a short overlap when the game is restarted quickly; short enough that a
// second copy of the game reports "in use" instead of hanging.
constexpr int kBusyTimeoutMs = 1000;

constexpr const char* kCreateTable =
    "CREATE TABLE progress ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value INTEGER NOT NULL"
    "  CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID";

// Result codes that mean the file's contents are not a database we can trust. Everything else
// (busy, out of space, I/O errors, no permission, a directory where its log must go) says nothing
// about the file itself: the progress in it may be whole, so those never lead to moving it aside.
bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Builds the result for a failed SQLite call and closes the connection.
OpenResult Failure(sqlite3* db, int code, const std::string& what) {
  OpenResult result;
  const int primary = code & 0xff;
  std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // SQLite's "unable to open database file" does not say why; the system's reason does.
  if (const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0; systemError != 0) {
    message += std::string(": ") + std::strerror(systemError);
  }
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    result.outcome = OpenOutcome::kFailed;
    result.reason = "is in use by another running copy of the game";
  } else if (IsDamage(code)) {
    result.outcome = OpenOutcome::kDamaged;
    result.reason = message;
  } else {
    result.outcome = OpenOutcome::kFailed;
    result.reason = "could not be opened (" + what + ": " + message + ")";
  }
  sqlite3_close(db);
  return result;
}

OpenResult Damaged(sqlite3* db, std::string reason) {
  sqlite3_close(db);
  OpenResult result;
  result.outcome = OpenOutcome::kDamaged;
  result.reason = std::move(reason);
  return result;
}

// A prepared statement that finalises itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // SQLITE_ROW, SQLITE_DONE or an error code (also the preparation's error, if that failed).
  int Step() {
    if (code_ != SQLITE_OK && code_ != SQLITE_ROW) return code_;
    code_ = sqlite3_step(stmt_);
    return code_;
  }
  sqlite3_stmt* get() const { return stmt_; }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text != nullptr ? std::string(text, sqlite3_column_bytes(stmt_, column)) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

// Runs a statement that returns at most one row and reads its first column as text.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
  Statement statement(db, sql);
  const int code = statement.Step();
  if (code == SQLITE_ROW) out = statement.Text(0);
  return code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
}

int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
  Statement statement(db, sql);
  const int code = statement.Step();
  if (code == SQLITE_ROW) out = sqlite3_column_int64(statement.get(), 0);
  return code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
}

// Checks that an existing table "progress" has the layout kCreateTable gives it.
bool HasExpectedColumns(sqlite3* db, int& code) {
  Statement statement(db, "PRAGMA table_info(progress)");
  struct Column { std::string name, type; bool primaryKey; };
  std::vector<Column> columns;
  while ((code = statement.Step()) == SQLITE_ROW) {
    columns.push_back({statement.Text(1), statement.Text(2), sqlite3_column_int(statement.get(), 5) != 0});
  }
  if (code != SQLITE_DONE) return false;
  code = SQLITE_OK;
  return columns.size() == 2 && columns[0].name == "key" && columns[0].type == "TEXT" &&
         columns[0].primaryKey && columns[1].name == "value" && columns[1].type == "INTEGER" &&
         !columns[1].primaryKey;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

OpenResult OpenDatabase(const std::string& path) {
  const bool inMemory = path == ":memory:";
  // This SQLite build reads "file:..." names as URIs, whose query can change how the file is
  // opened (read-only, shared cache, another VFS). A path the player typed is only ever a path.
  const std::string sqlitePath = !inMemory && path.rfind("file:", 0) == 0 ? "./" + path : path;

  sqlite3* db = nullptr;
  int code = sqlite3_open_v2(sqlitePath.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) return Failure(db, code, "open");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // While the file is being judged, closing must not fold a write-ahead log into it: a damaged
  // file is moved aside exactly as it was found.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  if (!inMemory) {
    // One game at a time owns the store: the in-memory copy the reads come from is only right if
    // nobody else writes the file. Exclusive locking also keeps the WAL index in process memory
    // (no -shm file). The lock is released by the kernel when the process dies, even by SIGKILL.
    code = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return Failure(db, code, "locking");

    // quick_check reads every page and checks the b-trees (not the index contents, which the one
    // table here does not need): a file that is not a database or is torn fails here.
    std::string verdict;
    code = QueryText(db, "PRAGMA quick_check(1)", verdict);
    if (code != SQLITE_OK) return Failure(db, code, "check");
    if (verdict != "ok") {
      // The verdict can span lines; the message about it must stay one line.
      std::replace(verdict.begin(), verdict.end(), '\n', ' ');
      return Damaged(db, "failed its consistency check (" + verdict + ")");
    }
  }

  int64_t applicationId = 0;
  int64_t objectCount = 0;
  code = QueryInt(db, "PRAGMA application_id", applicationId);
  if (code == SQLITE_OK) code = QueryInt(db, "SELECT count(*) FROM sqlite_schema", objectCount);
  if (code != SQLITE_OK) return Failure(db, code, "reading the layout");
  const bool fresh = objectCount == 0 && applicationId == 0;
  if (!fresh) {
    if (applicationId != kApplicationId) return Damaged(db, "is not a progress store of this game");
    if (!HasExpectedColumns(db, code)) {
      if (code != SQLITE_OK) return Failure(db, code, "reading the layout");
      return Damaged(db, "has no progress table of the expected layout");
    }
  }

  // Journal and sync settings, chosen for "no write that returned is ever lost to a crash" at a
  // cost of a few microseconds per write:
  // - WAL: a commit appends the changed pages to the -wal file; nothing is rewritten in place, so
  //   a process killed in the middle of a write leaves the last commit intact and the torn tail is
  //   ignored when the file is next opened.
  // - synchronous = NORMAL: a commit is a write() into the operating system's cache, no fsync.
  //   Once the call returns, the data belongs to the kernel and survives any crash, abort or
  //   SIGKILL of the game. Only a power loss or kernel crash can drop the last few commits (the
  //   file stays consistent; it just rolls back to an earlier commit). FULL would close that gap
  //   with an fsync per write, which costs milliseconds on phones' flash and would stutter frames
  //   where the game writes a key per coin.
  // - Checkpoints (folding the log into the main file) fsync, and SQLite's automatic one would run
  //   inside the write that fills the log to 1000 pages, costing that write tens of milliseconds:
  //   a stutter in the middle of play. So the automatic threshold is raised to 16384 pages (a
  //   safety valve, far beyond a level's writes) and the engine checkpoints while a scene loads,
  //   when no frame is being drawn (SavedProgress::OnSceneLoaded).
  // An in-memory store keeps its "memory" journal; these pragmas leave it as it is.
  ValueMap values;
  std::string journalMode;
  code = QueryText(db, "PRAGMA journal_mode = WAL", journalMode);
  if (code == SQLITE_OK) code = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (code == SQLITE_OK) code = sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 16384", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return Failure(db, code, "setting the journal");
  if (!inMemory && journalMode != "wal") {
    return Failure(db, SQLITE_ERROR, "the file refused write-ahead logging (" + journalMode + ")");
  }

  if (fresh) {
    const std::string create = "BEGIN IMMEDIATE; " + std::string(kCreateTable) +
                               "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                               "; PRAGMA user_version = " + std::to_string(kLayoutVersion) + "; COMMIT";
    code = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return Failure(db, code, "creating the table");
  } else {
    // Take the write lock now, so a second copy of the game is told at start-up that the store is
    // in use, not at its first write.
    code = sqlite3_exec(db, "BEGIN IMMEDIATE; COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return Failure(db, code, "locking");
    Statement rows(db, "SELECT key, value FROM progress");
    while ((code = rows.Step()) == SQLITE_ROW) {
      const int64_t value = sqlite3_column_int64(rows.get(), 1);
      if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT ||
          sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER ||
          value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return Damaged(db, "holds a value that is not a 32-bit integer (key \"" + rows.Text(0) + "\")");
      }
      values[rows.Text(0)] = static_cast<int32_t>(value);
    }
    if (code != SQLITE_DONE) return Failure(db, code, "reading the keys");
  }

  // From here on the file is ours: closing folds the log into it as usual.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  OpenResult result;
  result.outcome = OpenOutcome::kOpened;
  result.db = db;
  result.values = std::move(values);
  return result;
}

std::optional<std::string> MoveDamagedAside(const std::string& path, std::string& error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

  // The companions keep their suffixes on the new name, so the pair can still be opened together
  // by anyone trying to recover the old progress.
  static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
  const std::string base = path + ".damaged-" + stamp;
  std::string aside = base;
  for (int n = 2;; ++n) {
    bool taken = Exists(aside);
    for (const char* suffix : kCompanions) taken = taken || Exists(aside + suffix);
    if (!taken) break;
    aside = base + "-" + std::to_string(n);
  }

  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    error = "could not rename it to " + aside + " (" + ec.message() + ")";
    return std::nullopt;
  }
  for (const char* suffix : kCompanions) {
    if (!Exists(path + suffix)) continue;
    fs::rename(path + suffix, aside + suffix, ec);
    // A log left beside the fresh file would be replayed into it, so this is a failure too.
    if (ec) {
      error = "moved it to " + aside + " but could not move " + path + suffix + " (" + ec.message() + ")";
      return std::nullopt;
    }
  }
  return aside;
}

}  // namespace shackle::store_detail
