// FreeType and fontconfig behind FontLibrary: finding a Chinese-capable font, rasterising glyphs and
// packing them into shelves of the atlas.
#include "platform/ui/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace shackle {

// Turns characters into white RGBA bitmaps inside one growing atlas. Load asks fontconfig for a
// file and hands it to LoadFile, which swaps in a new face and drops the cached glyphs and
// metrics. GetGlyph rasterises a character on first use, takes room from Place and widens the
// dirty rows; Place calls Grow when the shelves reach the bottom. GetGlyph and Metrics share one
// face, so each sets the pixel size before reading from it.
struct FontLibrary::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int currentSize = 0;
  // The face goes before the library that owns it; the null checks cover a LoadFile that failed
  // half-way.
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  void Size(int pixels) {
    if (currentSize != pixels) FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)), currentSize = pixels;
  }
};

namespace {

// Asks fontconfig for the preferred family, then for any font whose character set holds the
// characters of "关卡" (level), so a machine with another CJK font still draws the interface.
std::string FindFontFile() {
  if (!FcInit()) return {};
  std::string found;
  // FcFontMatch returns the nearest font even when nothing fits, so family and characters are
  // checked on the result. The pattern is destroyed here, not by the caller.
  auto tryPattern = [&](FcPattern* pattern, bool needFamily) {
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
      FcChar8* file = nullptr;
      FcChar8* family = nullptr;
      FcCharSet* charset = nullptr;
      bool covers = FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
                    FcCharSetHasChar(charset, 0x5173) && FcCharSetHasChar(charset, 0x5361);
      bool familyOk = !needFamily || (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                                      std::string(reinterpret_cast<char*>(family)) == FontLibrary::kPreferredFamily);
      // The string belongs to match, so it is copied before match is destroyed.
      if (covers && familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        found = reinterpret_cast<char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  };
  FcPattern* byFamily = FcPatternCreate();
  FcPatternAddString(byFamily, FC_FAMILY, reinterpret_cast<const FcChar8*>(FontLibrary::kPreferredFamily));
  tryPattern(byFamily, true);
  if (found.empty()) {
    FcPattern* byLang = FcPatternCreate();
    FcPatternAddString(byLang, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    tryPattern(byLang, false);
  }
  return found;
}

}  // namespace

FontLibrary::FontLibrary() : atlas_(size_t(atlasWidth_) * atlasHeight_ * 4, 0) {
  for (size_t i = 0; i < atlas_.size(); i += 4) atlas_[i] = atlas_[i + 1] = atlas_[i + 2] = 255;
  // The empty range is top 256 and bottom 0, which lets min and max take in the first changed
  // rows.
  ClearDirty();
}
FontLibrary::~FontLibrary() = default;

bool FontLibrary::Loaded() const { return face_ != nullptr; }

bool FontLibrary::Load(std::string& error) {
  // An earlier LoadFile also sets tried_, so its result stands and no search is made.
  if (!tried_) {
    std::string path = FindFontFile();
    if (path.empty()) {
      tried_ = true;
      loadError_ = std::string("no font covering Chinese was found through fontconfig (install fonts-wqy-microhei for \"") +
                   kPreferredFamily + "\")";
    } else {
      LoadFile(path, error);
    }
  }
  if (!face_) error = loadError_;
  return face_ != nullptr;
}

bool FontLibrary::LoadFile(const std::string& path, std::string& error) {
  tried_ = true;
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) {
    loadError_ = "FreeType could not start";
  } else if (FT_New_Face(face->library, path.c_str(), 0, &face->face) != 0) {
    loadError_ = "cannot open the font " + path;
  } else {
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    face_ = std::move(face);
    path_ = path;
    // Keys hold only size and character, so glyphs of the former font would be returned for the
    // new one. Pointers handed out by GetGlyph end here.
    glyphs_.clear();
    metrics_.clear();
    return true;
  }
  error = loadError_;
  return false;
}

bool FontLibrary::HasCharacter(char32_t c) const {
  return face_ && FT_Get_Char_Index(face_->face, FT_ULong(c)) != 0;
}

FontMetrics FontLibrary::Metrics(int pixelSize) {
  if (!face_) return {};
  auto it = metrics_.find(pixelSize);
  if (it != metrics_.end()) return it->second;
  face_->Size(pixelSize);
  const FT_Size_Metrics& m = face_->face->size->metrics;
  // FreeType gives these in 1/64 pixel, so an ascender of 1216 reads as 19 pixels.
  FontMetrics fm{float(m.ascender) / 64.0f, float(m.descender) / 64.0f, float(m.height) / 64.0f};
  metrics_[pixelSize] = fm;
  return fm;
}

void FontLibrary::Grow() {
  // Doubling the height keeps every placed glyph where it is; only the texture is made anew.
  int newHeight = atlasHeight_ * 2;
  atlas_.resize(size_t(atlasWidth_) * newHeight * 4, 0);
  for (size_t i = size_t(atlasWidth_) * atlasHeight_ * 4; i < atlas_.size(); i += 4)
    atlas_[i] = atlas_[i + 1] = atlas_[i + 2] = 255;
  atlasHeight_ = newHeight;
  ++generation_;
  dirtyTop_ = 0, dirtyBottom_ = atlasHeight_;
}

bool FontLibrary::Place(int width, int height, int& x, int& y) {
  // One free pixel stays on each side, so 1022 is the widest glyph in a 1024 atlas.
  if (width + 2 > atlasWidth_) return false;
  if (shelfX_ + width + 1 > atlasWidth_) {
    shelfY_ += shelfHeight_ + 1;
    shelfX_ = 1;
    shelfHeight_ = 0;
  }
  // A loop, since one doubling may not do: height 512 at y 1 needs 514 rows, so 256 goes to 512
  // and then 1024.
  while (shelfY_ + height + 1 > atlasHeight_) {
    if (atlasHeight_ >= kMaxAtlasHeight) return false;
    Grow();
  }
  x = shelfX_, y = shelfY_;
  shelfX_ += width + 1;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

const Glyph* FontLibrary::GetGlyph(char32_t c, int pixelSize) {
  if (!face_) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 512);
  // Size in the high half: 'A' at 24 pixels is 0x1800000041.
  uint64_t key = (uint64_t(pixelSize) << 32) | uint64_t(c);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return &it->second;

  Glyph g;
  face_->Size(pixelSize);
  FT_UInt index = FT_Get_Char_Index(face_->face, FT_ULong(c));
  g.missing = index == 0;
  if (FT_Load_Glyph(face_->face, index, FT_LOAD_DEFAULT) == 0 &&
      FT_Render_Glyph(face_->face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    FT_GlyphSlot slot = face_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    g.advance = float(slot->advance.x) / 64.0f;
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    int w = int(bitmap.width), h = int(bitmap.rows);
    // A space has no bitmap and keeps only its advance; a glyph that Place refuses is likewise
    // cached with zero width.
    if (w > 0 && h > 0 && Place(w, h, g.x, g.y)) {
      g.width = w, g.height = h;
      for (int row = 0; row < h; ++row) {
        // Rows are pitch bytes apart, which may exceed the width.
        const uint8_t* src = bitmap.buffer + row * bitmap.pitch;
        uint8_t* dst = &atlas_[(size_t(g.y + row) * atlasWidth_ + g.x) * 4];
        for (int col = 0; col < w; ++col) dst[col * 4 + 3] = src[col];
      }
      dirtyTop_ = std::min(dirtyTop_, g.y);
      dirtyBottom_ = std::max(dirtyBottom_, g.y + h);
    }
  } else {
    g.missing = true;
    g.advance = pixelSize * 0.5f;
  }
  // Map nodes do not move on a rehash, so the pointer holds until LoadFile clears the map.
  return &glyphs_.emplace(key, g).first->second;
}

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = uint8_t(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= text.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one to three extra
    // bytes. E5 85 B3 gives 5, then 0x145, then 0x5173.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      uint8_t next = uint8_t(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Only one byte is skipped, so a good character right after a broken lead byte is still
      // read.
      ++i;
      continue;
    }
    out.push_back(c);
    i += size_t(extra) + 1;
  }
  return out;
}

}  // namespace shackle
