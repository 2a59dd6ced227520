// Barrel fragments shrinking away.
#include "enemies/TNTDebris.h"

namespace shackle {

// Steps the fragment's scale towards zero each frame and destroys the object on a frame that finds
// it there.
SHACKLE_COMPONENT(TNTDebris)

void TNTDebris::OnFrame() {
  SceneObject& fragment = Object();
  if (fragment.LocalScale().Length() <= 0.0f) {
    GetEngine().Destroy(&fragment);
    return;
  }
  fragment.SetLocalScale(MoveTowards(fragment.LocalScale(), Vector3(), 1.0f * DeltaTime()));
}

}  // namespace shackle
