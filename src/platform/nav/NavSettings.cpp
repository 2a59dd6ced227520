// Reading the navigation project settings (agent size, voxel and tile sizes) from JSON.
#include <climits>

#include "platform/core/DataNode.h"
#include "platform/nav/Navigation.h"

namespace shackle {

namespace {

// Gives DataError the line of the node at fault, and returns false so that a caller can report and
// leave in one statement.
bool Fail(std::string& error, const std::string& path, const DataNode& at, const std::string& message) {
  error = DataError(path, at.line, message);
  return false;
}

}  // namespace

bool LoadNavSettings(const std::string& path, NavSettings& settings, std::string& error) {
  DataNode json;
  if (!ReadDataFile(path, json, error)) return false;
  if (!json.IsObject()) return Fail(error, path, json, "must hold a JSON object");

  // Work on a copy that starts from the caller's values: a key absent from the file keeps its
  // value, and an error on a later key leaves `settings` as it was.
  NavSettings loaded = settings;
  struct FloatKey { const char* name; float* value; };
  struct IntKey { const char* name; int* value; };
  const FloatKey floats[] = {{"agentRadius", &loaded.agentRadius},     {"agentHeight", &loaded.agentHeight},
                             {"agentMaxClimb", &loaded.agentMaxClimb}, {"agentMaxSlope", &loaded.agentMaxSlope},
                             {"cellSize", &loaded.cellSize},           {"cellHeight", &loaded.cellHeight}};
  const IntKey ints[] = {{"tileSize", &loaded.tileSize}, {"maxAgents", &loaded.maxAgents},
                         {"maxObstacles", &loaded.maxObstacles}};
  for (const auto& [key, value] : json.members) {
    bool known = false;
    for (const FloatKey& f : floats) {
      if (key != f.name) continue;
      known = true;
      if (!value.IsNumber()) return Fail(error, path, value, "\"" + key + "\" must be a number");
      *f.value = float(value.number);
    }
    for (const IntKey& i : ints) {
      if (key != i.name) continue;
      known = true;
      // The range is tested before the cast to int below; 64.5 is refused rather than cut to 64.
      if (!value.IsNumber() || !value.isInteger || value.integer < INT_MIN || value.integer > INT_MAX)
        return Fail(error, path, value, "\"" + key + "\" must be a whole number");
      *i.value = int(value.integer);
    }
    // A misspelt key is an error, since otherwise the setting it meant would silently keep its old
    // value.
    if (!known) return Fail(error, path, value, "unknown setting \"" + key + "\"");
  }
  // Checked once all keys are merged, so values kept from the caller are tested too. The limits
  // themselves pass: tileSize 8 is accepted, 7 is not.
  if (loaded.agentRadius < 0 || loaded.agentHeight <= 0 || loaded.agentMaxClimb < 0 || loaded.cellSize <= 0 ||
      loaded.cellHeight <= 0 || loaded.agentMaxSlope < 0 || loaded.agentMaxSlope > 90 || loaded.tileSize < 8 ||
      loaded.tileSize > 200 || loaded.maxAgents < 1 || loaded.maxObstacles < 1) {
    return Fail(error, path, json, "a setting is out of range");
  }
  settings = loaded;
  return true;
}

}  // namespace shackle
