// Finds clips by resource path through the index (clips.json), synthesizing each once and caching
// the result, a miss included.
#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/audio/ClipCache.h"
#include "platform/core/DataNode.h"
#include "platform/core/Log.h"

namespace shackle {

namespace {

// Recipe names are plain file names inside the audio folder: a name that could reach elsewhere
// ("../x", "/etc/x") is refused rather than followed.
bool IsPlainFileName(const std::string& name) {
  // With both separators refused, only the exact names "." and ".." can still lead out of the
  // folder, so a name like "a..b" is accepted. A NUL is refused because C file calls would end the
  // name there.
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name != "." && name != ".." && name.find('\0') == std::string::npos;
}

}  // namespace

// A failure here does not throw: it is reported and the index stays empty, so every later Find
// misses.
ClipLibrary::ClipLibrary(std::string audioDir) : audioDir_(std::move(audioDir)) {
  std::string indexPath = audioDir_ + "/clips.json";
  std::string text, error;
  if (!ReadTextFile(indexPath, text, error)) {
    Report(indexPath + ": cannot read the clip index");
    return;
  }
  DataNode root;
  if (!ParseData(text, indexPath, root, error)) {
    Report(error);
    return;
  }
  const DataNode* clips = root.Member("clips");
  if (!root.IsObject() || !clips || !clips->IsObject()) {
    // The message points at the "clips" value when there is one, else at the root.
    Report(DataError(indexPath, clips ? clips->line : root.line,
                     "expected {\"clips\": {resource path: recipe file, ...}}"));
    return;
  }
  for (const auto& [path, recipe] : clips->members) {
    if (!recipe.IsString() || !IsPlainFileName(recipe.text)) {
      Report(DataError(indexPath, recipe.line, "clips." + path + ": expected a recipe file name in this folder"));
      // One bad entry is skipped and the rest still load; looking up its path later counts as a
      // miss.
      continue;
    }
    index_[path] = recipe.text;
  }
}

void ClipLibrary::Report(std::string message) {
  // Logging comes first because the next line moves the message away.
  Log(LogLevel::kError, message);
  errors_.push_back(std::move(message));
}

// A path is tried only once in the library's lifetime, so a failure is reported once and later
// calls quietly return null. A recipe corrected on disk is therefore not picked up until a new
// library is made, as AudioService::SetClipFolder brings about.
ClipRef ClipLibrary::Find(std::string_view path) {
  std::string key(path);
  if (auto cached = cache_.find(key); cached != cache_.end()) return cached->second;
  ++loadAttempts_;
  ClipRef clip;
  auto listed = index_.find(key);
  if (listed == index_.end()) {
    Report("audio: no clip \"" + key + "\" in " + audioDir_ + "/clips.json");
  } else {
    std::string error;
    std::string recipePath = audioDir_ + "/" + listed->second;
    if (cacheFolder_.empty()) {
      clip = SynthesizeRecipeFile(recipePath, error);
    } else {
      bool fromCache = false;
      clip = SynthesizeCached(recipePath, listed->second, cacheFolder_, fromCache, error);
      cacheHits_ += fromCache ? 1 : 0;
    }
    if (!clip) Report(error);
  }
  // The key is moved only here, after its last use in the lookup and the message.
  cache_.emplace(std::move(key), clip);  // a miss is remembered too
  return clip;
}

void ClipLibrary::LoadAll() {
  // Paths returns a sorted copy, so clips load and errors appear in the same order each run.
  for (const std::string& path : Paths()) Find(path);
}

std::vector<std::string> ClipLibrary::Paths() const {
  std::vector<std::string> paths;
  for (const auto& item : index_) paths.push_back(item.first);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// An empty result can only mean an unlisted path, since the constructor refuses empty recipe
// names. The clip field's Read relies on this to tell an unknown path from a recipe that failed.
std::string ClipLibrary::RecipeFor(std::string_view path) const {
  auto listed = index_.find(std::string(path));
  return listed == index_.end() ? std::string() : listed->second;
}

}  // namespace shackle
