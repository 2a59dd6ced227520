// The layer collision matrix and the settings file it is read from (assets/settings/physics.json):
//   { "layers": { "12": "PoliceDown", ... },          names for layer indices, optional
//     "ignore": [ ["PoliceDown", "Character"], [3, 4] ] } pairs of layers that never collide
// Everything not listed under "ignore" collides.
#include <charconv>

#include "platform/core/DataNode.h"
#include "platform/physics/PhysicsInternal.h"

namespace shackle {

// Keeps a bit matrix with one row per layer, where bit b of row a says whether layers a and b
// collide, and writes both rows of a pair so that the order of asking never matters. Single pairs
// are changed and queried directly. A whole settings text is instead parsed and checked into local
// copies, which reach the world only once everything has passed, so a failed load leaves the old
// names and matrix in force. Both ways of changing the matrix refresh the existing pairs, but only
// when a bit really moved.
void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  auto& m = Bullet(this).layerMatrix;
  // Row a alone is enough to notice a change, because b's row mirrors it.
  uint32_t before = m[a];
  if (collide) {
    m[a] |= LayerBit(b);
    m[b] |= LayerBit(a);
  } else {
    m[a] &= ~LayerBit(b);
    m[b] &= ~LayerBit(a);
  }
  // Pairs already in the broadphase were filtered under the old matrix.
  if (m[a] != before) Bullet(this).RefreshAllPairs();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  // An index out of range, such as the -1 LayerByName gives for an unknown name, answers false
  // instead of reading past the matrix.
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (Bullet(this).layerMatrix[a] & LayerBit(b)) != 0;
}

int PhysicsWorld::LayerByName(const std::string& name) const {
  auto it = Bullet(this).layerNames.find(name);
  return it == Bullet(this).layerNames.end() ? -1 : it->second;
}

namespace {
// How an ignore entry's end reads in a message: a name in quotes, a number as written.
std::string Shown(const DataNode& v) {
  if (v.IsString()) return "\"" + v.text + "\"";
  if (v.IsNumber() && v.isInteger) return std::to_string(v.integer);
  return DataNode::KindName(v.kind);
}

// Reads the names and the matrix from a parsed settings file; false with `file:line: what is wrong`.
bool ReadLayerSettings(const DataNode& doc, const std::string& source, std::unordered_map<std::string, int>& names,
                       std::array<uint32_t, kLayerCount>& matrix, std::string& error) {
  auto fail = [&](const DataNode& at, const std::string& what) {
    error = DataError(source, at.line, what);
    return false;
  };
  if (!doc.IsObject()) return fail(doc, "the settings must be a JSON object");
  for (const auto& [key, value] : doc.members)
    if (key != "layers" && key != "ignore") return fail(value, "unknown key \"" + key + "\"");

  // Names are read before the pairs, since an ignore entry may refer to a layer by name.
  if (const DataNode* layers = doc.Member("layers")) {
    if (!layers->IsObject()) return fail(*layers, "\"layers\" must map layer numbers to names");
    for (const auto& [key, value] : layers->members) {
      int index = -1;
      auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
      // The whole key must be digits: "12" gives 12, while "12a" stops early and falls back to -1,
      // which the range check reports.
      if (ec != std::errc() || end != key.data() + key.size()) index = -1;
      if (index < 0 || index >= kLayerCount) return fail(value, "layer \"" + key + "\" is not a number from 0 to 31");
      if (!value.IsString() || value.text.empty()) return fail(value, "layer " + key + " needs a name");
      // emplace refuses a name already present. Only names must be unique: the keys "7" and "07"
      // may give one layer two names.
      if (!names.emplace(value.text, index).second)
        return fail(value, "layer name \"" + value.text + "\" is used twice");
    }
  }

  matrix.fill(kAllLayers);
  if (const DataNode* ignore = doc.Member("ignore")) {
    if (!ignore->IsArray()) return fail(*ignore, "\"ignore\" must be a list of layer pairs");
    for (size_t i = 0; i < ignore->items.size(); ++i) {
      const DataNode& pair = ignore->items[i];
      std::string where = "ignore entry " + std::to_string(i + 1);
      if (!pair.IsArray() || pair.items.size() != 2) return fail(pair, where + " must be a pair of layers");
      int ends[2];
      for (int k = 0; k < 2; ++k) {
        const DataNode& v = pair.items[k];
        // The range is checked before the cast to int, so a huge number is refused rather than cut
        // down to a valid layer.
        if (v.IsNumber() && v.isInteger && v.integer >= 0 && v.integer < kLayerCount) {
          ends[k] = int(v.integer);
        } else if (v.IsString() && names.count(v.text)) {
          ends[k] = names[v.text];
        } else {
          return fail(v, where + " names an unknown layer " + Shown(v));
        }
      }
      // [3, 4] clears bit 4 of row 3 and bit 3 of row 4. [3, 3] stops layer 3 colliding with
      // itself, and a repeated pair changes nothing more.
      matrix[ends[0]] &= ~LayerBit(ends[1]);
      matrix[ends[1]] &= ~LayerBit(ends[0]);
    }
  }
  return true;
}

}  // namespace

bool PhysicsWorld::LoadLayerSettings(const std::string& path, std::string& error) {
  std::string text;
  return ReadTextFile(path, text, error) && LoadLayerSettingsText(text, path, error);
}

bool PhysicsWorld::LoadLayerSettingsText(const std::string& text, const std::string& source, std::string& error) {
  DataNode doc;
  std::unordered_map<std::string, int> names;
  std::array<uint32_t, kLayerCount> matrix;
  if (!ParseData(text, source, doc, error) || !ReadLayerSettings(doc, source, names, matrix, error)) return false;
  // The new names replace the old ones entirely, even when the matrix turns out the same.
  Bullet(this).layerNames = std::move(names);
  if (matrix != Bullet(this).layerMatrix) {
    Bullet(this).layerMatrix = matrix;
    Bullet(this).RefreshAllPairs();
  }
  return true;
}

}  // namespace shackle
