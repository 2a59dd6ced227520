// The bot's reading of net shooters and their nets.
#include "app/AutoplayNets.h"

#include <algorithm>
#include <cmath>

#include "app/Autoplay.h"
#include "enemies/Police.h"
#include "enemies/Trawl.h"

namespace shackle {

namespace {

constexpr int kSamples = 6;  // over the look-ahead

Vector3 Level(Vector3 v) { return {v.x, 0.0f, v.z}; }

// A net flying along `from` + `heading` x speed x t, against him walking `way`: how deep into the
// kept distance it gets at its nearest, as a fraction of it.
float FlightIntrusion(Vector3 from, Vector3 heading, Vector3 here, Vector3 way, float speed, double lookAhead,
                      const NetTuning& tuning) {
  const float keep = tuning.netHalfWidth + tuning.prisonerRadius + tuning.margin;
  float nearest = 1e30f;
  for (int i = 0; i <= kSamples; ++i) {
    const float t = float(lookAhead) * float(i) / kSamples;
    const Vector3 net = from + heading * (tuning.netSpeed * t);
    nearest = std::min(nearest, Level(here + way * (speed * t) - net).Length());
  }
  return nearest < keep ? (keep - nearest) / keep : 0.0f;
}

// A shooter aiming from `at`: the net leaves for wherever he stands then and takes distance/speed to
// arrive, so only the part of his walk across the line carries him clear. 1 for standing or running
// along the line, 0 once the crossing outruns the net's width.
float AimExposure(Vector3 at, Vector3 here, Vector3 way, float speed, const NetTuning& tuning) {
  const Vector3 line = Level(here - at);
  const float distance = line.Length();
  if (distance < 1e-4f) return 1.0f;
  const Vector3 along = line / distance;
  const Vector3 walk = Level(way) * speed;
  const float across = Level(walk - along * Dot(walk, along)).Length();
  const float keep = tuning.netHalfWidth + tuning.prisonerRadius + tuning.margin;
  const float cleared = across * (distance / tuning.netSpeed);
  return cleared >= keep ? 0.0f : (keep - cleared) / keep;
}

}  // namespace

float NetDanger(const SceneView& view, Vector3 here, Vector3 way, float speed, double lookAhead,
                const NetTuning& tuning) {
  float danger = 0.0f;
  for (const Trawl* net : view.FindComponents<Trawl>()) {
    if (net->TrawlType != Trawl::Type::Close || !net->Shot || net->Object().IsDestroying()) continue;
    const Vector3 heading = Level(net->Object().Forward()).Normalized();
    danger += tuning.flightWeight *
              FlightIntrusion(net->Object().Position(), heading, here, way, speed, lookAhead, tuning);
  }
  for (const Police* officer : view.FindComponents<Police>()) {
    if (!officer->TrackRPG || officer->DeathPolice || officer->Object().IsDestroying()) continue;
    const Vector3 at = officer->Object().Position();
    if (Level(here - at).Length() > tuning.aimRange) continue;
    danger += tuning.aimWeight * AimExposure(at, here, way, speed, tuning);
  }
  return danger;
}

}  // namespace shackle
