// The interface font: found through fontconfig (a family that covers Chinese), rasterised by FreeType
// on demand into a glyph atlas kept on the CPU. The atlas grows when it fills; UiService uploads the
// changed rows to the renderer's texture. Internal to src/platform/ui.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace shackle {

struct Glyph {
  int x = 0, y = 0, width = 0, height = 0;  // place in the atlas, pixels, rows top first
  int bearingX = 0, bearingY = 0;           // from the pen on the baseline to the bitmap's top-left
  float advance = 0;                        // pixels
  bool missing = false;                     // the font has no such character (drawn as its empty box)
};

struct FontMetrics {
  float ascender = 0, descender = 0, lineHeight = 0;  // pixels; descender is negative
};

class FontLibrary {
 public:
  // The family asked of fontconfig first; any font covering Chinese is taken when it is absent.
  static constexpr const char* kPreferredFamily = "WenQuanYi Micro Hei";

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Finds and opens the font once; later calls answer the first result. False (reason in `error`)
  // when no usable font exists: texts then draw nothing, and nothing crashes.
  bool Load(std::string& error);
  // Opens a given font file instead of asking fontconfig.
  bool LoadFile(const std::string& path, std::string& error);
  bool Loaded() const;
  const std::string& FontPath() const { return path_; }
  bool HasCharacter(char32_t c) const;

  // The glyph of c at a pixel size, rasterised into the atlas on first use; null when no font.
  const Glyph* GetGlyph(char32_t c, int pixelSize);
  FontMetrics Metrics(int pixelSize);

  // The atlas: RGBA8 (white, alpha = coverage), rows top first. Its height doubles when full, so a
  // glyph's place stays valid; Generation() changes when the texture must be made anew.
  int AtlasWidth() const { return atlasWidth_; }
  int AtlasHeight() const { return atlasHeight_; }
  const std::vector<uint8_t>& AtlasPixels() const { return atlas_; }
  int Generation() const { return generation_; }
  // Rows [dirtyTop, dirtyBottom) changed since the last ClearDirty.
  bool Dirty() const { return dirtyTop_ < dirtyBottom_; }
  int DirtyTop() const { return dirtyTop_; }
  int DirtyBottom() const { return dirtyBottom_; }
  void ClearDirty() { dirtyTop_ = atlasHeight_, dirtyBottom_ = 0; }
  int GlyphCount() const { return int(glyphs_.size()); }

 private:
  struct Face;
  bool Place(int width, int height, int& x, int& y);
  void Grow();

  std::unique_ptr<Face> face_;
  bool tried_ = false;
  std::string path_, loadError_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::unordered_map<int, FontMetrics> metrics_;
  int atlasWidth_ = 1024, atlasHeight_ = 256;
  std::vector<uint8_t> atlas_;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  int generation_ = 1;
  int dirtyTop_ = 0, dirtyBottom_ = 0;
  static constexpr int kMaxAtlasHeight = 4096;
};

// Decodes UTF-8; invalid bytes read as U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace shackle
