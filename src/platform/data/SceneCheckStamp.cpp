// Checking every scene at start-up, remembered between launches: once this program has found an asset
// tree whole, a stamp in the data folder says so, and later launches of the same program on the same
// files skip building every scene, layout and template a second time.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/CacheFile.h"
#include "platform/data/Data.h"

namespace shackle {

namespace {

constexpr const char* kStampStem = "scenes";
constexpr const char* kStampExtension = ".checked";

// Every file under the assets folder, by its path in the tree, with its whole text: the check reads
// scenes, layouts and templates, and the names its fields look up (sounds, effects, settings) live in
// the same tree, so any edit anywhere gives another stamp.
bool TreeText(const std::filesystem::path& root, std::string& out) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  if (ec) return false;
  std::sort(files.begin(), files.end());
  out.clear();
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    out += file.lexically_relative(root).generic_string();
    out += '\0';
    // Read whole, at the size the file has: a launch spends half the time it took a character at a time.
    const std::streamoff size = in.tellg();
    const size_t at = out.size();
    out.resize(at + size_t(std::max<std::streamoff>(size, 0)));
    if (!in.seekg(0) || !in.read(out.data() + at, std::streamsize(out.size() - at))) return false;
    out += '\0';
  }
  return true;
}

}  // namespace

bool CheckScenesOnce(Engine& engine, const std::string& assetsDir, const std::string& stampFolder,
                     std::string& error) {
  std::string tree;
  const std::string& build = ProgramBuildId();
  // Without a folder, a build id or a readable tree there is nothing sound to name a stamp by.
  if (stampFolder.empty() || build.empty() || !TreeText(assetsDir, tree)) return CheckScenes(engine, error);
  const std::filesystem::path folder(stampFolder);
  const std::string name = CacheFileName(kStampStem, {build, tree}, kStampExtension);
  std::error_code ec;
  if (std::filesystem::exists(folder / name, ec)) return true;
  if (!CheckScenes(engine, error)) return false;
  // Earlier stamps name trees or programs that are gone; one stamp is all a folder needs.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    if (it->path().extension() == kStampExtension) std::filesystem::remove(it->path(), ec);
  // A folder that cannot be written only costs the next launch the check.
  WriteFileWhole((folder / name).string(), [](std::ostream& out) { out << "every scene read and built whole\n"; });
  return true;
}

}  // namespace shackle
