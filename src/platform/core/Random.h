// The seeded random source. One generator per engine, seeded from --seed, so a headless run with the
// same seed and scenario makes the same choices. xoshiro128** keeps the sequence identical on every
// platform and standard library (std::uniform_*_distribution does not promise that).
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace shackle {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);

  uint32_t NextUint();
  // Integer in [min, maxExclusive); returns min when the range is empty.
  int Range(int min, int maxExclusive);
  // Float in [min, max], both bounds included.
  float Range(float min, float max);
  // Float in [0, 1], both bounds included.
  float Value();
  Vector3 InsideUnitSphere();
  Vector3 OnUnitSphere();
  Vector2 InsideUnitCircle();

 private:
  uint32_t s_[4];
};

}  // namespace shackle
