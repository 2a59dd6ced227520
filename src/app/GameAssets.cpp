// The asset tree a run of the game takes.
#include "app/GameAssets.h"

#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

// Points the engine's services at one asset tree and stops at the first failure, leaving the steps
// already done in place.
bool LoadGameAssets(Engine& engine, const std::string& assetsDir, std::string& error) {
  if (!UseAssets(engine, assetsDir, error)) return false;
  // CheckLayout takes SceneList().front() once this has returned true, so an empty list must be
  // refused here.
  if (engine.SceneList().empty()) {
    error = assetsDir + "/scenes/index.json lists no scene";
    return false;
  }
  engine.Service<AudioService>().SetClipFolder(assetsDir + "/audio");
  if (!engine.Service<NavService>().LoadSettings(assetsDir, error)) return false;
  if (!engine.Service<PhysicsService>().LoadSettings(assetsDir, error)) return false;
  // Reached only when navigation and physics settings have both loaded; this step cannot turn the
  // result false.
  engine.Service<AnimationService>().SetFolder(assetsDir + "/animation");
  return true;
}

}  // namespace shackle
