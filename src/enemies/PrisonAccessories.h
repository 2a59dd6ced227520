// Prison furniture (tag "Prison_Accessories"): holds the sound whatever shatters it plays.
#pragma once

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class PrisonAccessories : public Component {
 public:
  AudioClipRef ClipExpload;

  static void Describe(ClassBuilder<PrisonAccessories>& c) {
    SHACKLE_FIELD(c, ClipExpload);
  }
};

}  // namespace shackle
