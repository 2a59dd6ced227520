// Reading sprite recipes and packing the drawn sprites into pages.
#include "platform/ui/SpriteLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Math.h"
#include "platform/ui/SpriteRaster.h"

namespace shackle {

namespace {

using Json = nlohmann::json;

bool ReadColor(const Json& j, Color& out, std::string& error) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      try {
        unsigned long v = std::stoul(s.substr(1), nullptr, 16);
        if (s.size() == 7) v = (v << 8) | 0xFF;
        out = {float((v >> 24) & 0xFF) / 255.0f, float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
               float(v & 0xFF) / 255.0f};
        return true;
      } catch (...) {
      }
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) break;
      c[i] = j[i].get<float>();
      if (i + 1 == j.size()) {
        out = {c[0], c[1], c[2], c[3]};
        return true;
      }
    }
  }
  error = "a colour is \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)], not " + j.dump();
  return false;
}

bool ReadPoint(const Json& j, Vector2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

bool ReadShape(const Json& j, SpriteShape& s, std::string& error) {
  if (!j.is_object()) return error = "a shape is an object", false;
  auto number = [&](const char* key, float& v) {
    if (j.contains(key)) {
      if (!j[key].is_number()) return error = std::string("\"") + key + "\" is a number", false;
      v = j[key].get<float>();
    }
    return true;
  };
  auto points = [&](const Json& list, std::vector<Vector2>& out) {
    if (!list.is_array()) return false;
    for (const Json& p : list) {
      Vector2 v;
      if (!ReadPoint(p, v)) return false;
      out.push_back(v);
    }
    return true;
  };
  using T = SpriteShape::Type;
  if (j.contains("rect")) {
    s.type = T::Rect;
    const Json& r = j["rect"];
    if (!r.is_array() || r.size() != 4) return error = "\"rect\" is [x, y, width, height]", false;
    s.x = r[0].get<float>(), s.y = r[1].get<float>(), s.width = r[2].get<float>(), s.height = r[3].get<float>();
  } else if (j.contains("circle")) {
    s.type = T::Circle;
    if (!ReadPoint(j["circle"], s.center)) return error = "\"circle\" is its centre [x, y]", false;
  } else if (j.contains("ellipse")) {
    s.type = T::Ellipse;
    if (!ReadPoint(j["ellipse"], s.center) || !j.contains("radii") || !ReadPoint(j["radii"], s.radii))
      return error = "\"ellipse\" is its centre [x, y] with \"radii\": [rx, ry]", false;
  } else if (j.contains("ring")) {
    s.type = T::Ring;
    if (!ReadPoint(j["ring"], s.center)) return error = "\"ring\" is its centre [x, y]", false;
  } else if (j.contains("star")) {
    s.type = T::Star;
    if (!ReadPoint(j["star"], s.center)) return error = "\"star\" is its centre [x, y]", false;
  } else if (j.contains("polygon")) {
    s.type = T::Polygon;
    if (!points(j["polygon"], s.vertices) || s.vertices.size() < 3) return error = "\"polygon\" is 3 or more [x, y]", false;
  } else if (j.contains("arrow") || j.contains("line")) {
    s.type = j.contains("arrow") ? T::Arrow : T::Line;
    if (!points(j.contains("arrow") ? j["arrow"] : j["line"], s.vertices) || s.vertices.size() != 2)
      return error = "an arrow or a line is [[x0, y0], [x1, y1]]", false;
  } else if (j.contains("text")) {
    s.type = T::Text;
    if (!j["text"].is_string()) return error = "\"text\" is a string", false;
    s.text = j["text"].get<std::string>();
    const Json& b = j.contains("box") ? j["box"] : Json();
    if (!b.is_array() || b.size() != 4) return error = "a text shape needs \"box\": [x, y, w, h]", false;
    s.x = b[0].get<float>(), s.y = b[1].get<float>(), s.width = b[2].get<float>(), s.height = b[3].get<float>();
    if (!number("size", s.textSize)) return false;
  } else {
    return error = "a shape is one of rect, circle, ellipse, ring, star, polygon, arrow, line, text: " + j.dump(), false;
  }
  float pointsCount = float(s.points);
  if (!number("radius", s.radius) || !number("inner", s.inner) || !number("rotation", s.rotation) ||
      !number("width", s.lineWidth) || !number("head", s.headWidth) || !number("headLength", s.headLength) ||
      !number("opacity", s.opacity) || !number("points", pointsCount))
    return false;
  s.points = int(pointsCount);
  if (j.contains("fill")) s.hasFill = j["fill"].is_boolean() && j["fill"].get<bool>();
  if (j.contains("color") && !ReadColor(j["color"], s.fill.from, error)) return false;
  s.fill.to = s.fill.from;
  if (j.contains("gradient")) {
    const Json& g = j["gradient"];
    if (!g.is_array() || g.size() != 2) return error = "\"gradient\" is [from, to]", false;
    if (!ReadColor(g[0], s.fill.from, error) || !ReadColor(g[1], s.fill.to, error)) return false;
    std::string dir = j.value("direction", "vertical");
    s.fill.kind = dir == "horizontal" ? SpritePaint::Kind::Horizontal
                  : dir == "radial"   ? SpritePaint::Kind::Radial
                                      : SpritePaint::Kind::Vertical;
  }
  if (j.contains("outline")) {
    const Json& o = j["outline"];
    if (!o.is_array() || o.size() != 2 || !o[0].is_number()) return error = "\"outline\" is [width, colour]", false;
    s.outlineWidth = o[0].get<float>();
    if (!ReadColor(o[1], s.outlineColor, error)) return false;
  }
  return true;
}

}  // namespace

namespace {
bool ReadShapes(const Json& recipe, std::vector<SpriteShape>& shapes, std::string& error) {
  for (const Json& sj : recipe.value("shapes", Json::array())) {
    SpriteShape s;
    if (!ReadShape(sj, s, error)) return false;
    shapes.push_back(std::move(s));
  }
  return true;
}
}  // namespace

bool SpriteLibrary::DrawRecipe(const std::string& text, const std::string& name, int size, FontLibrary* font,
                               std::vector<uint8_t>& rgba, std::string& error) {
  Json doc = Json::parse(text, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array()) {
    error = "not a sprite recipe file ({\"sprites\": [...]})";
    return false;
  }
  for (const Json& r : doc["sprites"]) {
    if (!r.is_object() || r.value("name", "") != name) continue;
    const Json& recipeSize = r.contains("size") ? r["size"] : Json();
    if (!recipeSize.is_array() || recipeSize.size() != 2 || !recipeSize[0].is_number_integer() ||
        recipeSize[0] != recipeSize[1] || recipeSize[0].get<int>() <= 0 || size <= 0) {
      error = "sprite \"" + name + "\" is not square, or a size is not positive";
      return false;
    }
    std::vector<SpriteShape> shapes;
    if (!ReadShapes(r, shapes, error)) return false;
    ScaleShapes(shapes, float(size) / recipeSize[0].get<float>());
    RasterizeSprite(shapes, size, size, font, rgba);
    return true;
  }
  error = "no sprite \"" + name + "\" in the recipes";
  return false;
}

bool SpriteLibrary::LoadRecipes(const std::string& text, const std::string& fileName, FontLibrary* font,
                                std::string& error) {
  Json doc = Json::parse(text, nullptr, false, true);
  std::string problems;
  auto fail = [&](const std::string& what) { problems += fileName + ": " + what + "\n"; };
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array()) {
    fail("not a sprite recipe file ({\"sprites\": [...]})");
  } else {
    for (const Json& r : doc["sprites"]) {
      std::string name = r.is_object() ? r.value("name", "") : "";
      if (name.empty()) {
        fail("a sprite without a \"name\"");
        continue;
      }
      const Json& size = r.contains("size") ? r["size"] : Json();
      if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() || !size[1].is_number_integer() ||
          size[0].get<int>() <= 0 || size[1].get<int>() <= 0 || size[0].get<int>() > 512 || size[1].get<int>() > 512) {
        fail("sprite \"" + name + "\": \"size\" is [width, height], 1 to 512 pixels");
        continue;
      }
      Picture p;
      p.name = name;
      p.width = size[0].get<int>(), p.height = size[1].get<int>();
      if (r.contains("border")) {
        const Json& b = r["border"];
        if (!b.is_array() || b.size() != 4) {
          fail("sprite \"" + name + "\": \"border\" is [left, bottom, right, top]");
          continue;
        }
        for (int i = 0; i < 4; ++i) p.border[i] = b[size_t(i)].get<int>();
      }
      std::vector<SpriteShape> shapes;
      std::string shapeError;
      if (!ReadShapes(r, shapes, shapeError)) {
        fail("sprite \"" + name + "\": " + shapeError);
        continue;
      }
      RasterizeSprite(shapes, p.width, p.height, font, p.rgba);
      auto it = byName_.find(name);
      if (it != byName_.end()) pictures_[it->second] = std::move(p);
      else byName_[name] = pictures_.size(), pictures_.push_back(std::move(p));
    }
  }
  Pack();
  error += problems;
  return problems.empty();
}

bool SpriteLibrary::LoadFolder(const std::string& folder, FontLibrary* font, std::string& error) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) {
    error += "cannot read the sprite folder " + folder + ": " + ec.message() + "\n";
    return false;
  }
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const auto& f : files) {
    std::ifstream in(f);
    std::stringstream text;
    text << in.rdbuf();
    ok = LoadRecipes(text.str(), f.string(), font, error) && ok;
  }
  return ok;
}

void SpriteLibrary::Pack() {
  // Shelves of sprites sorted by height, two transparent pixels apart so filtering never bleeds.
  std::vector<size_t> order(pictures_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return pictures_[a].height != pictures_[b].height ? pictures_[a].height > pictures_[b].height
                                                      : pictures_[a].name < pictures_[b].name;
  });
  pages_.clear();
  frames_.clear();
  constexpr int kPad = 2;
  int page = -1, x = 0, y = 0, shelf = 0;
  for (size_t i : order) {
    const Picture& p = pictures_[i];
    if (page < 0 || x + p.width + kPad > kPageSize) x = kPad, y += shelf + kPad, shelf = 0;
    if (page < 0 || y + p.height + kPad > kPageSize) {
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
  ++generation_;
}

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

uint32_t SpriteLibrary::PixelOf(const std::string& name, int x, int y) const {
  const SpriteFrame* f = Find(name);
  if (!f || x < 0 || y < 0 || x >= f->width || y >= f->height) return 0;
  const uint8_t* p = &pages_[size_t(f->page)][(size_t(f->y + y) * kPageSize + f->x + x) * 4];
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace shackle
