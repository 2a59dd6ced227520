// Naming and writing the data folder's cache files.
#include "platform/core/CacheFile.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace shackle {

// Names cache files from a hash, writes them through a scratch file, and reads the running
// program's build id. The hash runs on from one key to the next, so the order of the keys matters,
// and it becomes exactly sixteen hex digits in the name. The build id comes from the ELF notes the
// loader has already mapped, so no file is opened for it.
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
  // An error here is not checked: without the folder the stream below cannot open, and the flush
  // test reports that.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path scratch = path;
  // The scratch file shares the target's folder, so the rename stays on one file system, and the
  // process id keeps two running programs off each other's scratch file.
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

namespace {
// Looks through the main program's note segments for the GNU build id.
int FindBuildId(dl_phdr_info* info, size_t, void* out) {
  auto& id = *static_cast<std::string*>(out);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_NOTE) continue;
    const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr);
    const unsigned char* end = at + segment.p_memsz;
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
      const unsigned char* name = at + sizeof(ElfW(Nhdr));
      // Names and descriptors are padded to four bytes: a size of 5 takes up 8.
      const unsigned char* desc = name + ((note->n_namesz + 3) & ~3u);
      if (desc + note->n_descsz > end) break;
      // The size of 4 counts the terminating zero after "GNU".
      const bool gnu = note->n_namesz == 4 && std::string_view(reinterpret_cast<const char*>(name), 3) == "GNU";
      if (note->n_type == NT_GNU_BUILD_ID && gnu) {
        char hex[3];
        for (uint32_t k = 0; k < note->n_descsz; ++k) {
          std::snprintf(hex, sizeof hex, "%02x", desc[k]);
          id += hex;
        }
        return 1;
      }
      at = desc + ((note->n_descsz + 3) & ~3u);
    }
  }
  return 1;  // the first entry is the main program: look no further
}
}  // namespace

const std::string& ProgramBuildId() {
  static const std::string id = [] {
    std::string found;
    dl_iterate_phdr(FindBuildId, &found);
    return found;
  }();
  return id;
}

}  // namespace shackle
