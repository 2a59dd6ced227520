// What the autoplay bot watches on the diver's, the armoured officer's and the ghost caller's levels
// beyond the officers themselves: the ghosts, which no ball stops and which drift through walls, so
// they are kept out of reach rather than struck. Read only, like everything the bot sees.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class SceneView;

struct GhostTuning {
  float catchMargin = 1.0f;  // kept beyond a ghost's catch distance
  float weight = 4.0f;
};

// How badly walking `way` at `speed` over the next `lookAhead` seconds runs into a ghost's reach: 0 for
// not at all, or when there are none. A hunting ghost is taken to close in at its full speed; a
// patrolling one to drift on towards its point.
float GhostDanger(const SceneView& view, Vector3 here, Vector3 way, float speed, double lookAhead,
                  const GhostTuning& tuning = {});

}  // namespace shackle
