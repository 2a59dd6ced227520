// Prisons: registering a marker, opening, and sending the freed prisoners to the car.
#include "enemies/Prison.h"

#include "enemies/BreakSteps.h"
#include "enemies/Cage.h"
#include "enemies/Prisonnier.h"
#include "enemies/WayPoint.h"
#include "platform/render/Highlight.h"
#include "player/Vehicle.h"

namespace shackle {

SHACKLE_COMPONENT(Prison)

void Prison::Describe(ClassBuilder<Prison>& c) {
  c.Field("Prisonnier", &Prison::Prisonnier);
  c.Field("Cage", &Prison::Cage);
  c.Field("Vehicle", &Prison::Vehicle);
  c.Field("Character", &Prison::Character);
  c.Field("IsOpen", &Prison::IsOpen);
  c.Operation("Open", &Prison::Open);
  c.Operation("GoEscape", &Prison::GoEscape);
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
  for (const ObjectRef& prisoner : Prisonnier) {
    if (!prisoner) continue;
    if (auto* highlight = prisoner->GetComponent<Highlight>()) GetEngine().Destroy(highlight);
    if (auto* role = prisoner->GetComponent<shackle::Prisonnier>()) role->OutOfPrison = true;
    if (Character) CallOperationOn(*Character, "Character", "GoToVehicle");
  }
  for (const ObjectRef& cage : Cage)
    if (cage)
      if (auto* bars = cage->GetComponent<shackle::Cage>()) bars->DownCage();
  if (Character) CallOperationOn(*Character, "Character", "SoundEscape");
  IsOpen = true;
}

void Prison::GoEscape() {
  if (!Vehicle) Vehicle = GetEngine().FindWithTag("Vehicle");
  const shackle::Vehicle* car = Vehicle ? Vehicle->GetComponent<shackle::Vehicle>() : nullptr;
  if (!car || !car->PointVehicle) return;
  const Vector3 beside = car->PointVehicle->Position();
  for (const ObjectRef& prisoner : Prisonnier)
    if (prisoner)
      if (auto* role = prisoner->GetComponent<shackle::Prisonnier>()) role->GoToVehicle(beside);
}

}  // namespace shackle
