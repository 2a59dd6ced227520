// The saved-progress store: every bit of progress, setting and meta-game state the game keeps,
// as 32-bit integers under exact string keys, kept across runs in an SQLite file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shackle {

// A key-value store of 32-bit signed integers. Reads come from an in-memory copy, so reading a key
// every frame costs a map lookup; every write is committed to the file before the call returns, so a
// crash or a kill of the game loses no write that has returned. Keys are compared byte for byte:
// case and spaces matter ("Button Coins" and "button coins" are two keys).
// Single-threaded, like the rest of the game: call it from the main thread only.
class ProgressStore {
 public:
  // Called after every SetInt (with the value written) and every DeleteKey (with nullopt), whether
  // or not the key was present before, so a trace shows each operation the game made.
  using Listener = std::function<void(const std::string& key, std::optional<int32_t> value)>;

  // Opens the store at a file path (its parent folder is created when missing) or ":memory:" for a
  // store that lives only as long as the object. A damaged or foreign file is moved aside (see
  // below) and a fresh store starts. Returns nullptr, after one line on standard error, only when
  // no store can be opened at all: the folder cannot be made, the file is in use by another running
  // game, or a damaged file cannot be moved out of the way.
  static std::unique_ptr<ProgressStore> Open(const std::string& path);

  // Every store is the SQLite one of ProgressStore.cpp, which derives from this face; the calls reach
  // it with a static cast.
  virtual ~ProgressStore();
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  // The value of key, or defaultValue when the key is absent.
  int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
  // Writes key = value, durably, then tells the listener.
  void SetInt(const std::string& key, int32_t value);
  // Whether key is present (written and not deleted since).
  bool HasKey(const std::string& key) const;
  // Makes key absent, durably, then tells the listener.
  void DeleteKey(const std::string& key);
  // Writes are already safe against a crash of the game when they return; Save additionally folds
  // the write-ahead log into the main file and flushes it to the disk, so everything written so far
  // survives a power loss too. Costs a disk flush: call it at moments like closing a dialog.
  void Save();

  // Every key and value, sorted by key (byte order).
  std::vector<std::pair<std::string, int32_t>> All() const;

  // Replaces the listener; an empty function removes it.
  void SetListener(Listener listener);

  // The path the store was opened with (":memory:" for an in-memory store).
  const std::string& Path() const;

 protected:
  ProgressStore() = default;
};

// The store file inside a data folder: "<dataDir>/progress.db".
std::string DefaultStorePath(const std::string& dataDir);

// The game's data folder: $XDG_DATA_HOME/shacklerun, or ~/.local/share/shacklerun when
// XDG_DATA_HOME is unset, empty or not an absolute path (as the XDG base directory rules ask).
std::string DefaultDataFolder();

}  // namespace shackle
