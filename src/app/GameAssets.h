// The asset tree a run of the game takes, as the executable and the designer's level check both point
// an engine at it.
#pragma once

#include <string>

namespace shackle {

class Engine;

// Scenes, layouts and templates (with their check that a scene is listed), the sound clips' folder,
// navigation and physics settings and the animation controllers, all from `assetsDir`; false with the
// reason when any cannot be used.
bool LoadGameAssets(Engine& engine, const std::string& assetsDir, std::string& error);

}  // namespace shackle
