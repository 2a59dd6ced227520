// Command-line parsing: every flag with its value checked, so a typo stops the run with one clear line.
#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace shackle {

namespace {
// Writes w and h only when the whole text fits, so a rejected size leaves the defaults alone. The
// first number must end exactly at the 'x' and the second at the end of the text: "540x960" gives
// 540 and 960, while "540x960x2" stops at the second 'x' and fails. A missing number reads as 0
// and falls below 64, and strtol clamps a huge one to the limit of long, which is above 16384.
bool ParseSize(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  long a = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + x) return false;
  long b = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != '\0' || a < 64 || b < 64 || a > 16384 || b > 16384) return false;
  w = int(a);
  h = int(b);
  return true;
}
}  // namespace

// One string literal joined from its pieces, so the pointer stays valid for the whole run. The
// defaults quoted here (540x960, seed 1) are written out by hand and must follow the initial
// values in Options.
const char* UsageText() {
  return "Usage: shacklerun [options]\n"
         "  --help                 this text\n"
         "  --version              the version, and where the assets are\n"
         "  --fullscreen           play full screen (F11 toggles)\n"
         "  --size WxH             window size (default 540x960)\n"
         "  --data DIR             folder for saved progress, settings and logs\n"
         "                         (default $XDG_DATA_HOME/shacklerun)\n"
         "  --assets DIR           play another asset tree (scenes, layouts, templates, sounds,\n"
         "                         settings: an edited copy of assets/)\n"
         "  --headless             no window, no sound device, fixed 1/60 s frames\n"
         "  --seconds S            stop after S seconds of game time\n"
         "  --scenario FILE        play a scenario of timed actions (JSON lines; t counts\n"
         "                         seconds since launch and runs on while the game is paused)\n"
         "  --trace FILE           write every observable effect as JSON lines\n"
         "  --store FILE|:memory:  saved-progress store to use\n"
         "  --seed N               seed of the random source (default 1)\n"
         "  --autoplay             a bot plays through the same input as a person\n"
         "  --screenshot FILE      draw offscreen and write the last frame as PNG\n"
         "  --record FILE          write the run's input as a scenario file: replay it with\n"
         "                         --headless --scenario FILE (or in a window to watch it)\n"
         "  --check-levels         check that every level layout can be won (with --assets\n"
         "                         DIR: an edited copy); exit 1 when one cannot\n"
         "  --time-start           stop once the first frame is shown and print, as one JSON\n"
         "                         line, the wall and CPU time each stage of the start took\n"
         "Exit status: 0 done; 2 a bad flag or a file that cannot be used (one line says\n"
         "which); 3 the run ended with progress that could not be saved (a full disk).\n";
}

// Reads left to right and stops at the first bad argument. Options read before that point stay
// written in `o`, so a caller must not use it after false. A flag given twice keeps its last
// value.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the flag and moves i onto it, so the loop does not read the value
    // as a flag of its own. An empty value is refused because an empty string in Options means
    // "not given".
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--check-levels") {
      o.checkLevels = true;
    } else if (a == "--time-start") {
      o.timeStart = true;
    } else if (a == "--size") {
      if (!value(v)) return false;
      if (!ParseSize(v, o.width, o.height)) {
        error = "--size takes WIDTHxHEIGHT, 64 to 16384 each, e.g. 540x960 (got \"" + v + "\")";
        return false;
      }
      // Lets "--size 540x960" be told from no --size at all, although both leave the same numbers.
      o.sizeGiven = true;
    } else if (a == "--seconds") {
      if (!value(v)) return false;
      char* end = nullptr;
      // strtod reports a number out of range only through errno and never clears it, so a value
      // left by an earlier call would reject a good number.
      errno = 0;
      double s = std::strtod(v.c_str(), &end);
      // strtod also reads "inf" and "nan" to their end without an error, which is why isfinite is
      // needed. "5s" fails because the end stops at the 's'.
      if (*end != '\0' || errno != 0 || !std::isfinite(s) || s < 0) {
        error = "--seconds takes a number of seconds, 0 or more (got \"" + v + "\")";
        return false;
      }
      o.seconds = s;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      char* end = nullptr;
      errno = 0;
      unsigned long long s = std::strtoull(v.c_str(), &end, 10);
      // strtoull accepts a minus sign and wraps the result round, so "-1" would become the largest
      // 64-bit seed without the check on the first character.
      if (*end != '\0' || errno != 0 || v[0] == '-') {
        error = "--seed takes a whole number, 0 or more (got \"" + v + "\")";
        return false;
      }
      o.seed = s;
      o.seedGiven = true;
    } else if (a == "--data") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return false;
    } else if (a == "--store") {
      if (!value(o.store)) return false;
    } else if (a == "--scenario") {
      if (!value(o.scenario)) return false;
    } else if (a == "--trace") {
      if (!value(o.trace)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--record") {
      if (!value(o.record)) return false;
    } else {
      error = "unknown option \"" + a + "\" (see --help)";
      return false;
    }
  }
  return true;
}

}  // namespace shackle
