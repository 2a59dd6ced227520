// Explosive barrels.
#include "enemies/Barrel.h"

#include <vector>

#include "enemies/BreakSteps.h"
#include "enemies/TNTDebris.h"
#include "level/SavedKeys.h"
#include "level/faces/CameraCues.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

// Turns a touched barrel into a blast and a set of loose fragments. A contact with something
// tagged Bomb or Character leads to ShowTNT, which spawns the blast, gives each child its own
// physics and detaches it, then cues the camera, updates the mission counter and destroys the
// barrel. The children have to be free before that last step, since they would go with their
// parent.
SHACKLE_COMPONENT(Barrel)

namespace {
constexpr float kFragmentMass = 0.01f;
constexpr float kFragmentLift = 2.0f;  // an upward force for one step, so fragments fly up and out
}  // namespace

void Barrel::Describe(ClassBuilder<Barrel>& c) {
  SHACKLE_FIELD(c, TNT);
  SHACKLE_FIELD(c, FX_Broken);
  SHACKLE_FIELD(c, Force);
  SHACKLE_FIELD(c, RB);
  SHACKLE_OPERATION(c, ShowTNT);
}

void Barrel::OnCreate() { RB = Object().GetComponent<Body>(); }

void Barrel::OnContactBegin(const ContactEvent& contact) {
  if (contact.other && (contact.other->CompareTag("Bomb") || contact.other->CompareTag("Character"))) ShowTNT();
}

void Barrel::ShowTNT() {
  SceneObject& barrel = Object();
  if (barrel.IsDestroying()) return;
  Engine& engine = GetEngine();
  const Vector3 center = barrel.Position();
  engine.Instantiate(TNT, center + Vector3{0, 1, 0}, Quaternion());

  // Works from a copy of the list, because detaching each fragment below changes the barrel's
  // children.
  const std::vector<SceneObject*> fragments = barrel.Children();
  for (SceneObject* fragment : fragments) {
    fragment->SetActive(true);
    auto& body = fragment->AddComponent<Body>();
    body.Mass = kFragmentMass;
    fragment->AddComponent<MeshCollider>();
    body.AddExplosionForce(Force, center, 0.0f);
    // With a mass of 0.01, a force of 2 accelerates the fragment by 2 / 0.01 = 200 units per
    // second squared for that step.
    body.AddForce(Vector3::Up() * kFragmentLift, ForceMode::Force);
    fragment->AddComponent<TNTDebris>();
    fragment->SetParent(nullptr);
    engine.Instantiate(FX_Broken, fragment->Position(), fragment->Rotation(), fragment);
  }

  if (auto* camera = engine.FindComponent<CameraCues>()) camera->ShowShake();
  ProgressStore& saved = Saved(engine);
  // Barrels count for the long daily mission only in the first mission set.
  if (saved.GetInt(keys::kLengthOfMissions) == 1)
    saved.AddInt(keys::kLengthMissionPanel03, 1);
  engine.Destroy(&barrel);
}

}  // namespace shackle
