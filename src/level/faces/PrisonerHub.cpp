// Finding the level hub's face from the prisoner.
#include "level/faces/PrisonerHub.h"

#include "platform/core/Core.h"

namespace shackle {

PrisonerHub* PrisonerHub::Find(Engine& engine) {
  SceneObject* hub = engine.FindWithTag("MainGame");
  return hub ? hub->GetComponent<PrisonerHub>() : nullptr;
}

}  // namespace shackle
