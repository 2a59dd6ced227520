// The saved-progress store: an in-memory copy for reads in front of an SQLite table that every
// write goes to at once.
#include "platform/store/ProgressStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/store/StoreFile.h"

namespace shackle {

using store_detail::OpenOutcome;

// The SQLite file behind the store's face: every ProgressStore is one (ProgressStore::Open).
struct SqliteStore final : ProgressStore {
  std::string path;
  sqlite3* db = nullptr;
  // Prepared once: a write binds two values and steps, with no SQL text parsed per call. Keys are
  // bound, never spliced into SQL, so any text is a valid key.
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  store_detail::ValueMap values;
  Listener listener;
  // Keys whose last write or delete did not reach the file (disk full, file removed...). The
  // cache keeps their values for this run, and each later successful write retries them, so the
  // file catches up as soon as writing works again.
  std::set<std::string, std::less<>> unsaved;

  ~SqliteStore() override {
    if (!unsaved.empty()) {
      LogError("progress store: %zu changed keys could not be written to %s and are lost", unsaved.size(), path.c_str());
    }
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    sqlite3_close(db);
  }

  // Writes the cache's state of key to the file: its value, or its absence. A statement outside a
  // transaction commits before sqlite3_step returns.
  bool Write(const std::string& key) {
    const auto found = values.find(key);
    sqlite3_stmt* statement = found != values.end() ? upsert : erase;
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (found != values.end()) sqlite3_bind_int(statement, 2, found->second);
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    return code == SQLITE_DONE;
  }

  // Writes key, then every key an earlier failure left unwritten, and tells the listener of each
  // one that reached the file.
  void Persist(const std::string& key) {
    if (!Write(key)) {
      // One message per failing spell, not one per coin.
      if (unsaved.empty()) {
        LogError("progress store: could not write \"%s\" to %s (%s); keeping changes in memory until writing works again",
                 key.c_str(), path.c_str(), sqlite3_errmsg(db));
      }
      unsaved.insert(key);
      return;
    }
    unsaved.erase(key);
    std::vector<std::string> written{key};
    for (auto it = unsaved.begin(); it != unsaved.end() && Write(*it);) {
      written.push_back(*it);
      it = unsaved.erase(it);
    }
    // Told after the loop: a listener may write keys itself.
    for (const std::string& done : written) Notify(done);
  }

  // Tells the listener the key's state as it now is in the file.
  void Notify(const std::string& key) {
    if (!listener) return;
    const auto found = values.find(key);
    const std::optional<int32_t> value = found != values.end() ? std::optional<int32_t>(found->second) : std::nullopt;
    // A copy, so a listener that replaces itself does not destroy the function it is running in.
    const Listener current = listener;
    current(key, value);
  }
};

namespace {
SqliteStore& Sqlite(ProgressStore* store) { return static_cast<SqliteStore&>(*store); }
const SqliteStore& Sqlite(const ProgressStore* store) { return static_cast<const SqliteStore&>(*store); }
}  // namespace

ProgressStore::~ProgressStore() = default;

std::unique_ptr<ProgressStore> ProgressStore::Open(const std::string& path) {
  if (path.empty()) {
    LogError("progress store: no store path given");
    return nullptr;
  }
  if (path != ":memory:") {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) {
      LogError("progress store: cannot create the folder %s (%s)", parent.c_str(), ec.message().c_str());
      return nullptr;
    }
  }

  store_detail::OpenResult opened = store_detail::OpenDatabase(path);
  if (opened.outcome == OpenOutcome::kDamaged) {
    // Progress is never overwritten: the old file is kept under a new name for whoever wants to
    // look at it, and the game starts from a fresh store.
    std::string error;
    const std::optional<std::string> aside = store_detail::MoveDamagedAside(path, error);
    if (!aside) {
      LogError("progress store: %s is damaged (%s) and %s; leaving it untouched", path.c_str(), opened.reason.c_str(),
               error.c_str());
      return nullptr;
    }
    LogWarning("progress store: %s is damaged (%s); moved it aside to %s and started a fresh store", path.c_str(),
               opened.reason.c_str(), aside->c_str());
    opened = store_detail::OpenDatabase(path);
  }
  if (opened.outcome != OpenOutcome::kOpened) {
    LogError("progress store: %s %s", path.c_str(), opened.reason.c_str());
    return nullptr;
  }

  auto store = std::make_unique<SqliteStore>();
  store->path = path;
  store->db = opened.db;
  store->values = std::move(opened.values);
  const int upsertCode = sqlite3_prepare_v3(
      store->db, "INSERT INTO progress (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = ?2", -1,
      SQLITE_PREPARE_PERSISTENT, &store->upsert, nullptr);
  const int eraseCode = sqlite3_prepare_v3(store->db, "DELETE FROM progress WHERE key = ?1", -1,
                                           SQLITE_PREPARE_PERSISTENT, &store->erase, nullptr);
  if (upsertCode != SQLITE_OK || eraseCode != SQLITE_OK) {
    LogError("progress store: %s could not be prepared for writing (%s)", path.c_str(), sqlite3_errmsg(store->db));
    return nullptr;
  }
  return store;
}

int32_t ProgressStore::GetInt(const std::string& key, int32_t defaultValue) const {
  const auto found = Sqlite(this).values.find(key);
  return found != Sqlite(this).values.end() ? found->second : defaultValue;
}

bool ProgressStore::HasKey(const std::string& key) const { return Sqlite(this).values.contains(key); }

void ProgressStore::SetInt(const std::string& key, int32_t value) {
  Sqlite(this).values.insert_or_assign(key, value);
  Sqlite(this).Persist(key);
}

void ProgressStore::AddInt(const std::string& key, int32_t amount) {
  SetInt(key, SaturateToInt32(int64_t{GetInt(key)} + amount));
}

void ProgressStore::DeleteKey(const std::string& key) {
  if (const auto found = Sqlite(this).values.find(key); found != Sqlite(this).values.end()) Sqlite(this).values.erase(found);
  Sqlite(this).Persist(key);
}

void ProgressStore::Save() {
  if (Sqlite(this).path == ":memory:") return;
  if (!Sqlite(this).unsaved.empty()) {
    // A copy: Persist erases the key from the set it would otherwise be read from.
    const std::string first = *Sqlite(this).unsaved.begin();
    Sqlite(this).Persist(first);
  }
  // TRUNCATE: copy the log into the main file, fsync it, and empty the log, so the main file alone
  // holds everything written so far.
  const int code = sqlite3_wal_checkpoint_v2(Sqlite(this).db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (code != SQLITE_OK) {
    LogError("progress store: could not save %s (%s)", Sqlite(this).path.c_str(), sqlite3_errmsg(Sqlite(this).db));
  }
}

std::vector<std::pair<std::string, int32_t>> ProgressStore::All() const {
  return {Sqlite(this).values.begin(), Sqlite(this).values.end()};
}

void ProgressStore::SetListener(Listener listener) { Sqlite(this).listener = std::move(listener); }

size_t ProgressStore::UnsavedCount() const { return Sqlite(this).unsaved.size(); }

const std::string& ProgressStore::Path() const { return Sqlite(this).path; }

}  // namespace shackle
