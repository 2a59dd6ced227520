// Chooses a world scene's content when the scene is created: the tutorial level until the tutorial has
// been won ("FirstLoading" 0), the normal levels after that. Place it before the level hub in the
// scene, so the hub finds the chosen content when it is created.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class ManageWorld : public Component {
 public:
  ObjectRef Tutorial;  // the tutorial level
  ObjectRef World;     // the normal levels

  void OnCreate() override;

  static void Describe(ClassBuilder<ManageWorld>& c) {
    SHACKLE_FIELD(c, Tutorial);
    SHACKLE_FIELD(c, World);
  }
};

}  // namespace shackle
