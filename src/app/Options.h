// The executable's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shackle {

struct Options {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  int width = 540, height = 960;  // the portrait canvas at half size
  bool sizeGiven = false;         // --size was given (it wins over settings.json)
  std::string dataDir;            // empty: the default data folder
  std::string assetsDir;          // empty: the assets beside the build or the installed executable
  bool headless = false;
  std::optional<double> seconds;  // stop after this much game time
  std::string scenario;
  std::string trace;
  std::string store;              // a file, ":memory:", or empty for <data>/progress.db
  uint64_t seed = 1;
  bool seedGiven = false;         // --seed was given (it wins over a recording's seed)
  std::string record;             // --record: the run's input written as a scenario file
  bool autoplay = false;
  std::string screenshot;
  bool checkLevels = false;       // --check-levels: the designer's check of every layout, then exit
  bool timeStart = false;         // --time-start: stop once the first frame is shown, print the times
};

// Parses argv; false with a one-line reason in `error` for an unknown flag or a bad value.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

const char* UsageText();

}  // namespace shackle
