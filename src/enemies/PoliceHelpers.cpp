// What every state of an officer uses: the prisoner as the officer sees him, the level's state, the
// navigation agent, the poses and triggers, colliders and layers, the follow camera.
#include "enemies/Police.h"

#include "level/MainGame.h"
#include "platform/core/Core.h"

namespace shackle {

// ---- Helpers --------------------------------------------------------------------------------------

PrisonerDuty* Police::Prisoner() const { return Character ? Character->GetComponent<PrisonerDuty>() : nullptr; }

bool Police::PrisonerWasted() const {
  auto* prisoner = Prisoner();
  return prisoner && prisoner->IsCaught();
}

bool Police::PrisonerInvisible() const {
  auto* prisoner = Prisoner();
  return prisoner && prisoner->IsHiddenFromPolice();
}

bool Police::LevelLost() const { return MG && MG->Lose; }

bool Police::InGuideScene() const { return MG && MG->SceneGuide; }

Vector3 Police::FlatPrisonerPoint() const {
  Vector3 own = Object().Position();
  if (!Character) return own;
  Vector3 p = Character->Position();
  return {p.x, own.y, p.z};
}

float Police::FlatDistance() const { return Distance(Object().Position(), FlatPrisonerPoint()); }

void Police::StartRunning() {
  if (CameraCues* camera = Camera()) camera->StartZoomOut();  // the view widens while anyone runs after him
  SetPose(false, true);
  if (Types == Type::Boss_Trawl) {
    ShowLauncher(true);
    LauncherTo("RPG_Running");
  }
  SetSpeed(RunningSpeed);
}

void Police::SetPose(bool walking, bool running) {
  if (!AM) return;
  bool rpg = Types == Type::Boss_Trawl;
  AM->SetBool(rpg ? "Walking With RPG" : "Walking", walking);
  AM->SetBool(rpg ? "Running With RPG" : "IsRunning", running);
}

void Police::SetTrigger(const char* trigger) {
  if (AM) AM->SetTrigger(trigger);
}

void Police::SetColliders(const std::vector<Ref<Collider>>& colliders, bool on) {
  for (const Ref<Collider>& collider : colliders)
    if (collider) collider->SetEnabled(on);
}

void Police::SetSubtreeLayer(SceneObject& object, int layer) {
  // Colliders take their own object's layer, so the whole figure moves.
  object.SetLayer(layer);
  for (SceneObject* child : object.Children()) SetSubtreeLayer(*child, layer);
}

void Police::SetSpeed(float speed) {
  if (NMA) NMA->Speed = speed;
}

bool Police::AgentRunning() const { return NMA && NMA->Enabled() && !NMA->IsStopped(); }

void Police::SetDestination(Vector3 destination) {
  if (NMA && NMA->Enabled()) NMA->SetDestination(destination);
}

void Police::Show(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}

CameraCues* Police::Camera() const { return GetEngine().FindComponent<CameraCues>(); }

}  // namespace shackle
