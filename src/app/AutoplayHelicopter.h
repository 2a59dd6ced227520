// What the autoplay bot watches on a helicopter level: the circling beam, which starts a chase when it
// finds the prisoner, the rocket about to leave (he should be running flat out then, so it lands
// behind him), and the blasts of rockets on their way. Read only, like everything the bot sees.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class SceneView;

struct HelicopterTuning {
  float beamMargin = 0.8f;    // the lit circle is skirted by this much more than its radius
  float beamWeight = 1.0f;
  float blastMargin = 0.8f;   // a landing rocket's final blast, by this much more
  float blastWeight = 6.0f;
  float prisonerRadius = 0.5f;
  double dodgeLead = 0.2;     // seconds before a rocket leaves that he starts running straight
};

// How badly walking `way` at `speed` over the next `lookAhead` seconds runs into the beam or a rocket's
// landing: 0 for not at all, or when the level has no helicopter.
float HelicopterDanger(const SceneView& view, Vector3 here, Vector3 way, float speed, double lookAhead,
                       const HelicopterTuning& tuning = {});

// A rocket is about to leave for where he stands, or one is on its way: keep running straight.
bool RocketToDodge(const SceneView& view, const HelicopterTuning& tuning = {});

}  // namespace shackle
