// Reading the navigation project settings (agent size, voxel and tile sizes) from JSON.
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/nav/Navigation.h"

namespace shackle {

namespace {

bool Fail(std::string& error, const std::string& path, const std::string& message) {
  error = path + ": " + message;
  return false;
}

}  // namespace

bool LoadNavSettings(const std::string& path, NavSettings& settings, std::string& error) {
  std::ifstream file(path);
  if (!file) return Fail(error, path, "cannot be read");
  nlohmann::json json = nlohmann::json::parse(file, nullptr, false);
  if (json.is_discarded()) return Fail(error, path, "is not valid JSON");
  if (!json.is_object()) return Fail(error, path, "must hold a JSON object");

  NavSettings loaded = settings;
  struct FloatKey { const char* name; float* value; };
  struct IntKey { const char* name; int* value; };
  const FloatKey floats[] = {{"agentRadius", &loaded.agentRadius},     {"agentHeight", &loaded.agentHeight},
                             {"agentMaxClimb", &loaded.agentMaxClimb}, {"agentMaxSlope", &loaded.agentMaxSlope},
                             {"cellSize", &loaded.cellSize},           {"cellHeight", &loaded.cellHeight}};
  const IntKey ints[] = {{"tileSize", &loaded.tileSize}, {"maxAgents", &loaded.maxAgents},
                         {"maxObstacles", &loaded.maxObstacles}};
  for (const auto& [key, value] : json.items()) {
    bool known = false;
    for (const FloatKey& f : floats) {
      if (key != f.name) continue;
      known = true;
      if (!value.is_number()) return Fail(error, path, "\"" + key + "\" must be a number");
      *f.value = value.get<float>();
    }
    for (const IntKey& i : ints) {
      if (key != i.name) continue;
      known = true;
      if (!value.is_number_integer()) return Fail(error, path, "\"" + key + "\" must be a whole number");
      *i.value = value.get<int>();
    }
    if (!known) return Fail(error, path, "unknown setting \"" + key + "\"");
  }
  if (loaded.agentRadius < 0 || loaded.agentHeight <= 0 || loaded.agentMaxClimb < 0 || loaded.cellSize <= 0 ||
      loaded.cellHeight <= 0 || loaded.agentMaxSlope < 0 || loaded.agentMaxSlope > 90 || loaded.tileSize < 8 ||
      loaded.tileSize > 200 || loaded.maxAgents < 1 || loaded.maxObstacles < 1) {
    return Fail(error, path, "a setting is out of range");
  }
  settings = loaded;
  return true;
}

}  // namespace shackle
