// The two-ball rig's spin and contacts.
#include "player/ModeRotationBall.h"

#include "enemies/Barrel.h"
#include "enemies/BreakSteps.h"
#include "enemies/Police.h"
#include "level/MainGame.h"
#include "platform/input/Input.h"
#include "platform/store/SavedProgress.h"
#include "player/Character.h"

namespace shackle {

// Turns a held press into a spin value that swings the balls outward and gives the rig its turn.
// OnFrame keeps Drag and OffSetSpeed up to date, places the rig on the prisoner and moves balls
// and colliders; OnPhysicsStep turns the body from the same two values. OnContactBegin picks the
// effect from the tag of the struck object, and for officers also reads Drag. OnCreate has to fill
// SC and OffSetColliderPosition before the colliders can follow the balls.
SHACKLE_COMPONENT(ModeRotationBall)

void ModeRotationBall::Describe(ClassBuilder<ModeRotationBall>& c) {
  SHACKLE_FIELD(c, Slash_Fire);
  SHACKLE_FIELD(c, Smoke);
  SHACKLE_FIELD(c, Smoke_Toon);
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, Boss_Helicopter);
  SHACKLE_FIELD(c, AllPolice);
  SHACKLE_FIELD(c, PointOpen);
  SHACKLE_FIELD(c, PointClose);
  SHACKLE_FIELD(c, AllBall);
  SHACKLE_FIELD(c, RB);
  SHACKLE_FIELD(c, Speed);
  SHACKLE_FIELD(c, OffSetSpeed);
  SHACKLE_FIELD(c, OffSetColliderPosition);
  SHACKLE_FIELD(c, Drag);
  SHACKLE_FIELD(c, StopPlayClip);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, ClipWalls);
  SHACKLE_FIELD(c, ClipCage);
  SHACKLE_FIELD(c, MG);
  SHACKLE_OPERATION(c, ReloadPlayClip);
}

void ModeRotationBall::OnCreate() {
  Engine& engine = GetEngine();
  SceneObject& self = Object();
  if (!AS) AS = self.GetComponent<AudioSource>();
  Boss_Helicopter = engine.FindWithTag("Helicopter");
  FindPolice();
  MG = MainGame::Find(engine);
  if (MG && MG->Character) Character = MG->Character;
  if (!Character) Character = engine.FindWithTag("Character");
  if (!RB) RB = self.GetComponent<Body>();
  SC.clear();
  for (SphereCollider* sphere : self.GetComponents<SphereCollider>()) SC.emplace_back(sphere);
  if (!PointClose.empty() && PointClose[0] && !SC.empty())
    OffSetColliderPosition = PointClose[0]->LocalPosition().z - SC[0]->Center.z;
}

void ModeRotationBall::FindPolice() {
  AllPolice.clear();
  for (SceneObject* officer : GetEngine().FindAllWithTag("Police")) AllPolice.emplace_back(*officer);
}

bool ModeRotationBall::PrisonerOutOfPlay() const {
  const auto* prisoner = Character ? Character->GetComponent<shackle::Character>() : nullptr;
  return prisoner && (prisoner->Win || prisoner->IsWasted);
}

void ModeRotationBall::MoveBalls(bool open, float dt) {
  const std::vector<ObjectRef>& points = open ? PointOpen : PointClose;
  const float ballSpeed = open ? kOpenSpeed : kCloseSpeed;
  for (size_t i = 0; i < AllBall.size() && i < points.size(); ++i) {
    SceneObject* ball = AllBall[i].Get();
    const SceneObject* point = points[i].Get();
    if (!ball || !point) continue;
    const Vector3 at = ball->LocalPosition(), to = point->LocalPosition();
    // Swinging out lifts the ball to the open point's height; pulling in keeps the height it has.
    const Vector3 goal{at.x, open ? to.y : at.y, to.z};
    ball->SetLocalPosition(MoveTowards(at, goal, ballSpeed * dt));
    if (i < SC.size() && SC[i]) {
      // Ball 0's offset serves both sides, mirrored by the sign of z. If its closed point is at
      // -1.5 and its collider centre at -1.2, the offset is -0.3: a closed point at -1.5 then
      // gives -1.2, and one at 1.5 gives 1.2.
      const float z = to.z < 0 ? to.z - OffSetColliderPosition : to.z + OffSetColliderPosition;
      const Vector3 centre = SC[i]->Center;
      SC[i]->Center = MoveTowards(centre, {centre.x, centre.y, z}, kColliderSpeed * dt);
    }
  }
}

void ModeRotationBall::OnFrame() {
  Engine& engine = GetEngine();
  if (AS) {
    // Read each frame, so a changed setting takes effect at once; values other than 0 and 1 leave
    // Mute as it is.
    const int sound = Saved(engine).GetInt("Sound", 1);
    if (sound == 0) AS->Mute = true;
    else if (sound == 1) AS->Mute = false;
  }
  const float dt = DeltaTime();
  if (PrisonerOutOfPlay()) {
    // Dropping the press lets the code below wind the spin down, while the rig no longer follows
    // the prisoner.
    Drag = false;
  } else {
    if (Character) Object().SetPosition(Character->Position());
    const Input& input = engine.Service<Input>();
    // Drag is also set before the level starts; a press held until then begins to spin without a
    // second press.
    if (input.PointerPressed()) Drag = true;
    else if (input.PointerReleased()) Drag = false;
    if (Drag) {
      if (MG && MG->StartGame) {
        // With Speed 100 the target is 500, reached from rest in 0.4 s; the way back down takes
        // 0.2 s.
        OffSetSpeed = MoveTowards(OffSetSpeed, Speed * 5.0f, kSpinUpRate * dt);
        MoveBalls(true, dt);
      }
      return;
    }
  }
  // Pulling in ends with the spin: from 500 that gives the balls 0.2 s, about 0.8 units of travel
  // at kCloseSpeed.
  if (OffSetSpeed > 0.0f) {
    OffSetSpeed = MoveTowards(OffSetSpeed, 0.0f, kSpinDownRate * dt);
    MoveBalls(false, dt);
  }
}

void ModeRotationBall::OnPhysicsStep() {
  if (!RB) return;
  // The rig rides with the prisoner: only its turn is its own.
  RB->SetVelocity({});
  // The spin value is scaled by the step length, so 500 at a 0.02 s step sets an angular velocity
  // of 10.
  if (Drag || OffSetSpeed > 0.0f) RB->SetAngularVelocity({0, OffSetSpeed * DeltaTime(), 0});
  else RB->SetAngularVelocity({});
}

// Several bricks struck in one swing share one sound and one haptic: the flag blocks repeats until
// ReloadPlayClip clears it 0.5 s later. The haptic does not depend on a clip being set.
void ModeRotationBall::WallClip() {
  if (StopPlayClip) return;
  if (AS && ClipWalls) AS->PlayOneShot(ClipWalls);
  HubHaptic(GetEngine(), "Medium");
  StopPlayClip = true;
  Invoke("ReloadPlayClip", kClipGuardSeconds);
}

void ModeRotationBall::OnContactBegin(const ContactEvent& contact) {
  if (!MG || !MG->StartGame || !contact.other) return;
  SceneObject& other = *contact.other;
  const Vector3 contactPoint = contact.pointCount > 0 ? contact.points[0] : Object().Position();
  // The rig's wall sound and haptic come together under its own guard, so the break steps make neither.
  BreakHit hit = BreakHit::From(Object().Position(), Smoke, AS.Get(), AudioClipRef{});
  hit.haptic = "";

  if (other.CompareTag("Bricks") || other.CompareTag("Tower")) {
    WallClip();
    if (other.CompareTag("Bricks")) BurstWall(other, hit);
    else CollapseTower(other, hit);
    FindPolice();
  } else if (other.CompareTag("Prison_Accessories")) {
    ShatterFurniture(other, hit);
    FindPolice();
  } else if (other.CompareTag("Cage")) {
    // Spinning balls ring a cage at any speed.
    RingCage(other, kCageRingSpeed, contactPoint, AS.Get(), ClipCage, Slash_Fire);
  } else if (other.CompareTag("Police")) {
    const bool lost = MG->Lose;
    const auto* prisoner = Character ? Character->GetComponent<shackle::Character>() : nullptr;
    // KnockOut stands last in the test so that it runs only with a press held, the level not lost
    // and the prisoner not yet through. A rig that is merely spinning down leaves officers
    // standing, while the wall branch above has no such condition.
    if (Drag && !lost && !(prisoner && prisoner->Win) && KnockOut(other, Character.Get(), Smoke_Toon, contactPoint))
      FindPolice();
  } else if (other.CompareTag("Barrel")) {
    if (auto* barrel = other.GetComponent<Barrel>()) barrel->ShowTNT();
  } else if (other.CompareTag("Door")) {
    BlowDoor(other, Character ? Character->Position() : Object().Position());
  }
}

}  // namespace shackle
