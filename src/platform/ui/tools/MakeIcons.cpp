// shacklerun-icons: draws the game's icon from one of its own sprite recipes into the PNG sizes the
// desktop's icon theme wants (OUT/NxN/apps/shacklerun.png), at build time, so no picture is checked in.
//   shacklerun-icons RECIPE_FILE SPRITE OUT SIZE...
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/SpriteLibrary.h"

int main(int argc, char** argv) {
  using namespace shackle;
  if (argc < 5) {
    LogError("usage: shacklerun-icons RECIPE_FILE SPRITE OUT SIZE...");
    return 2;
  }
  std::ifstream file(argv[1]);
  std::stringstream text;
  text << file.rdbuf();
  if (!file) {
    LogError("shacklerun-icons: cannot read %s", argv[1]);
    return 2;
  }
  for (int i = 4; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    std::vector<uint8_t> rgba;
    std::string error;
    // The icon recipe has no text, so no font is needed.
    if (!SpriteLibrary::DrawRecipe(text.str(), argv[2], size, nullptr, rgba, error)) {
      LogError("shacklerun-icons: %s: %s", argv[1], error.c_str());
      return 2;
    }
    std::string side = std::to_string(size);
    std::filesystem::path folder = std::filesystem::path(argv[3]) / (side + "x" + side) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = (folder / "shacklerun.png").string();
    if (ec || !stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4)) {
      LogError("shacklerun-icons: cannot write %s", path.c_str());
      return 2;
    }
  }
  return 0;
}
