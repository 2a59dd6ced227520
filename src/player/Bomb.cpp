// The wrecking ball: settling, the sound rule, the contact handler and the release at the escape.
#include "player/Bomb.h"

#include <algorithm>

#include "enemies/BreakSteps.h"
#include "enemies/Police.h"
#include "level/MainGame.h"
#include "platform/nav/NavService.h"
#include "platform/store/SavedProgress.h"
#include "player/Character.h"

namespace shackle {

SHACKLE_COMPONENT(Bomb)

void Bomb::Describe(ClassBuilder<Bomb>& c) {
  SHACKLE_FIELD(c, Slash_Fire);
  SHACKLE_FIELD(c, Smoke);
  SHACKLE_FIELD(c, Smoke_Toon);
  SHACKLE_FIELD(c, Connect);
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, Boss_Helicopter);
  SHACKLE_FIELD(c, AllPolice);
  SHACKLE_FIELD(c, RB);
  SHACKLE_FIELD(c, OffSetPosition);
  SHACKLE_FIELD(c, OriginalPosition);
  SHACKLE_FIELD(c, OriginalRotation);
  SHACKLE_FIELD(c, UnConnect);
  SHACKLE_FIELD(c, FreezRotation);
  SHACKLE_FIELD(c, StopVelocity);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, ClipWalls);
  SHACKLE_FIELD(c, ClipCage);
  SHACKLE_FIELD(c, MG);
  SHACKLE_OPERATION(c, UnConnectRope);
}

namespace {

constexpr Freeze kNoRoll = Freeze::RotationX | Freeze::RotationZ;

}  // namespace

void Bomb::OnCreate() {
  Engine& engine = GetEngine();
  RB = Object().GetComponent<Body>();
  if (RB && FreezRotation) RB->Constraints = kNoRoll;
  StartRoutine(Settle());
  AS = Object().GetComponent<AudioSource>();
  Boss_Helicopter = engine.FindWithTag("Helicopter");
  FindPolice();
  MG = MainGame::Find(engine);
  if (MG && MG->Character) Character = MG->Character;
  // A scene without a hub (or a hub that has not spawned its prisoner) still has the tagged prisoner.
  if (!Character) Character = engine.FindWithTag("Character");
}

Routine Bomb::Settle() {
  co_await Seconds(float(kSettleDelay));
  StopVelocity = true;
}

void Bomb::FindPolice() {
  AllPolice.clear();
  for (SceneObject* officer : GetEngine().FindAllWithTag("Police")) AllPolice.emplace_back(*officer);
}

void Bomb::OnFrame() {
  if (AS) {
    const int sound = Saved(GetEngine()).GetInt("Sound", 1);
    if (sound == 0) AS->Mute = true;
    else if (sound == 1) AS->Mute = false;
  }
  if (StopVelocity && RB && RB->Velocity().y >= kSettledFallSpeed) {
    // From here on the ball slides at this height; the prisoner's ball point keeps where it lies.
    RB->Constraints = FreezRotation ? (Freeze::PositionY | kNoRoll) : Freeze::PositionY;
    if (SceneObject* point = PointChildBall()) point->SetLocalPosition(Object().Position() - Character->Position());
    StopVelocity = false;
  }
}

SceneObject* Bomb::PointChildBall() const {
  if (!Character) return nullptr;
  if (const auto* role = Character->GetComponent<shackle::Character>(); role && role->PointChildBall)
    return role->PointChildBall.Get();
  return Character->FindChild("PointChildBall");
}

bool Bomb::MayKnockOut() const {
  if (UnConnect || (MG && MG->Lose)) return false;
  if (Character)
    if (const auto* prisoner = Character->GetComponent<shackle::Character>(); prisoner && prisoner->Win) return false;
  return RB && std::max(RB->Speed(), speedBeforeStep_) >= kOfficerHitSpeed;
}

void Bomb::OnPhysicsStep() {
  // Contacts arrive after the world has stepped, when a blow has already taken the ball's speed: the
  // strike is judged by the speed it came in with.
  speedBeforeStep_ = RB ? RB->Speed() : 0.0f;
}

void Bomb::OnContactBegin(const ContactEvent& contact) {
  if (!MG || !MG->StartGame || !contact.other) return;
  SceneObject& other = *contact.other;
  const Vector3 contactPoint = contact.pointCount > 0 ? contact.points[0] : Object().Position();
  BreakHit hit;
  hit.origin = Object().Position();
  hit.smoke = Smoke;
  hit.audio = AS.Get();
  hit.clipWalls = ClipWalls;

  if (other.CompareTag("Bricks")) {
    BurstWall(other, hit);
    FindPolice();
  } else if (other.CompareTag("Tower")) {
    CollapseTower(other, hit);
    FindPolice();
  } else if (other.CompareTag("Prison_Accessories")) {
    ShatterFurniture(other, hit);
    FindPolice();
  } else if (other.CompareTag("Cage")) {
    RingCage(other, contact.relativeVelocity.Length(), contactPoint, AS.Get(), ClipCage, Slash_Fire);
  } else if (other.CompareTag("Police")) {
    if (MayKnockOut() && KnockOut(other, Character.Get(), Smoke_Toon, contactPoint)) FindPolice();
  } else if (other.CompareTag("Door")) {
    BlowDoor(other, Character ? Character->Position() : Object().Position());
  }
  // Barrels answer the ball themselves (they watch for the "Bomb" tag); anything else is left alone.
}

void Bomb::UnConnectRope() {
  if (auto* obstacle = Object().GetComponent<NavObstacle>()) obstacle->SetEnabled(true);
  SceneObject* end = Connect.Get();
  if (!end) return;
  // With a body of its own the piece takes the rope's end over, so the ball no longer hangs on it.
  if (!end->GetComponent<Body>()) end->AddComponent<Body>();
  if (auto* box = end->GetComponent<BoxCollider>()) box->SetEnabled(true);
  end->SetParent(nullptr);
}

}  // namespace shackle
