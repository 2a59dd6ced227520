// The engine's clocks: the frame clock (scaled and unscaled), the fixed physics-step clock and the time
// scale. Pause is time scale 0; the lost-level slow motion sets a scale between 0 and 1.
#pragma once

#include <cstdint>

namespace shackle {

struct Clock {
  // Length of one physics step in seconds; physics always steps by exactly this much.
  static constexpr float kPhysicsStep = 0.02f;
  // Most physics steps run in one frame; a longer stall is dropped rather than caught up.
  static constexpr int kMaxStepsPerFrame = 8;

  float timeScale = 1.0f;
  float deltaTime = 0.0f;          // this frame, scaled
  float unscaledDeltaTime = 0.0f;  // this frame, as measured (headless: 1/60)
  double time = 0.0;               // scaled seconds since launch
  double unscaledTime = 0.0;       // seconds since launch
  double physicsTime = 0.0;        // seconds of physics simulated
  uint64_t frameCount = 0;
  bool inPhysicsStep = false;

  // Frame time as a component sees it: the physics step while a physics step runs.
  float DeltaTime() const { return inPhysicsStep ? kPhysicsStep : deltaTime; }
};

}  // namespace shackle
