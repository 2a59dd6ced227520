// Internal to the store: opening, checking and loading the SQLite file, and moving a damaged one
// aside. Not for the game: include ProgressStore.h instead.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

struct sqlite3;

namespace shackle::store_detail {

using ValueMap = std::map<std::string, int32_t, std::less<>>;

enum class OpenOutcome {
  kOpened,   // db is set, values holds the stored keys
  kDamaged,  // the file is not a sound progress store; reason says why; nothing was written to it
  kFailed,   // the store cannot be opened for another reason (in use, folder not writable...)
};

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::kFailed;
  sqlite3* db = nullptr;
  ValueMap values;
  std::string reason;
};

// Opens path (or ":memory:"), sets the journal and sync modes, checks that the file is a sound
// progress store, creates the table in a new file and reads every key.
OpenResult OpenDatabase(const std::string& path);

// Renames path and its -wal, -shm and -journal companions to "<path>.damaged-YYYYMMDD-HHMMSS"
// (plus the same suffixes), local time. Returns the new name of the main file, or nullopt with
// error set when a rename failed.
std::optional<std::string> MoveDamagedAside(const std::string& path, std::string& error);

}  // namespace shackle::store_detail
