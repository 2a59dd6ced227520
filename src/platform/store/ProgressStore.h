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
  // Called after every SetInt (with the value written) and every DeleteKey (with nullopt) that
  // reached the file, whether or not the key was present before, so a trace shows each write the
  // game made that a later run will see. A change that could not be written is told when it
  // finally reaches the file, with the key's state at that moment.
  using Listener = std::function<void(const std::string& key, std::optional<int32_t> value)>;

  // Opens the store at a file path (its parent folder is created when missing) or ":memory:" for a
  // store that lives only as long as the object. A damaged or foreign file (SQLite finds no
  // database or a corrupt one in it, or it is not a progress store of this game) is moved aside and
  // a fresh store starts. Returns nullptr, after one error line, when no store can be opened: the
  // folder cannot be made, the file is in use by another running game, it cannot be read or written
  // (no permission, an I/O error, a directory in place of its log), or a damaged file cannot be
  // moved out of the way. Such a file is left exactly where and as it is.
  static std::unique_ptr<ProgressStore> Open(const std::string& path);

  // Every store is the SQLite one of ProgressStore.cpp, which derives from this face; the calls reach
  // it with a static cast.
  virtual ~ProgressStore();
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  // The value of key, or defaultValue when the key is absent.
  int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
  // Writes key = value, durably, then tells the listener. When the file cannot take the write, the
  // value is kept for this run (reads see it) and written with the next write that succeeds.
  void SetInt(const std::string& key, int32_t value);
  // Adds amount to key's value (an absent key counts from 0) and writes it as SetInt does. The sum is
  // held to the 32-bit range: a saved counter at its top stays there instead of wrapping negative.
  void AddInt(const std::string& key, int32_t amount);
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
  // How many changed keys have not reached the file yet (0 for a healthy store): while it is not 0,
  // progress cannot be saved (a full disk). Save and every successful write try them again.
  size_t UnsavedCount() const;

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
