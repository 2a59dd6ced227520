// The bot's reading of the ghosts.
#include "app/AutoplayBossOfficers.h"

#include <algorithm>

#include "app/Autoplay.h"
#include "enemies/Ghost.h"

namespace shackle {

namespace {
constexpr int kSamples = 6;  // points along the look-ahead
Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }
}  // namespace

float GhostDanger(const SceneView& view, Vector3 here, Vector3 way, float speed, double lookAhead,
                  const GhostTuning& tuning) {
  float danger = 0.0f;
  const float keep = Ghost::kCatchDistance + tuning.catchMargin;
  for (const Ghost* ghost : view.FindComponents<Ghost>()) {
    const SceneObject& o = ghost->Object();
    if (o.IsDestroying() || !o.ActiveInHierarchy()) continue;
    const Vector3 from = Flat(o.Position());
    Vector3 drift;  // a rising or hunting ghost is taken where it is, and the hunter's approach below
    if (ghost->StartWalking && !ghost->Chase) {
      const Vector3 toPoint = Flat(ghost->CurrentPoint) - from;
      if (toPoint.Length() > 1e-4f) drift = toPoint.Normalized() * ghost->WalkingSpeed;
    }
    float closest = 1e30f;
    for (int i = 1; i <= kSamples; ++i) {
      const float t = float(lookAhead) * float(i) / kSamples;
      float gap = (Flat(here + way * (speed * t)) - (from + drift * t)).Length();
      if (ghost->Chase) gap -= ghost->WalkingSpeed * t;
      closest = std::min(closest, gap);
    }
    if (closest < keep) danger += tuning.weight * (keep - closest) / keep;
  }
  return danger;
}

}  // namespace shackle
