// Reading sprite recipes and packing the drawn sprites into pages.
#include "platform/ui/SpriteLibrary.h"


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/CacheFile.h"
#include "platform/core/DataNode.h"
#include "platform/core/Math.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/SpriteRaster.h"

namespace shackle {

namespace {

// Raise when drawing changes what a recipe looks like: every kept sprite is drawn again.
constexpr uint64_t kRasterVersion = 1;
// ReadCache refuses a file that does not start with these eight bytes, so a changed record layout
// needs a changed value here.
constexpr char kSpriteCacheMagic[8] = {'S', 'R', 'S', 'P', 'R', 'T', '1', '\n'};

// The cache file of a recipe file: named for the recipe file, the hash of its text, the font it draws
// its texts with (path and size) and the drawing's version.
std::string SpriteCacheFile(const std::string& folder, const std::string& fileName, const std::string& text,
                            FontLibrary* font) {
  std::string fontIdentity = "no font";
  if (font && !font->FontPath().empty()) {
    std::error_code ec;
    auto size = std::filesystem::file_size(font->FontPath(), ec);
    fontIdentity = font->FontPath() + ":" + std::to_string(ec ? 0 : size);
  }
  return (std::filesystem::path(folder) / CacheFileName(std::filesystem::path(fileName).stem().string(),
                                                       {std::to_string(kRasterVersion), fontIdentity, text},
                                                       ".sprites"))
      .string();
}

// How a value reads in a message: short kinds by name, texts in quotes.
std::string Shown(const DataNode& j) {
  if (j.IsString()) return "\"" + j.text + "\"";
  return DataNode::KindName(j.kind);
}

// Writes out only on success, so a failed read leaves the caller's colour as it was.
bool ReadColor(const DataNode& j, Color& out, std::string& error) {
  if (j.IsString()) {
    const std::string& s = j.text;
    // The digits are checked first because stoul throws on text with no number and would accept a
    // sign.
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      unsigned long v = std::stoul(s.substr(1), nullptr, 16);
      // Six digits get an opaque alpha appended: #ff8000 becomes 0xff8000ff, read as 1, 0.502, 0,
      // 1.
      if (s.size() == 7) v = (v << 8) | 0xFF;
      out = {float((v >> 24) & 0xFF) / 255.0f, float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
             float(v & 0xFF) / 255.0f};
      return true;
    }
  } else if (j.IsArray() && (j.items.size() == 3 || j.items.size() == 4) &&
             std::all_of(j.items.begin(), j.items.end(), [](const DataNode& c) { return c.IsNumber(); })) {
    // Array parts are taken as they stand, 1 being full strength as in the hex form; a missing
    // alpha is 1.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.items.size(); ++i) c[i] = float(j.items[i].number);
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  error = "a colour is \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)], not " + Shown(j);
  return false;
}

bool ReadPoint(const DataNode* j, Vector2& out) {
  // Null is accepted and fails, so callers can pass the result of Member directly.
  if (!j || !j->IsArray() || j->items.size() != 2 || !j->items[0].IsNumber() || !j->items[1].IsNumber()) return false;
  out = {float(j->items[0].number), float(j->items[1].number)};
  return true;
}

// [x, y, width, height] of numbers.
bool ReadBox(const DataNode* b, SpriteShape& s) {
  if (!b || !b->IsArray() || b->items.size() != 4 ||
      !std::all_of(b->items.begin(), b->items.end(), [](const DataNode& c) { return c.IsNumber(); }))
    return false;
  s.x = float(b->items[0].number), s.y = float(b->items[1].number);
  s.width = float(b->items[2].number), s.height = float(b->items[3].number);
  return true;
}

// The first kind key found in the chain below decides the type, so a shape with both "rect" and
// "circle" is a rectangle. The options after the chain are read for every type. Each false return
// has set error first, through the comma expression or the helper that failed.
bool ReadShape(const DataNode& j, SpriteShape& s, std::string& error) {
  if (!j.IsObject()) return error = "a shape is an object", false;
  // An absent key succeeds and leaves v alone, which is how the defaults in SpriteShape survive.
  auto number = [&](const char* key, float& v) {
    if (const DataNode* n = j.Member(key)) {
      if (!n->IsNumber()) return error = std::string("\"") + key + "\" is a number", false;
      v = float(n->number);
    }
    return true;
  };
  auto points = [&](const DataNode* list, std::vector<Vector2>& out) {
    if (!list || !list->IsArray()) return false;
    for (const DataNode& p : list->items) {
      Vector2 v;
      if (!ReadPoint(&p, v)) return false;
      out.push_back(v);
    }
    return true;
  };
  using T = SpriteShape::Type;
  if (const DataNode* r = j.Member("rect")) {
    s.type = T::Rect;
    if (!ReadBox(r, s)) return error = "\"rect\" is [x, y, width, height]", false;
  } else if (const DataNode* c = j.Member("circle")) {
    s.type = T::Circle;
    if (!ReadPoint(c, s.center)) return error = "\"circle\" is its centre [x, y]", false;
  } else if (const DataNode* e = j.Member("ellipse")) {
    s.type = T::Ellipse;
    if (!ReadPoint(e, s.center) || !ReadPoint(j.Member("radii"), s.radii))
      return error = "\"ellipse\" is its centre [x, y] with \"radii\": [rx, ry]", false;
  } else if (const DataNode* ring = j.Member("ring")) {
    s.type = T::Ring;
    if (!ReadPoint(ring, s.center)) return error = "\"ring\" is its centre [x, y]", false;
  } else if (const DataNode* star = j.Member("star")) {
    s.type = T::Star;
    if (!ReadPoint(star, s.center)) return error = "\"star\" is its centre [x, y]", false;
  } else if (const DataNode* polygon = j.Member("polygon")) {
    s.type = T::Polygon;
    if (!points(polygon, s.vertices) || s.vertices.size() < 3) return error = "\"polygon\" is 3 or more [x, y]", false;
  } else if (j.Member("arrow") || j.Member("line")) {
    s.type = j.Member("arrow") ? T::Arrow : T::Line;
    if (!points(j.Member("arrow") ? j.Member("arrow") : j.Member("line"), s.vertices) || s.vertices.size() != 2)
      return error = "an arrow or a line is [[x0, y0], [x1, y1]]", false;
  } else if (const DataNode* text = j.Member("text")) {
    s.type = T::Text;
    if (!text->IsString()) return error = "\"text\" is a string", false;
    s.text = text->text;
    if (!ReadBox(j.Member("box"), s)) return error = "a text shape needs \"box\": [x, y, w, h]", false;
    if (!number("size", s.textSize)) return false;
  } else {
    return error = "a shape is one of rect, circle, ellipse, ring, star, polygon, arrow, line, text", false;
  }
  // The helper writes floats, so the count goes through one; 5.9 ends as 5, and without the key
  // the default comes back unchanged.
  float pointsCount = float(s.points);
  if (!number("radius", s.radius) || !number("inner", s.inner) || !number("rotation", s.rotation) ||
      !number("width", s.lineWidth) || !number("head", s.headWidth) || !number("headLength", s.headLength) ||
      !number("opacity", s.opacity) || !number("points", pointsCount))
    return false;
  s.points = int(pointsCount);
  // With the key present, only a true value keeps the fill; without it the default stands.
  if (const DataNode* fill = j.Member("fill")) s.hasFill = fill->IsBool() && fill->boolean;
  if (const DataNode* color = j.Member("color"); color && !ReadColor(*color, s.fill.from, error)) return false;
  // Both ends equal make a plain colour; a gradient below replaces both, so it overrides "color".
  s.fill.to = s.fill.from;
  if (const DataNode* g = j.Member("gradient")) {
    if (!g->IsArray() || g->items.size() != 2) return error = "\"gradient\" is [from, to]", false;
    if (!ReadColor(g->items[0], s.fill.from, error) || !ReadColor(g->items[1], s.fill.to, error)) return false;
    const DataNode* direction = j.Member("direction");
    // Any word other than horizontal or radial also ends as vertical.
    std::string dir = direction && direction->IsString() ? direction->text : "vertical";
    s.fill.kind = dir == "horizontal" ? SpritePaint::Kind::Horizontal
                  : dir == "radial"   ? SpritePaint::Kind::Radial
                                      : SpritePaint::Kind::Vertical;
  }
  if (const DataNode* o = j.Member("outline")) {
    if (!o->IsArray() || o->items.size() != 2 || !o->items[0].IsNumber())
      return error = "\"outline\" is [width, colour]", false;
    s.outlineWidth = float(o->items[0].number);
    if (!ReadColor(o->items[1], s.outlineColor, error)) return false;
  }
  return true;
}

// A whole number of pixels within low..high.
bool IsPixels(const DataNode& n, int low, int high) {
  return n.IsNumber() && n.isInteger && n.integer >= low && n.integer <= high;
}

}  // namespace

namespace {
// The shapes of one recipe. On a fault `at` is the node at fault (the list or the shape).
bool ReadShapes(const DataNode& recipe, std::vector<SpriteShape>& shapes, std::string& error, const DataNode*& at) {
  const DataNode* list = recipe.Member("shapes");
  // No list is no fault: the sprite is drawn from zero shapes.
  if (!list) return true;
  if (!list->IsArray()) {
    at = list;
    error = "\"shapes\" is a list of shapes";
    return false;
  }
  for (const DataNode& sj : list->items) {
    SpriteShape s;
    if (!ReadShape(sj, s, error)) {
      at = &sj;
      return false;
    }
    shapes.push_back(std::move(s));
  }
  return true;
}
}  // namespace

// Draws one named sprite at a square size of the caller's choice, leaving the packed pages and the
// cache untouched. The first entry with the name is used, and a faulty sprite of another name does
// not stop it.
bool SpriteLibrary::DrawRecipe(const std::string& text, const std::string& name, int size, FontLibrary* font,
                               std::vector<uint8_t>& rgba, std::string& error) {
  DataNode doc;
  if (!ParseData(text, "sprite recipes", doc, error)) return false;
  const DataNode* sprites = doc.IsObject() ? doc.Member("sprites") : nullptr;
  if (!sprites || !sprites->IsArray()) {
    error = "not a sprite recipe file ({\"sprites\": [...]})";
    return false;
  }
  for (const DataNode& r : sprites->items) {
    const DataNode* named = r.IsObject() ? r.Member("name") : nullptr;
    if (!named || !named->IsString() || named->text != name) continue;
    const DataNode* recipeSize = r.Member("size");
    // One scale factor serves both directions, so the recipe must be square.
    if (!recipeSize || !recipeSize->IsArray() || recipeSize->items.size() != 2 || !IsPixels(recipeSize->items[0], 1, 4096) ||
        recipeSize->items[0].integer != recipeSize->items[1].integer || size <= 0) {
      error = "sprite \"" + name + "\" is not square, or a size is not positive";
      return false;
    }
    std::vector<SpriteShape> shapes;
    const DataNode* at = &r;
    if (!ReadShapes(r, shapes, error, at)) return false;
    // The shapes are scaled, not the pixels: a 64 pixel recipe at size 128 is scaled by 2 and then
    // drawn at 128.
    ScaleShapes(shapes, float(size) / float(recipeSize->items[0].integer));
    RasterizeSprite(shapes, size, size, font, rgba);
    return true;
  }
  error = "no sprite \"" + name + "\" in the recipes";
  return false;
}

// Packs even after a fault, because the good sprites of a faulty file have been kept and need
// frames.
bool SpriteLibrary::LoadRecipes(const std::string& text, const std::string& fileName, FontLibrary* font,
                                std::string& error) {
  bool ok = ReadRecipes(text, fileName, font, error);
  Pack();
  return ok;
}

// Keeps the sprites of one file without packing them; the caller runs Pack afterwards. Faults are
// gathered and the loop goes on with the next sprite, so one run reports them for the whole file.
// True means no fault at all.
bool SpriteLibrary::ReadRecipes(const std::string& text, const std::string& fileName, FontLibrary* font,
                                std::string& error) {
  std::string cacheFile = cacheFolder_.empty() ? std::string() : SpriteCacheFile(cacheFolder_, fileName, text, font);
  // A hit restores the finished pixels and skips parsing. A cache that cannot be read falls
  // through to drawing, which can write it anew.
  if (!cacheFile.empty() && ReadCache(cacheFile)) {
    ++cacheHits_;
    return true;
  }
  std::vector<std::string> drawn;  // in the file's order, for the cache
  DataNode doc;
  std::string problems;
  auto fail = [&](const DataNode& at, const std::string& what) { problems += DataError(fileName, at.line, what) + "\n"; };
  const DataNode* sprites = nullptr;
  std::string syntax;
  if (!ParseData(text, fileName, doc, syntax)) {
    problems += syntax + "\n";
  } else if (!(sprites = doc.IsObject() ? doc.Member("sprites") : nullptr) || !sprites->IsArray()) {
    fail(doc, "not a sprite recipe file ({\"sprites\": [...]})");
  } else {
    for (const DataNode& r : sprites->items) {
      const DataNode* nameNode = r.IsObject() ? r.Member("name") : nullptr;
      std::string name = nameNode && nameNode->IsString() ? nameNode->text : "";
      if (name.empty()) {
        fail(r, "a sprite without a \"name\"");
        continue;
      }
      const DataNode* size = r.Member("size");
      // ReadCache holds to the same 1 to 512 range, so the two limits must change together.
      if (!size || !size->IsArray() || size->items.size() != 2 || !IsPixels(size->items[0], 1, 512) ||
          !IsPixels(size->items[1], 1, 512)) {
        fail(size ? *size : r, "sprite \"" + name + "\": \"size\" is [width, height], 1 to 512 pixels");
        continue;
      }
      Picture p;
      p.name = name;
      p.width = int(size->items[0].integer), p.height = int(size->items[1].integer);
      if (const DataNode* b = r.Member("border")) {
        if (!b->IsArray() || b->items.size() != 4 ||
            !std::all_of(b->items.begin(), b->items.end(), [](const DataNode& e) { return IsPixels(e, 0, 512); })) {
          fail(*b, "sprite \"" + name + "\": \"border\" is [left, bottom, right, top]");
          continue;
        }
        // Order is left, bottom, right, top, here and in the cache file.
        for (int i = 0; i < 4; ++i) p.border[i] = int(b->items[size_t(i)].integer);
      }
      std::vector<SpriteShape> shapes;
      std::string shapeError;
      const DataNode* at = &r;
      if (!ReadShapes(r, shapes, shapeError, at)) {
        fail(*at, "sprite \"" + name + "\": " + shapeError);
        continue;
      }
      RasterizeSprite(shapes, p.width, p.height, font, p.rgba);
      Keep(std::move(p));
      drawn.push_back(name);
    }
  }
  // Only a file read without a fault is kept: a faulty one must say so again next run.
  if (!cacheFile.empty() && problems.empty()) WriteCache(cacheFile, drawn);
  // Appended, so LoadFolder gathers the messages of several files.
  error += problems;
  return problems.empty();
}

bool SpriteLibrary::LoadFolder(const std::string& folder, FontLibrary* font, std::string& error) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // ec reports a folder that cannot be opened; the loop then runs zero times instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) {
    error += "cannot read the sprite folder " + folder + ": " + ec.message() + "\n";
    // Returns before Pack, so earlier pages and frames stay as they are.
    return false;
  }
  // Directory order is not specified, and a later file replaces sprites of the same name, so
  // sorting makes the winner the same on each run.
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const auto& f : files) {
    std::ifstream in(f);
    std::stringstream text;
    text << in.rdbuf();
    // ReadRecipes stands left of && so it runs even after an earlier file failed.
    ok = ReadRecipes(text.str(), f.string(), font, error) && ok;
  }
  // Once for the whole folder, as each Pack rebuilds all pages.
  Pack();
  return ok;
}

// A later sprite of the same name takes the earlier one's place.
void SpriteLibrary::Keep(Picture p) {
  // Replacing keeps the index, so byName_ stays right. For a new name the index is noted before
  // push_back, when size() is the slot about to be filled.
  auto it = byName_.find(p.name);
  if (it != byName_.end()) pictures_[it->second] = std::move(p);
  else byName_[p.name] = pictures_.size(), pictures_.push_back(std::move(p));
}

// Reads the whole file into a local list and keeps it only at the end, so a short or damaged file
// changes nothing and the caller draws the sprites instead. The records follow WriteCache field by
// field, numbers in the machine's own byte order.
bool SpriteLibrary::ReadCache(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[sizeof kSpriteCacheMagic];
  uint32_t count = 0;
  // Bounding count keeps a damaged header from asking for a huge allocation.
  if (!in.read(magic, sizeof magic) || std::memcmp(magic, kSpriteCacheMagic, sizeof magic) != 0 ||
      !in.read(reinterpret_cast<char*>(&count), sizeof count) || count > 4096)
    return false;
  std::vector<Picture> read(count);
  for (Picture& p : read) {
    uint32_t nameLength = 0;
    int32_t numbers[6];
    if (!in.read(reinterpret_cast<char*>(&nameLength), sizeof nameLength) || nameLength == 0 || nameLength > 4096)
      return false;
    p.name.resize(nameLength);
    if (!in.read(p.name.data(), nameLength) || !in.read(reinterpret_cast<char*>(numbers), sizeof numbers)) return false;
    p.width = numbers[0], p.height = numbers[1];
    // Checked before the resize, which is then at most 512 * 512 * 4 = 1048576 bytes.
    if (p.width < 1 || p.width > 512 || p.height < 1 || p.height > 512) return false;
    for (int i = 0; i < 4; ++i) p.border[i] = numbers[2 + i];
    // The pixel length is not stored but follows from the size: 64 by 32 gives 8192 bytes.
    p.rgba.resize(size_t(p.width) * size_t(p.height) * 4);
    if (!in.read(reinterpret_cast<char*>(p.rgba.data()), std::streamsize(p.rgba.size()))) return false;
  }
  if (in.peek() != std::char_traits<char>::eof()) return false;  // longer than it says: not ours
  for (Picture& p : read) Keep(std::move(p));
  return true;
}

// Writes pictures as they now stand in pictures_. A name drawn twice in one file is listed twice
// and both records hold the later picture, so reading back gives the same result.
void SpriteLibrary::WriteCache(const std::string& file, const std::vector<std::string>& names) const {
  // A failed write is only lost time: the next run draws them again.
  WriteFileWhole(file, [&](std::ostream& out) {
    out.write(kSpriteCacheMagic, sizeof kSpriteCacheMagic);
    uint32_t count = uint32_t(names.size());
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    for (const std::string& name : names) {
      // at throws for an unknown name; ReadRecipes passes only names it has just kept.
      const Picture& p = pictures_[byName_.at(name)];
      uint32_t nameLength = uint32_t(p.name.size());
      int32_t numbers[6] = {p.width, p.height, p.border[0], p.border[1], p.border[2], p.border[3]};
      out.write(reinterpret_cast<const char*>(&nameLength), sizeof nameLength);
      out.write(p.name.data(), nameLength);
      out.write(reinterpret_cast<const char*>(numbers), sizeof numbers);
      out.write(reinterpret_cast<const char*>(p.rgba.data()), std::streamsize(p.rgba.size()));
    }
  });
}

// Rebuilds every page and frame from pictures_, which ends the life of pointers from Find.
void SpriteLibrary::Pack() {
  // Shelves of sprites sorted by height, two transparent pixels apart so filtering never bleeds.
  std::vector<size_t> order(pictures_.size());
  // Sorts indices, not pictures, because byName_ holds positions in pictures_.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Tallest first wastes little room on a shelf; the name breaks ties, so the layout does not
  // depend on load order.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return pictures_[a].height != pictures_[b].height ? pictures_[a].height > pictures_[b].height
                                                      : pictures_[a].name < pictures_[b].name;
  });
  pages_.clear();
  frames_.clear();
  constexpr int kPad = 2;
  // Page -1 makes the first sprite open a page, which also sets x and y.
  int page = -1, x = 0, y = 0, shelf = 0;
  for (size_t i : order) {
    const Picture& p = pictures_[i];
    // A new shelf starts below the tallest sprite of the last: y 2 with shelf 64 moves to 68.
    if (page < 0 || x + p.width + kPad > kPageSize) x = kPad, y += shelf + kPad, shelf = 0;
    // Tested after the shelf step, because that step may have pushed y past the bottom.
    if (page < 0 || y + p.height + kPad > kPageSize) {
      // Zero filled, so the gaps between sprites are transparent.
      pages_.emplace_back(size_t(kPageSize) * kPageSize * 4, 0);
      ++page, x = kPad, y = kPad, shelf = 0;
    }
    std::vector<uint8_t>& dst = pages_.back();
    for (int row = 0; row < p.height; ++row)
      std::copy_n(&p.rgba[size_t(row) * p.width * 4], size_t(p.width) * 4, &dst[(size_t(y + row) * kPageSize + x) * 4]);
    SpriteFrame f;
    f.page = page, f.x = x, f.y = y, f.width = p.width, f.height = p.height;
    std::copy_n(p.border, 4, f.border);
    frames_[p.name] = f;
    x += p.width + kPad;
    shelf = std::max(shelf, p.height);
  }
  // Changes with each Pack, so a stored value shows whether the pages were rebuilt since.
  ++generation_;
}

// Null for an unknown name; otherwise the pointer holds until the next Pack clears frames_.
const SpriteFrame* SpriteLibrary::Find(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteLibrary::Names() const {
  std::vector<std::string> names;
  for (const Picture& p : pictures_) names.push_back(p.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Packed as 0xRRGGBBAA, so opaque red is 0xFF0000FF. An unknown name or a place outside the sprite
// gives 0, the same as a fully transparent black pixel.
uint32_t SpriteLibrary::PixelOf(const std::string& name, int x, int y) const {
  const SpriteFrame* f = Find(name);
  if (!f || x < 0 || y < 0 || x >= f->width || y >= f->height) return 0;
  const uint8_t* p = &pages_[size_t(f->page)][(size_t(f->y + y) * kPageSize + f->x + x) * 4];
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace shackle
