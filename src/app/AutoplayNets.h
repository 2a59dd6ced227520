// What the autoplay bot watches on a net shooter's level: a shooter standing to aim (it turns after
// him for a second and fires at where he stands then, so he must be crossing its line, not running
// along it or standing), and the nets on their way. Read only, like everything the bot sees.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class SceneView;

struct NetTuning {
  float netSpeed = 20.0f;       // a net's flight, units per second
  float netHalfWidth = 0.65f;   // half the opened net's width
  float prisonerRadius = 0.3f;
  float margin = 0.45f;         // kept beyond both
  float flightWeight = 6.0f;    // a net on its way
  float aimWeight = 4.0f;       // a shooter aiming at him
  float aimRange = 9.0f;        // shooters further off are not worth a sidestep
};

// How badly walking `way` at `speed` over the next `lookAhead` seconds leaves him in a net's path: 0
// for not at all, or when no shooter aims and no net flies.
float NetDanger(const SceneView& view, Vector3 here, Vector3 way, float speed, double lookAhead,
                const NetTuning& tuning = {});

}  // namespace shackle
