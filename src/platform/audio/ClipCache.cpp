// The clip cache: one file per clip, a small header and the raw float samples, written to a scratch
// name and renamed into place so that a run stopped half-way never leaves a half file under the real
// name. A file that does not read back whole and sane is ignored and written again.
#include "platform/audio/ClipCache.h"


#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/CacheFile.h"
#include "platform/core/DataNode.h"
#include "platform/core/Log.h"

namespace shackle {

namespace {

// Raise when the synthesizer changes what a recipe sounds like: every cached clip is made again.
constexpr uint64_t kSynthesizerVersion = 1;
constexpr char kMagic[8] = {'S', 'R', 'C', 'L', 'I', 'P', '1', '\n'};

struct Header {
  char magic[8];
  int32_t sampleRate;
  int32_t channels;
  uint64_t samples;
  uint32_t nameLength;
};

ClipRef ReadCached(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return nullptr;
  if (h.sampleRate <= 0 || (h.channels != 1 && h.channels != 2) || h.nameLength > 4096) return nullptr;
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(file, ec);
  if (ec || size != sizeof h + h.nameLength + h.samples * sizeof(float)) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name.resize(h.nameLength);
  clip->sampleRate = h.sampleRate;
  clip->channels = h.channels;
  clip->samples.resize(size_t(h.samples));
  if (!in.read(clip->name.data(), std::streamsize(h.nameLength)) ||
      !in.read(reinterpret_cast<char*>(clip->samples.data()), std::streamsize(h.samples * sizeof(float))))
    return nullptr;
  for (float v : clip->samples)
    if (!std::isfinite(v)) return nullptr;
  return clip;
}

void WriteCached(const std::filesystem::path& file, const AudioClip& clip) {
  bool written = WriteFileWhole(file.string(), [&](std::ostream& out) {
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.sampleRate = clip.sampleRate;
    h.channels = clip.channels;
    h.samples = clip.samples.size();
    h.nameLength = uint32_t(clip.name.size());
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(clip.name.data(), std::streamsize(clip.name.size()));
    out.write(reinterpret_cast<const char*>(clip.samples.data()), std::streamsize(clip.samples.size() * sizeof(float)));
  });
  if (!written)
    LogWarning("audio: cannot keep the clip %s in %s; it is synthesized again next run", clip.name.c_str(),
               file.parent_path().c_str());
}

}  // namespace

std::string CachedClipName(const std::string& recipeFile, const std::string& recipeText) {
  return CacheFileName(std::filesystem::path(recipeFile).stem().string(),
                       {std::to_string(kSynthesizerVersion), recipeText}, ".clip");
}

ClipRef SynthesizeCached(const std::string& recipePath, const std::string& recipeFile, const std::string& folder,
                         bool& fromCache, std::string& error) {
  fromCache = false;
  std::string text;
  if (!ReadTextFile(recipePath, text, error)) {
    error = recipePath + ": cannot read the recipe file";
    return nullptr;
  }
  std::filesystem::path file = std::filesystem::path(folder) / CachedClipName(recipeFile, text);
  if (ClipRef cached = ReadCached(file)) {
    fromCache = true;
    return cached;
  }
  ClipRef clip = SynthesizeRecipeText(text, recipePath, error);
  if (clip) WriteCached(file, *clip);
  return clip;
}

}  // namespace shackle
