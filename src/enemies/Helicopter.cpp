// The helicopter's wander, search, chase, lock-on and rockets.
#include "enemies/Helicopter.h"

#include "enemies/Rocket.h"
#include "level/MainGame.h"
#include "level/SavedKeys.h"
#include "level/faces/PrisonerDuty.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

// Flies the helicopter between two states told apart by Chase. While it is false, OnFrame drifts
// the body between patrol points, circles the beam and tests the ground under it; a hit, or an
// outside call to ChaseCharacter, sets it. From then on OnPhysicsStep moves the body over the
// prisoner, while OnFrame starts lock-ons and ends the chase once he is out of reach. A lock-on
// fires through a delayed ShotRocket, and shotDueAt_ mirrors that pending call, so the two must be
// set and cleared together. LengthOfRocket counts the shots and keeps the beam from searching
// until ResetRocket clears it.
SHACKLE_COMPONENT(Helicopter)

namespace {
// The beam's end while it searches: ahead of the pivot, under which it gathers in a chase.
constexpr Vector3 kBeamOut{0, 0, 5};
}  // namespace

void Helicopter::Describe(ClassBuilder<Helicopter>& c) {
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, Sign);
  SHACKLE_FIELD(c, Rocket);
  SHACKLE_FIELD(c, Object_Sign);
  SHACKLE_FIELD(c, All_Point_Patrol);
  SHACKLE_FIELD(c, SpotLight);
  SHACKLE_FIELD(c, PointSpotLight);
  SHACKLE_FIELD(c, LengthOfRocket);
  SHACKLE_FIELD(c, RadiusSearch);
  SHACKLE_FIELD(c, Rate);
  SHACKLE_FIELD(c, Timer);
  SHACKLE_FIELD(c, PointMouvement);
  SHACKLE_FIELD(c, Chase);
  SHACKLE_FIELD(c, PlayClip);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, ClipHelicopter);
  SHACKLE_FIELD(c, ClipHoming);
  SHACKLE_FIELD(c, ClipRocket);
  SHACKLE_FIELD(c, MG);
  SHACKLE_FIELD(c, MaskSearch);
  // ShotRocket and ResetRocket are started through Invoke by these names, so renaming one means
  // changing its strings too.
  SHACKLE_OPERATION(c, ChaseCharacter);
  SHACKLE_OPERATION(c, ShotRocket);
  SHACKLE_OPERATION(c, ResetRocket);
}

// ---- Helpers --------------------------------------------------------------------------------------

PrisonerDuty* Helicopter::Prisoner() const { return Character ? Character->GetComponent<PrisonerDuty>() : nullptr; }

bool Helicopter::PrisonerGone() const {
  if (MG && MG->Lose) return true;
  PrisonerDuty* prisoner = Prisoner();
  return !prisoner || prisoner->HasEscaped() || prisoner->IsHiddenFromPolice();
}

void Helicopter::ChooseWanderPoint() {
  const Vector3 own = Object().Position();
  if (!All_Point_Patrol || All_Point_Patrol->ChildCount() == 0) {
    PointMouvement = own;  // nowhere to go: it hovers
    return;
  }
  SceneObject* point = All_Point_Patrol->Child(Rand().Range(0, All_Point_Patrol->ChildCount()));
  const Vector3 p = point->Position();
  // Keeping its own height makes the flight level and lets Wander's equality test succeed on
  // arrival.
  PointMouvement = {p.x, own.y, p.z};
}

double Helicopter::SecondsToShot() const {
  if (shotDueAt_ < 0.0 || !IsInvoking("ShotRocket")) return -1.0;
  return shotDueAt_ - Time().physicsTime;
}

Vector3 Helicopter::BeamSpot() const { return SpotLight ? SpotLight->Position() : Object().Position(); }

Vector3 Helicopter::BeamSpotAfter(double seconds) const {
  if (!SpotLight || !PointSpotLight || !Searching()) return BeamSpot();
  // The pivot turns about its down axis: the end swings about the pivot's up axis the other way.
  const Vector3 pivot = PointSpotLight->Position();
  const Quaternion turn = Quaternion::AngleAxis(-kBeamTurnSpeed * float(seconds), PointSpotLight->Up());
  return pivot + turn * (SpotLight->Position() - pivot);
}

// ---- Lifecycle ------------------------------------------------------------------------------------

void Helicopter::OnStart() {
  Engine& engine = GetEngine();
  MG = MainGame::Find(engine);
  All_Point_Patrol = engine.Find("All Point Patrol");
  if (MG) Character = MG->Character;
  AS = Object().GetComponent<AudioSource>();
  ChooseWanderPoint();
}

void Helicopter::OnFrame() {
  // 1. Sound mute rule; nothing more before play.
  if (AS) {
    const int sound = Saved(GetEngine()).GetInt(keys::kSound, 1);
    if (sound == 0) AS->Mute = true;
    else if (sound == 1) AS->Mute = false;
  }
  // The mute setting above is applied even before play; everything below waits for StartGame.
  if (!MG || !MG->StartGame) return;
  if (!Character) Character = MG->Character;

  // 2. The rotor starts with play.
  if (!PlayClip) {
    if (AS) {
      AS->Clip = ClipHelicopter;
      AS->Play();
    }
    PlayClip = true;
  }

  // 3. Chasing: lock on when hovering close enough, once the pause since the last lock-on is over.
  if (Chase && Character) {
    const Vector3 own = Object().Position(), prisoner = Character->Position();
    // The prisoner's height replaces the helicopter's, so only x and z count: 3 across and 2 along
    // is about 3.6, within the limit of 4.
    if (Distance(Vector3{own.x, prisoner.y, own.z}, prisoner) <= kLockOnDistance && Time().physicsTime >= Rate)
      LockOn();
  }
  // 4. Wandering with the beam circling.
  if (!Chase) Wander();
  // 5. The chase breaks off when he is out of reach.
  if (Chase && PrisonerGone()) BreakOff();
}

void Helicopter::OnPhysicsStep() {
  if (!MG || !MG->StartGame || !Chase || !Character) return;
  const float step = DeltaTime();
  // From its searching place 5 units out, the beam's end needs half a second at 10 units per
  // second to reach the pivot.
  if (SpotLight) SpotLight->SetLocalPosition(MoveTowards(SpotLight->LocalPosition(), Vector3(), kBeamGatherSpeed * step));
  const Vector3 own = Object().Position(), prisoner = Character->Position();
  PointMouvement = {prisoner.x, own.y, prisoner.z};
  Object().SetPosition(MoveTowards(own, PointMouvement, kChaseSpeed * step));
}

// ---- States ---------------------------------------------------------------------------------------

void Helicopter::LockOn() {
  if (AS && ClipHoming) AS->PlayOneShot(ClipHoming);
  Object_Sign = GetEngine().Instantiate(Sign, Character->Position(), Quaternion::Euler({90, 0, 0}));
  // The tone's length is the lock-on: the rocket leaves when it ends.
  const double lockOn = ClipHoming.Length();
  Invoke("ShotRocket", lockOn);
  shotDueAt_ = Time().physicsTime + lockOn;
  // The pause runs from the start of the lock-on, not from the shot: with Timer at 3, a lock-on at
  // 10 s allows the next at 13 s.
  Rate = Time().physicsTime + Timer;
}

void Helicopter::Wander() {
  SceneObject& self = Object();
  // After a chase PointMouvement still holds the last spot above the prisoner, so it finishes that
  // leg before choosing a patrol point.
  if (self.Position() == PointMouvement) ChooseWanderPoint();
  else self.SetPosition(MoveTowards(self.Position(), PointMouvement, kWanderSpeed * DeltaTime()));

  PrisonerDuty* prisoner = Prisoner();
  if (prisoner && Character && !prisoner->IsHiddenFromPolice() && !prisoner->IsCaught() &&
      LengthOfRocket < kRocketsPerAttack) {
    const Vector3 spot = BeamSpot();
    // The sphere is centred at the prisoner's height, so the height of the beam's end has no
    // effect on the search.
    const Vector3 centre{spot.x, Character->Position().y, spot.z};
    if (!Physics::OverlapSphere(GetEngine(), centre, RadiusSearch, uint32_t(MaskSearch)).empty()) Chase = true;
  }
  if (SpotLight && SpotLight->LocalPosition() != kBeamOut)
    SpotLight->SetLocalPosition(MoveTowards(SpotLight->LocalPosition(), kBeamOut, kBeamOutSpeed * DeltaTime()));
  if (PointSpotLight) PointSpotLight->Rotate(Vector3::Down() * (kBeamTurnSpeed * DeltaTime()));
}

// After an escape the rotor stays silent and a pending shot is left to run out, as ShotRocket
// checks PrisonerGone itself. Otherwise Rate returns to 0, so a new chase can lock on without
// waiting.
void Helicopter::BreakOff() {
  const bool escaped = Prisoner() && Prisoner()->HasEscaped();
  if (AS) AS->Stop();
  if (!escaped) {
    // The rotor goes on; the lock-on, if any, is called off.
    if (AS) {
      AS->Clip = ClipHelicopter;
      AS->Play();
    }
    Rate = 0.0;
    CancelInvoke("ShotRocket");
    shotDueAt_ = -1.0;
  }
  Chase = false;
}

void Helicopter::ShotRocket() {
  shotDueAt_ = -1.0;
  // Passing this test also proves Character is set, since without it Prisoner() is null and counts
  // as gone.
  if (!PrisonerGone()) {
    SceneObject* fired = GetEngine().Instantiate(Rocket, Object().Position(), Quaternion::Euler({0, 0, 90}));
    // The qualified name is needed because the member template Rocket hides the class of the same
    // name.
    if (auto* rocket = fired ? fired->GetComponent<shackle::Rocket>() : nullptr) {
      rocket->Sign = Object_Sign;
      rocket->Target = Character->Position() + Vector3{0, 1, 0};
    }
    if (AS && ClipRocket) AS->PlayOneShot(ClipRocket);
    ++LengthOfRocket;
  }
  // Shots one and two leave the chase running; the third ends it and starts the 3 s break.
  if (LengthOfRocket >= kRocketsPerAttack) {
    Invoke("ResetRocket", kBreakSeconds);
    Chase = false;
  }
}

}  // namespace shackle
