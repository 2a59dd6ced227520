// The break steps every weapon shares: a wall bursting into loose bricks, a tower collapsing, prison
// furniture shattering, a cage ringing, a door blown off, and the alerts that follow. The ball, the
// spinning balls, the projectile, the powers, rockets and the barrels' TNT blast all call these, passing
// where the blow comes from and what differs between them.
#pragma once

#include <string_view>

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class MainGame;

// Who breaks, from where, and with what.
struct BreakHit {
  Vector3 origin;                  // centre of the explosion force (ball position, blast centre)
  TemplateRef smoke;               // dust cloud made at a broken wall or tower; empty for none
  AudioSource* audio = nullptr;    // the breaker's own source, for the wall and furniture sounds
  AudioClipRef clipWalls;          // wall or tower hit
  // When set, the wall sound plays only while this is false and then sets it (once per blast); when
  // null it plays at every break (the ball).
  bool* wallClipPlayed = nullptr;
  // The TNT blast pushes walls' pieces with ten times the wall's (divided) force; weapons use 1.
  float wallForceScale = 1.0f;
  // The haptic a wall or tower break requests, and whether its first piece carries the delayed one
  // (a thrown projectile's breaks are lighter: "Vibrate", and no haptic from the pieces).
  const char* haptic = "Medium";  // empty: the breaker requests its own
  bool piecesCarryHaptic = true;

  // A weapon's hit: pushed from `origin`, its dust, its own source and wall clip; the rest as above.
  static BreakHit From(Vector3 origin, const TemplateRef& smoke, AudioSource* audio, const AudioClipRef& clipWalls) {
    BreakHit hit;
    hit.origin = origin;
    hit.smoke = smoke;
    hit.audio = audio;
    hit.clipWalls = clipWalls;
    return hit;
  }
  // The helicopter hears every break but its own rockets' (they would restart the chase they end).
  bool alertHelicopter = true;
};

// A wall ("Bricks"): dust, every child loosened into a `Bricks` piece (metal groups piece by piece),
// its prison opened, its collider and obstacle gone at once, the object 4 s later, officers and the
// helicopter alerted. Pieces are pushed from hit.origin with the wall's ExplosionForce.
void BurstWall(SceneObject& wall, const BreakHit& hit);
// A tower ("Tower"): as a wall, with the dust shaped by its box collider and the force never scaled.
void CollapseTower(SceneObject& tower, const BreakHit& hit);
// Prison furniture ("Prison_Accessories"): its own clip on hit.audio, a heavy haptic, pieces loosened
// without a push, the furniture destroyed at once; only the helicopter is alerted.
void ShatterFurniture(SceneObject& furniture, const BreakHit& hit);
// A cage struck by a ball: rings (clip once, medium haptic, spark at the contact point) only when the
// collision's relative speed is at least kCageRingSpeed. True when it rang.
inline constexpr float kCageRingSpeed = 5.0f;
bool RingCage(SceneObject& cage, float relativeSpeed, Vector3 contactPoint, AudioSource* audio,
              const AudioClipRef& clipCage, const TemplateRef& spark);
// A door struck by a ball: it stops being kinematic, is pushed from `from` (force 50, any distance) and
// is untagged so it reacts only once.
void BlowDoor(SceneObject& door, Vector3 from);

// An officer struck: a puff at the contact point when the officer still had health (puff may be empty),
// Death with `point` (the prisoner's scene point for the prisoner's weapons, a blast's own object for
// blasts and rockets), the helicopter and every officer alerted, a medium haptic. Officers already
// knocked out are skipped (false). A rocket's blast leaves the helicopter out (alertHelicopter false).
bool KnockOut(SceneObject& officer, SceneObject* point, const TemplateRef& puff, Vector3 contactPoint,
              bool alertHelicopter = true);

// One piece of a broken thing: shown, a box collider, a body of mass 0.01, an optional push from
// `origin` (force 0: none), a `Bricks` component (IncludesHaptic when asked) and detached.
void LoosenPiece(SceneObject& piece, float force, Vector3 origin, bool includesHaptic);

// ChaseCharacter on every object tagged "Police" / on the helicopter, if there is one.
void AlertPolice(Engine& engine);
void AlertHelicopter(Engine& engine);
// Haptic of the level hub; nothing when the scene has none.
void HubHaptic(Engine& engine, const std::string& type);

}  // namespace shackle
