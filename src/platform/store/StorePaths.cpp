// Where the store lives by default: the game's folder under the user's XDG data home.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/store/ProgressStore.h"

namespace shackle {

std::string DefaultStorePath(const std::string& dataDir) {
  return (std::filesystem::path(dataDir) / "progress.db").string();
}

std::string DefaultDataFolder() {
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') return (std::filesystem::path(dataHome) / "shacklerun").string();

  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    // No HOME (a stripped service environment): the password database still knows it.
    const passwd* entry = getpwuid(getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  // Nothing at all to go by: the current folder is the only place left.
  if (home == nullptr || home[0] == '\0') return "shacklerun";
  return (std::filesystem::path(home) / ".local" / "share" / "shacklerun").string();
}

}  // namespace shackle
