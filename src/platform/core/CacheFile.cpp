// Naming and writing the data folder's cache files.
#include "platform/core/CacheFile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace shackle {

std::string CacheFileName(std::string_view stem, std::initializer_list<std::string_view> keys,
                          std::string_view extension) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a, chained over the keys
  for (std::string_view key : keys)
    for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(stem) + "-" + hex + std::string(extension);
}

bool WriteFileWhole(const std::string& file, const std::function<void(std::ostream&)>& write) {
  std::error_code ec;
  std::filesystem::path path(file);
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path scratch = path;
  scratch += ".part" + std::to_string(::getpid());
  {
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    write(out);
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(scratch, ec);
      return false;
    }
  }
  std::filesystem::rename(scratch, path, ec);
  if (ec) std::filesystem::remove(scratch, ec);
  return !ec;
}

}  // namespace shackle
