// The layer collision matrix and the settings file it is read from (assets/settings/physics.json):
//   { "layers": { "12": "PoliceDown", ... },          names for layer indices, optional
//     "ignore": [ ["PoliceDown", "Character"], [3, 4] ] } pairs of layers that never collide
// Everything not listed under "ignore" collides.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/physics/PhysicsInternal.h"

namespace shackle {

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  auto& m = Bullet(this).layerMatrix;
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
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (Bullet(this).layerMatrix[a] & LayerBit(b)) != 0;
}

int PhysicsWorld::LayerByName(const std::string& name) const {
  auto it = Bullet(this).layerNames.find(name);
  return it == Bullet(this).layerNames.end() ? -1 : it->second;
}

bool PhysicsWorld::LoadLayerSettings(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadLayerSettingsText(text.str(), path, error);
}

bool PhysicsWorld::LoadLayerSettingsText(const std::string& text, const std::string& source, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = source + ": " + what;
    return false;
  };
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    // Parse again with exceptions only to learn where it went wrong.
    try {
      [[maybe_unused]] nlohmann::json again = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
      return fail(e.what());
    }
    return fail("not valid JSON");
  }
  if (!doc.is_object()) return fail("the settings must be a JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "layers" && it.key() != "ignore") return fail("unknown key \"" + it.key() + "\"");

  std::unordered_map<std::string, int> names;
  if (doc.contains("layers")) {
    const auto& layers = doc["layers"];
    if (!layers.is_object()) return fail("\"layers\" must map layer numbers to names");
    for (auto it = layers.begin(); it != layers.end(); ++it) {
      int index = -1;
      try {
        size_t used = 0;
        index = std::stoi(it.key(), &used);
        if (used != it.key().size()) index = -1;
      } catch (...) {
        index = -1;
      }
      if (index < 0 || index >= kLayerCount) return fail("layer \"" + it.key() + "\" is not a number from 0 to 31");
      if (!it->is_string() || it->get<std::string>().empty()) return fail("layer " + it.key() + " needs a name");
      if (!names.emplace(it->get<std::string>(), index).second)
        return fail("layer name \"" + it->get<std::string>() + "\" is used twice");
    }
  }

  std::array<uint32_t, kLayerCount> matrix;
  matrix.fill(kAllLayers);
  if (doc.contains("ignore")) {
    const auto& ignore = doc["ignore"];
    if (!ignore.is_array()) return fail("\"ignore\" must be a list of layer pairs");
    for (size_t i = 0; i < ignore.size(); ++i) {
      const auto& pair = ignore[i];
      std::string where = "ignore entry " + std::to_string(i + 1);
      if (!pair.is_array() || pair.size() != 2) return fail(where + " must be a pair of layers");
      int ends[2];
      for (int k = 0; k < 2; ++k) {
        const auto& v = pair[k];
        if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < kLayerCount) {
          ends[k] = v.get<int>();
        } else if (v.is_string() && names.count(v.get<std::string>())) {
          ends[k] = names[v.get<std::string>()];
        } else {
          return fail(where + " names an unknown layer " + v.dump());
        }
      }
      matrix[ends[0]] &= ~LayerBit(ends[1]);
      matrix[ends[1]] &= ~LayerBit(ends[0]);
    }
  }

  Bullet(this).layerNames = std::move(names);
  if (matrix != Bullet(this).layerMatrix) {
    Bullet(this).layerMatrix = matrix;
    Bullet(this).RefreshAllPairs();
  }
  return true;
}

}  // namespace shackle
