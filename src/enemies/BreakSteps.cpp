// The break steps every weapon shares: wall burst, tower collapse, furniture shatter, cage ring, door
// blow-off, and the alerts to the police and the helicopter.
#include "enemies/BreakSteps.h"

#include <vector>

#include "enemies/Bricks.h"
#include "enemies/ExplosionForce.h"
#include "enemies/Helicopter.h"
#include "enemies/Police.h"
#include "enemies/Prison.h"
#include "enemies/PrisonAccessories.h"
#include "level/MainGame.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"

namespace shackle {

namespace {

constexpr float kPieceMass = 0.01f;
constexpr double kBrokenObjectLifetime = 4.0;  // the emptied wall or tower goes this long after the hit
constexpr float kDoorBlowForce = 50.0f;

// The children as they stand now: loosening a piece detaches it, which changes the list.
std::vector<SceneObject*> ChildrenInOrder(const SceneObject& object) { return object.Children(); }

// The dust cloud at a broken object; null when the breaker has none.
ParticleEffect* MakeSmoke(Engine& engine, const BreakHit& hit, const SceneObject& at) {
  SceneObject* smoke = engine.Instantiate(hit.smoke, at.Position(), at.Rotation());
  return smoke ? smoke->GetComponentInChildren<ParticleEffect>(true) : nullptr;
}

void PlayWallClip(const BreakHit& hit) {
  if (hit.wallClipPlayed) {
    if (*hit.wallClipPlayed) return;
    *hit.wallClipPlayed = true;
  }
  if (hit.audio && hit.clipWalls) hit.audio->PlayOneShot(hit.clipWalls);
}

// Takes away what made the object solid: its box collider and its navigation obstacle, at once.
void RemoveSolidity(SceneObject& object) {
  Engine& engine = object.GetEngine();
  if (auto* box = object.GetComponent<BoxCollider>()) {
    box->SetEnabled(false);  // stops blocking and being found now; the component goes at frame end
    engine.Destroy(box);
  }
  if (auto* obstacle = object.GetComponent<NavObstacle>()) {
    obstacle->SetEnabled(false);
    engine.Destroy(obstacle);
  }
}

float ForceOf(const SceneObject& object) {
  const auto* setting = object.GetComponent<ExplosionForce>();
  return setting ? setting->Force : 0.0f;
}

}  // namespace

void HubHaptic(Engine& engine, const std::string& type) {
  if (MainGame* hub = MainGame::Find(engine)) hub->Haptic(type);
}

void AlertPolice(Engine& engine) {
  for (SceneObject* officer : engine.FindAllWithTag("Police"))
    if (auto* police = officer->GetComponent<Police>()) police->ChaseCharacter();
}

void AlertHelicopter(Engine& engine) {
  if (SceneObject* object = engine.FindWithTag("Helicopter"))
    if (auto* helicopter = object->GetComponent<Helicopter>()) helicopter->ChaseCharacter();
}

void LoosenPiece(SceneObject& piece, float force, Vector3 origin, bool includesHaptic) {
  if (!piece.ActiveSelf()) piece.SetActive(true);
  piece.AddComponent<BoxCollider>();
  auto& body = piece.AddComponent<Body>();
  body.Mass = kPieceMass;
  if (force != 0.0f) body.AddExplosionForce(force, origin, 0.0f);
  auto& bricks = piece.AddComponent<Bricks>();
  bricks.IncludesHaptic = includesHaptic;  // before the piece starts, which is when it is read
  piece.SetParent(nullptr);
}

void BurstWall(SceneObject& wall, const BreakHit& hit) {
  Engine& engine = wall.GetEngine();
  PlayWallClip(hit);
  if (*hit.haptic) HubHaptic(engine, hit.haptic);
  if (ParticleEffect* dust = MakeSmoke(engine, hit, wall)) dust->SetShapeScale(wall.LocalScale());

  const bool hasForce = wall.GetComponent<ExplosionForce>() != nullptr;
  const float force = ForceOf(wall) * hit.wallForceScale;
  const std::vector<SceneObject*> children = ChildrenInOrder(wall);
  for (size_t i = 0; i < children.size(); ++i) {
    SceneObject& child = *children[i];
    if (!child.ActiveSelf()) child.SetActive(true);
    if (child.CompareTag("Metals")) {
      // A metal group stays on the wall; its pieces fly off one by one and none carries the haptic.
      for (SceneObject* metal : ChildrenInOrder(child)) LoosenPiece(*metal, force, hit.origin, false);
    } else {
      LoosenPiece(child, hasForce ? force : 0.0f, hit.origin, hit.piecesCarryHaptic && i == 0);
    }
  }

  if (SceneObject* parent = wall.Parent())
    if (auto* prison = parent->GetComponent<Prison>()) prison->Open();

  if (auto* mesh = wall.GetComponent<MeshRenderer>()) mesh->SetEnabled(false);
  RemoveSolidity(wall);
  engine.Destroy(&wall, kBrokenObjectLifetime);

  AlertPolice(engine);
  if (hit.alertHelicopter) AlertHelicopter(engine);
}

void CollapseTower(SceneObject& tower, const BreakHit& hit) {
  Engine& engine = tower.GetEngine();
  PlayWallClip(hit);
  if (*hit.haptic) HubHaptic(engine, hit.haptic);
  if (ParticleEffect* dust = MakeSmoke(engine, hit, tower)) {
    if (const auto* box = tower.GetComponent<BoxCollider>()) {
      dust->SetShapePosition(box->Center);
      dust->SetShapeScale(box->Size);
    }
  }
  const float force = ForceOf(tower);
  const std::vector<SceneObject*> children = ChildrenInOrder(tower);
  for (size_t i = 0; i < children.size(); ++i)
    LoosenPiece(*children[i], force, hit.origin, hit.piecesCarryHaptic && i == 0);

  RemoveSolidity(tower);
  engine.Destroy(&tower, kBrokenObjectLifetime);
  AlertPolice(engine);
  if (hit.alertHelicopter) AlertHelicopter(engine);
}

void ShatterFurniture(SceneObject& furniture, const BreakHit& hit) {
  Engine& engine = furniture.GetEngine();
  if (const auto* accessories = furniture.GetComponent<PrisonAccessories>())
    if (hit.audio && accessories->ClipExpload) hit.audio->PlayOneShot(accessories->ClipExpload);
  HubHaptic(engine, "Heavy");
  for (SceneObject* piece : ChildrenInOrder(furniture)) LoosenPiece(*piece, 0.0f, hit.origin, false);
  RemoveSolidity(furniture);
  engine.Destroy(&furniture);
  if (hit.alertHelicopter) AlertHelicopter(engine);
}

bool KnockOut(SceneObject& officer, SceneObject* point, const TemplateRef& puff, Vector3 contactPoint,
              bool alertHelicopter) {
  auto* police = officer.GetComponent<Police>();
  if (!police || police->DeathPolice) return false;
  Engine& engine = officer.GetEngine();
  if (police->Health > 0) engine.Instantiate(puff, contactPoint, Quaternion());
  police->Death(point);
  if (alertHelicopter) AlertHelicopter(engine);
  AlertPolice(engine);
  HubHaptic(engine, "Medium");
  return true;
}

bool RingCage(SceneObject& cage, float relativeSpeed, Vector3 contactPoint, AudioSource* audio,
              const AudioClipRef& clipCage, const TemplateRef& spark) {
  if (relativeSpeed < kCageRingSpeed) return false;
  Engine& engine = cage.GetEngine();
  if (audio && clipCage) audio->PlayOneShot(clipCage);
  HubHaptic(engine, "Medium");
  engine.Instantiate(spark, contactPoint, Quaternion());
  return true;
}

void BlowDoor(SceneObject& door, Vector3 from) {
  if (auto* body = door.GetComponent<Body>()) {
    body->Kinematic = false;
    body->AddExplosionForce(kDoorBlowForce, from, 0.0f);
  }
  door.SetTag("Untagged");
}

}  // namespace shackle
