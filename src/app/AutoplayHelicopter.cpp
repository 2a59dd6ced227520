// The bot's reading of the helicopter, its beam and its rockets.
#include "app/AutoplayHelicopter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Autoplay.h"
#include "enemies/Helicopter.h"
#include "enemies/Rocket.h"

namespace shackle {

namespace {

constexpr int kSteps = 6;  // samples over the look-ahead
// How far ahead a dodge must be clear, in multiples of the bot's obstacle reach (2 units).
constexpr float kDodgeReach = 2.0f;

float FlatDistance(Vector3 a, Vector3 b) { return Distance(Vector3{a.x, 0, a.z}, Vector3{b.x, 0, b.z}); }

const Helicopter* FindHelicopter(const SceneView& view) {
  const SceneObject* object = view.FindWithTag("Helicopter");
  return object ? object->GetComponent<Helicopter>() : nullptr;
}

// How far into a circle of `keep` round `centre` the walk gets at its worst, as a fraction of it.
template <class CentreAt>
float Intrusion(Vector3 here, Vector3 way, float speed, double lookAhead, float keep, CentreAt centreAt) {
  float nearest = 1e30f;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = lookAhead * double(i) / kSteps;
    nearest = std::min(nearest, FlatDistance(here + way * (speed * float(t)), centreAt(t)));
  }
  return nearest < keep ? (keep - nearest) / keep : 0.0f;
}

}  // namespace

float HelicopterDanger(const SceneView& view, Vector3 here, Vector3 way, float speed, double lookAhead,
                       const HelicopterTuning& tuning) {
  const Helicopter* helicopter = FindHelicopter(view);
  if (!helicopter) return 0.0f;
  float danger = 0.0f;
  // The beam only matters while it searches; it sweeps round, so where it will be is what counts.
  if (helicopter->Searching()) {
    const float keep = helicopter->RadiusSearch + tuning.prisonerRadius + tuning.beamMargin;
    danger += tuning.beamWeight *
              Intrusion(here, way, speed, lookAhead, keep, [&](double t) { return helicopter->BeamSpotAfter(t); });
  }
  // Every rocket on its way lands where it was aimed.
  for (const Rocket* rocket : view.FindComponents<Rocket>()) {
    if (rocket->Object().IsDestroying()) continue;
    const float keep = rocket->RangeRadius + tuning.prisonerRadius + tuning.blastMargin;
    const Vector3 landing = rocket->Target;
    danger += tuning.blastWeight * Intrusion(here, way, speed, lookAhead, keep, [&](double) { return landing; });
  }
  return danger;
}

Vector3 Autoplay::DodgeDirection(Vector3 here, const SceneObject* target) const {
  // He keeps to the way he was going where he can, so the dodge is one straight run; a way that meets
  // a wall, a border or the car within a few steps would pin him where the rocket lands.
  const std::vector<const SceneObject*> officers = view_.FindAllWithTag("Police");
  const std::vector<const SceneObject*> obstacles = Obstacles(nullptr);  // the wall he strikes too
  const float length = lastWay_.Length();
  const Vector3 before = length > 1e-4f ? lastWay_ / length : Vector3{};
  Vector3 best = before;
  float bestScore = -1e30f;
  const int count = std::max(tuning_.directions, 4);
  for (int i = -1; i < count; ++i) {
    const float angle = 6.2831853f * float(i) / float(count);
    const Vector3 way = i < 0 ? before : Vector3{std::cos(angle), 0.0f, std::sin(angle)};
    if (way.Length() < 1e-4f) continue;
    float score = Dot(way, before) - Danger(here, way, tuning_.fullSpeed, target, officers);
    if (ObstacleAhead(here, way * kDodgeReach, obstacles)) score -= tuning_.obstaclePenalty * 2.0f;
    if (score > bestScore) {
      bestScore = score;
      best = way;
    }
  }
  return best;
}

bool RocketToDodge(const SceneView& view, const HelicopterTuning& tuning) {
  const Helicopter* helicopter = FindHelicopter(view);
  if (!helicopter) return false;
  const double due = helicopter->SecondsToShot();
  if (due >= 0.0 && due <= tuning.dodgeLead) return true;
  for (const Rocket* rocket : view.FindComponents<Rocket>())
    if (!rocket->Object().IsDestroying() && !rocket->GrowUPRadius) return true;
  return false;
}

}  // namespace shackle
