// Prisons: registering a marker, opening, sending the freed prisoners to the car, and blowing a wall out
// for the hub's skip-level reward.
#include "enemies/Prison.h"

#include "enemies/BreakSteps.h"
#include "enemies/Cage.h"
#include "enemies/ExplosionForce.h"
#include "enemies/Prisonnier.h"
#include "enemies/WayPoint.h"
#include "level/faces/GetawayCar.h"
#include "level/faces/PrisonerDuty.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"

namespace shackle {

SHACKLE_COMPONENT(Prison)

void Prison::Describe(ClassBuilder<Prison>& c) {
  SHACKLE_FIELD(c, Prisonnier);
  SHACKLE_FIELD(c, Cage);
  SHACKLE_FIELD(c, Vehicle);
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, IsOpen);
  SHACKLE_OPERATION(c, Open);
  SHACKLE_OPERATION(c, GoEscape);
}

void Prison::OnStart() {
  Engine& engine = GetEngine();
  Vehicle = engine.FindWithTag("Vehicle");
  Character = engine.FindWithTag("Character");
  // One marker per prison: the first listed prisoner stands for all of them.
  if (WayPoint* markers = WayPoint::Way_Point)
    for (const ObjectRef& prisoner : Prisonnier)
      if (prisoner) {
        markers->Search(prisoner.Get());
        break;
      }
}

void Prison::Open() {
  if (IsOpen) return;
  Invoke("GoEscape", kEscapeDelay);
  // The car and the prisoner may have been spawned after this prison started.
  if (!Character) Character = GetEngine().FindWithTag("Character");
  PrisonerDuty* player = Character ? Character->GetComponent<PrisonerDuty>() : nullptr;
  for (const ObjectRef& prisoner : Prisonnier) {
    if (!prisoner) continue;
    if (auto* highlight = prisoner->GetComponent<Highlight>()) GetEngine().Destroy(highlight);
    if (auto* role = prisoner->GetComponent<shackle::Prisonnier>()) role->OutOfPrison = true;
    if (player) player->GoToVehicle();
  }
  for (const ObjectRef& cage : Cage)
    if (cage)
      if (auto* bars = cage->GetComponent<shackle::Cage>()) bars->DownCage();
  if (player) player->SoundEscape();
  IsOpen = true;
}

void Prison::GoEscape() {
  if (!Vehicle) Vehicle = GetEngine().FindWithTag("Vehicle");
  const GetawayCar* car = Vehicle ? Vehicle->GetComponent<GetawayCar>() : nullptr;
  Vector3 beside;
  if (!car || !car->BoardingPoint(beside)) return;
  for (const ObjectRef& prisoner : Prisonnier)
    if (prisoner)
      if (auto* role = prisoner->GetComponent<shackle::Prisonnier>()) role->GoToVehicle(beside);
}

std::vector<SceneObject*> Prison::Walls() const {
  std::vector<SceneObject*> walls;
  for (SceneObject* child : Object().Children())
    if (child->CompareTag("Bricks")) walls.push_back(child);
  return walls;
}

void Prison::BlowOutWall(SceneObject& wall, const TemplateRef& smoke) {
  Engine& engine = GetEngine();
  if (SceneObject* dust = engine.Instantiate(smoke, wall.Position(), wall.Rotation()))
    if (auto* effect = dust->GetComponentInChildren<ParticleEffect>(true)) effect->SetShapeScale(wall.LocalScale());

  // Every brick is a plain piece here (no metal groups), all pushed from the middle of the prison.
  const auto* setting = wall.GetComponent<ExplosionForce>();
  const float force = setting ? setting->Force : 0.0f;
  const Vector3 centre = Object().Position();
  const std::vector<SceneObject*> bricks = wall.Children();  // a copy: loosening detaches
  for (size_t i = 0; i < bricks.size(); ++i) LoosenPiece(*bricks[i], force, centre, i == 0);

  Open();
  if (auto* mesh = wall.GetComponent<MeshRenderer>()) mesh->SetEnabled(false);
  // Disabled first so the wall stops blocking now; the components themselves go at the frame's end.
  if (auto* box = wall.GetComponent<BoxCollider>()) {
    box->SetEnabled(false);
    engine.Destroy(box);
  }
  if (auto* obstacle = wall.GetComponent<NavObstacle>()) {
    obstacle->SetEnabled(false);
    engine.Destroy(obstacle);
  }
  engine.Destroy(&wall, kBlownWallLifetime);
}

}  // namespace shackle
