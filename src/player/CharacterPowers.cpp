// The four powers the prisoner carries himself: the tornado and the cyclops laser while a press is
// held, the police disguise worn while none is, and the projectile thrown at every chasing officer.
// They break things with the break steps every weapon shares, from where he stands.
#include <algorithm>

#include "enemies/Barrel.h"
#include "enemies/BreakSteps.h"
#include "enemies/Police.h"
#include "level/MainGame.h"
#include "level/SavedKeys.h"
#include "platform/animation/Animation.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"
#include "player/Character.h"
#include "player/PlayerController.h"
#include "player/Ricochet.h"

namespace shackle {

namespace {

constexpr float kTornadoSpinDegrees = 2000.0f;  // his look turns this fast while the tornado spins
constexpr float kTornadoOfficerReach = 2.0f;    // officers are swept up only this close
constexpr float kLaserLength = 20.0f;
constexpr float kLaserCloseSweep = 4.0f;        // officers this close fall whenever the beam hits
constexpr float kLaserDoorReach = 10.0f;
constexpr float kLaserDoorImpulse = 5.0f;
constexpr float kWallForceScale = 10.0f;        // the powers throw wall pieces ten times harder
constexpr float kDisguisePuffHeight = 2.0f;
constexpr double kClipGuardSeconds = 0.5;
constexpr double kJoystickLockSeconds = 0.2;

// The object a collider stands for: its body's (an officer's capsules are children of him), else its
// own (walls, towers and furniture carry their colliders themselves).
SceneObject& Owner(Collider& collider) {
  Body* body = collider.AttachedBody();
  return body ? body->Object() : collider.Object();
}

// The distinct owners of the colliders an overlap found, in the order found.
std::vector<SceneObject*> Owners(const std::vector<Collider*>& colliders) {
  std::vector<SceneObject*> owners;
  for (Collider* c : colliders) {
    SceneObject& owner = Owner(*c);
    if (!owner.IsDestroying() && std::find(owners.begin(), owners.end(), &owner) == owners.end())
      owners.push_back(&owner);
  }
  return owners;
}

Police* StandingOfficer(SceneObject& object) {
  if (!object.CompareTag("Police")) return nullptr;
  Police* police = object.GetComponent<Police>();
  return police && !police->DeathPolice && !police->Dive ? police : nullptr;
}

void Show(const ObjectRef& object, bool shown) {
  if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

}  // namespace

int Character::ClothPoliceIndex(int policeType) {
  // Nothing and Normal share the plain uniform; each boss kind has its own, in kind order.
  if (policeType < 0 || policeType > int(MainGame::Type::Boss_Summons)) return -1;
  return std::max(0, policeType - 1);
}

SceneObject* Character::LevelOutfit() const {
  const Engine& engine = GetEngine();
  const MainGame* hub = MainGame::Find(const_cast<Engine&>(engine));
  int kind = int(MainGame::Type::Normal);
  if (hub) {
    const int level = Saved(const_cast<Engine&>(engine)).GetInt(keys::kLengthDataPolice);
    if (level >= 0 && level < int(hub->PoliceTypes.size())) kind = int(hub->PoliceTypes[size_t(level)]);
  }
  const int index = ClothPoliceIndex(kind);
  if (index < 0 || index >= int(ClothPolice.size())) return nullptr;
  return ClothPolice[size_t(index)].Get();
}

void Character::ManageClothPolice(bool Enabled) {
  if (SceneObject* outfit = LevelOutfit(); outfit && outfit->ActiveSelf() != Enabled) outfit->SetActive(Enabled);
}

void Character::PuffOutfits(bool shownOnes) {
  if (!FX_ModePolice) return;
  // One puff for the level's outfit as it comes on or off; the outfits of other kinds never change.
  SceneObject* outfit = LevelOutfit();
  if (!outfit || outfit->ActiveSelf() != shownOnes) return;
  const Vector3 p = Object().Position();
  GetEngine().Instantiate(FX_ModePolice, {p.x, kDisguisePuffHeight, p.z}, Quaternion(), &Object());
}

void Character::EquipTornado() {
  ModeTornado = true;
  if (AS) AS->Volume = 0.5f;  // his own sounds play at half volume inside the tornado
}

void Character::EquipCyclops() {
  ModeCyclops = true;
  Show(PointLaser, true);
  Show(Laser_Glasses, true);
}

// ---- The press ---------------------------------------------------------------------------------------

void Character::PowersOnPress(bool pressed) {
  Engine& engine = GetEngine();
  if (pressed) {
    if (ModePolice) {
      // He moves: the disguise comes off and the police can see him.
      PuffOutfits(true);
      InvisibleFromPolice = false;
      ManageClothPolice(false);
      Show(ClothCharacter, true);
    }
    return;
  }
  if (ModePolice) {
    PuffOutfits(false);
    Show(ClothCharacter, false);
    ManageClothPolice(true);
    InvisibleFromPolice = true;
    AllPolice.clear();
    bool chased = false;
    for (SceneObject* officer : engine.FindAllWithTag("Police")) {
      AllPolice.emplace_back(*officer);
      if (const auto* police = officer->GetComponent<Police>(); police && police->Chase) chased = true;
    }
    if (chased && AS && ClipHideUP) AS->PlayOneShot(ClipHideUP);
  }
  if (ModeTornado) {
    ActiveTornado = false;
    Show(FX_Tornado, false);
  }
  if (ModeCyclops) {
    Show(FX_Laser, false);
    Show(FX_LaserHit, false);
  }
}

void Character::PowersFrame() {
  if (!PC || !PC->LevelStarted()) return;
  if (IsDrag) {
    if (ModeTornado) {
      if (!ActiveTornado) {
        ActiveTornado = true;
        Show(FX_Tornado, true);
      }
      tornadoSpin_ = std::fmod(tornadoSpin_ + kTornadoSpinDegrees * DeltaTime(), 360.0f);
    }
    if (ModeCyclops) {
      if (AM && !AM->GetBool("Idle Cyclops")) AM->SetBool("Idle Cyclops", true);
      Show(FX_Laser, true);
    }
  } else if (ModeCyclops && AM && AM->GetBool("Idle Cyclops")) {
    AM->SetBool("Idle Cyclops", false);
  }
}

void Character::OnLateFrame() {
  // The pose writes his look's rotation whenever it moves him, so the tornado's turn is laid over what
  // the pose left; when the pose wrote nothing this frame, over what it left before.
  SceneObject* look = ClothCharacter.Get();
  if (!look) return;
  if (!(ModeTornado && ActiveTornado)) {
    if (spinning_ && look->LocalRotation() == spinWritten_) look->SetLocalRotation(spinBase_);
    spinning_ = false;
    return;
  }
  const Quaternion now = look->LocalRotation();
  if (!spinning_ || !(now == spinWritten_)) spinBase_ = now;
  spinWritten_ = spinBase_ * Quaternion::AngleAxis(tornadoSpin_, Vector3::Up());
  look->SetLocalRotation(spinWritten_);
  spinning_ = true;
}

// ---- The physics step --------------------------------------------------------------------------------

void Character::PowersStep() {
  if (ModeAttackPolice) ManageAttackPolice(TypeOfAttack);
  if (!IsDrag) return;
  if (ModeTornado) ManageTornado();
  else if (ModeCyclops) ManageCyclops();
}

void Character::PowerBreak(SceneObject& target) {
  BreakHit hit = BreakHit::From(Object().Position(), Smoke, AS.Get(), ClipWalls);
  hit.wallForceScale = kWallForceScale;
  // The guard flag lets the break steps play the wall sound only while it is clear, then sets it.
  const bool wasFree = !StopPlayClip;
  hit.wallClipPlayed = &StopPlayClip;
  if (target.CompareTag("Bricks")) {
    BurstWall(target, hit);
  } else if (target.CompareTag("Tower")) {
    CollapseTower(target, hit);
  } else if (target.CompareTag("Prison_Accessories")) {
    // Furniture brings its own sound, under the same guard.
    if (!wasFree) hit.audio = nullptr;
    ShatterFurniture(target, hit);
    StopPlayClip = true;
  }
  if (wasFree && StopPlayClip) Invoke("ReloadPlayClip", kClipGuardSeconds);
}

bool Character::PowerKnockOut(SceneObject& officer) {
  if (!StandingOfficer(officer)) return false;
  return KnockOut(officer, &Object(), TemplateRef{}, officer.Position());
}

void Character::ManageTornado() {
  Engine& engine = GetEngine();
  const Vector3 here = Object().Position();
  const auto colliders = Physics::OverlapSphere(engine, here, RadiusTornado, kAllLayers, false);
  for (SceneObject* target : Owners(colliders)) {
    // An earlier break this step may have taken it (a wall's pieces, its emptied object).
    if (target->IsDestroying() || &target->Root() == &Object().Root()) continue;
    if (target->CompareTag("Bricks") || target->CompareTag("Tower") || target->CompareTag("Prison_Accessories")) {
      PowerBreak(*target);  // its collider goes at once, so later steps no longer find it
    } else if (target->CompareTag("Police")) {
      const Vector3 p = target->Position();
      if (Distance(Vector3{p.x, here.y, p.z}, here) <= kTornadoOfficerReach) PowerKnockOut(*target);
    }
  }
}

void Character::ManageCyclops() {
  Engine& engine = GetEngine();
  SceneObject& self = Object();
  const Vector3 here = self.Position();
  Vector3 aim = PointLaser ? PointLaser->Position() - here : self.Forward();
  if (aim.LengthSquared() < 1e-8f) aim = self.Forward();
  // His own colliders are on his layer; the beam starts inside them.
  const uint32_t mask = Physics::AllLayersBut({self.Layer()});
  Physics::RayHit hit;
  if (!Physics::Raycast(engine, here + Vector3{0, 1, 0}, aim.Normalized(), kLaserLength, mask, hit, false)) {
    Show(FX_LaserHit, false);
    return;
  }
  SceneObject* struck = hit.body ? &hit.body->Object() : hit.object;
  Hit_Laser = hit.point;
  Hit_LaserObject = struck ? ObjectRef(*struck) : ObjectRef();
  if (SceneObject* glow = FX_LaserHit.Get()) {
    glow->SetPosition(hit.point);
    Show(FX_LaserHit, true);
  }

  // The close sweep: officers near him fall whatever the beam struck, and he turns to face each.
  for (SceneObject* officer : Owners(Physics::OverlapSphere(engine, here, kLaserCloseSweep, uint32_t(MaskPolice)))) {
    if (!StandingOfficer(*officer)) continue;
    const Vector3 p = officer->Position();
    self.LookAt({p.x, here.y, p.z});
    PowerKnockOut(*officer);
    if (!UnRotateJoyStick) {
      UnRotateJoyStick = true;
      Invoke("EnabledRotateJoyStick", kJoystickLockSeconds);
    }
  }

  if (!struck || struck->IsDestroying()) return;
  if (struck->CompareTag("Bricks") || struck->CompareTag("Tower") || struck->CompareTag("Prison_Accessories")) {
    PowerBreak(*struck);
  } else if (struck->CompareTag("Cage")) {
    engine.Instantiate(Slash_Fire, hit.point, Quaternion());
  } else if (struck->CompareTag("Police")) {
    PowerKnockOut(*struck);
  } else if (struck->CompareTag("Barrel")) {
    if (auto* barrel = struck->GetComponent<Barrel>()) barrel->ShowTNT();
  } else if (struck->CompareTag("Door")) {
    const Vector3 d = struck->Position();
    if (Distance({d.x, here.y, d.z}, here) <= kLaserDoorReach) {
      if (auto* body = struck->GetComponent<shackle::Body>()) {
        body->Kinematic = false;
        body->AddForce(self.Forward() * kLaserDoorImpulse, ForceMode::Impulse);
      }
      struck->SetTag("Untagged");
    }
  }
}

void Character::ManageAttackPolice(int Type) {
  if (Type != 0 && Type != 1) return;
  Engine& engine = GetEngine();
  const Vector3 here = Object().Position();
  for (SceneObject* officer : Owners(Physics::OverlapSphere(engine, here, Radius, uint32_t(MaskPolice)))) {
    if (!officer->CompareTag("Police")) continue;
    auto* police = officer->GetComponent<Police>();
    if (!police || !police->Chase || police->Determining || police->DeathPolice) continue;
    if (AM) AM->SetTrigger("Throw");
    if (AS && ClipShuriken) AS->PlayOneShot(ClipShuriken);
    const Vector3 from = Hand ? Hand->Position() : here + Vector3{0, 1.25f, 0};
    SceneObject* thrown = engine.Instantiate(Ricochet, from, Quaternion());
    police->Determining = true;
    if (auto* projectile = thrown ? thrown->GetComponent<shackle::Ricochet>() : nullptr) {
      projectile->Target = *officer;
      projectile->Penetrate = Type == 1;
    }
  }
}

}  // namespace shackle
