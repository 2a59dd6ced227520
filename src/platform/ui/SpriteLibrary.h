// The interface's pictures, made at load from recipes (assets/sprites/*.json) instead of shipped art,
// packed into atlas pages. A recipe file holds
//   {"sprites": [{"name": "coin", "size": [96, 96], "border": [l, b, r, t] (nine-slice, optional),
//                 "shapes": [SHAPE, ...]}]}
// and a SHAPE is one of
//   {"rect": [x, y, w, h], "radius": r}  {"circle": [cx, cy], "radius": r}  {"ellipse": [cx, cy], "radii": [rx, ry]}
//   {"ring": [cx, cy], "radius": r, "width": w}  {"star": [cx, cy], "radius": r, "inner": 0.45, "points": 5}
//   {"polygon": [[x, y], ...]}  {"arrow": [[x0, y0], [x1, y1]], "width": w, "head": hw, "headLength": hl}
//   {"line": [[x0, y0], [x1, y1]], "width": w}  {"text": "¥", "box": [x, y, w, h], "size": 40}
// with "color": C or "gradient": [C_from, C_to] and "direction": "vertical" | "horizontal" | "radial",
// "outline": [width, C] (inside the edge), "opacity": 0..1, "fill": false (outline only). Pixels are
// counted from the sprite's top-left, y down. Colours are "#rrggbb[aa]" or [r, g, b(, a)] in 0..1.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace shackle {

class FontLibrary;

struct SpriteFrame {
  int page = 0;
  int x = 0, y = 0, width = 0, height = 0;  // pixels in the page, rows top first
  int border[4] = {0, 0, 0, 0};             // left, bottom, right, top
};

class SpriteLibrary {
 public:
  static constexpr int kPageSize = 1024;

  // Reads every *.json in the folder (name order). False with every problem in `error`; the sprites
  // that were fine are kept.
  bool LoadFolder(const std::string& folder, FontLibrary* font, std::string& error);
  bool LoadRecipes(const std::string& json, const std::string& fileName, FontLibrary* font, std::string& error);
  // One square recipe of a recipe file's text drawn at size x size pixels, its shapes scaled to fit (an
  // application icon in every size from one recipe). RGBA8, rows top first.
  static bool DrawRecipe(const std::string& json, const std::string& name, int size, FontLibrary* font,
                         std::vector<uint8_t>& rgba, std::string& error);

  // A folder where each recipe file's drawn sprites are kept between runs, under a name made from the
  // file's text and the font, so that a later run reads the pixels back instead of drawing them again.
  // Empty, the default: every sprite is drawn. Made when first written to.
  void SetCacheFolder(std::string folder) { cacheFolder_ = std::move(folder); }
  // How many recipe files were read back from the cache folder, for tests and diagnostics.
  int CacheHits() const { return cacheHits_; }

  const SpriteFrame* Find(const std::string& name) const;
  bool Has(const std::string& name) const { return Find(name) != nullptr; }
  std::vector<std::string> Names() const;
  size_t Count() const { return frames_.size(); }

  int PageCount() const { return int(pages_.size()); }
  const std::vector<uint8_t>& PagePixels(int page) const { return pages_[size_t(page)]; }
  // Changes whenever the pages are packed anew (textures must be made again).
  int Generation() const { return generation_; }
  // RGBA of one sprite pixel (x, y from its top-left); zero outside.
  uint32_t PixelOf(const std::string& name, int x, int y) const;

 private:
  struct Picture {
    std::string name;
    int width = 0, height = 0;
    int border[4] = {0, 0, 0, 0};
    std::vector<uint8_t> rgba;
  };
  // LoadRecipes without packing: a folder's files are all read before the pages are packed once.
  bool ReadRecipes(const std::string& json, const std::string& fileName, FontLibrary* font, std::string& error);
  void Pack();
  void Keep(Picture p);
  bool ReadCache(const std::string& file);
  void WriteCache(const std::string& file, const std::vector<std::string>& names) const;

  std::vector<Picture> pictures_;
  std::unordered_map<std::string, size_t> byName_;
  std::unordered_map<std::string, SpriteFrame> frames_;
  std::vector<std::vector<uint8_t>> pages_;
  int generation_ = 0;
  std::string cacheFolder_;
  int cacheHits_ = 0;
};

}  // namespace shackle
