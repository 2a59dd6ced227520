// What a launch reads before its first scene, while its window opens: the asset tree, the start-up
// check of every scene and the interface's pictures. None of it needs the window or the GL context.
#pragma once

#include <string>

namespace shackle {

class BesideClock;
class Engine;

// Points the engine at `assetsDir` (LoadGameAssets), keeps synthesized clips and drawn sprites in
// `dataDir`, checks every scene unless this build passed the same tree before (CheckScenesOnce), then
// loads the sprites and the font (on a thread of its own, beside the check) and hands their textures
// to the renderer's server. Stages are marked on `clock` ("assets", "check", "interface", "textures");
// false with the reason when the assets cannot be used.
//
// Run on a thread of its own beside the main one, nothing else may touch the engine until it has
// returned; it makes the engine's services in the order a launch always has (after the store, the
// outside services and what the trace and scenario hold, before the first scene).
bool PrepareGame(Engine& engine, const std::string& assetsDir, const std::string& dataDir, BesideClock& clock,
                 std::string& error);

}  // namespace shackle
