// Freed prisoners: the run to the car, the stairs, the seat.
#include "enemies/Prisonnier.h"

#include "enemies/BreakSteps.h"
#include "level/MainGame.h"
#include "platform/render/Highlight.h"
#include "player/Vehicle.h"

namespace shackle {

SHACKLE_COMPONENT(Prisonnier)

void Prisonnier::Describe(ClassBuilder<Prisonnier>& c) {
  SHACKLE_FIELD(c, Vehicle);
  SHACKLE_FIELD(c, PointSetting);
  SHACKLE_FIELD(c, AnglePointSitting);
  SHACKLE_FIELD(c, PointVehicle);
  SHACKLE_FIELD(c, RunningToVehicle);
  SHACKLE_FIELD(c, ClimbStairs);
  SHACKLE_FIELD(c, GoToSitting);
  SHACKLE_FIELD(c, OutOfPrison);
  SHACKLE_FIELD(c, AM);
  SHACKLE_FIELD(c, NMA);
  SHACKLE_FIELD(c, MG);
}

namespace {
shackle::Vehicle* CarOf(const ObjectRef& vehicle) {
  return vehicle ? vehicle->GetComponent<shackle::Vehicle>() : nullptr;
}
}  // namespace

void Prisonnier::OnCreate() {
  SceneObject& self = Object();
  NMA = self.GetComponent<NavAgent>();
  AM = self.GetComponent<Animator>();
  MG = MainGame::Find(GetEngine());
  Vehicle = GetEngine().FindWithTag("Vehicle");
  if (!self.GetComponent<Highlight>()) self.AddComponent<Highlight>();
}

void Prisonnier::GoToVehicle(Vector3 point) {
  SceneObject& self = Object();
  if (AM) AM->SetBool("IsRunning", true);
  self.SetParent(nullptr);
  if (NMA) NMA->SetEnabled(true);
  RunningToVehicle = true;
  PointVehicle = {point.x, self.Position().y, point.z};
}

void Prisonnier::OnFrame() {
  SceneObject& self = Object();
  // The car is spawned by the level hub, possibly after this prisoner was created.
  if (!Vehicle) Vehicle = GetEngine().FindWithTag("Vehicle");
  shackle::Vehicle* car = CarOf(Vehicle);
  const Vector3 here = self.Position();

  if (RunningToVehicle && NMA && NMA->IsActiveAndEnabled())
    NMA->SetDestination({PointVehicle.x, here.y, PointVehicle.z});

  if (ClimbStairs && car && car->PointStairs) {
    const Vector3 stairs = car->PointStairs->Position();
    self.SetPosition(MoveTowards(here, stairs, kStairsSpeed * DeltaTime()));
    if (Distance(self.Position(), stairs) <= kStairsReach) {
      for (ObjectRef& seat : car->PointSitting) {
        if (!seat) continue;
        PointSetting = seat->Position();
        AnglePointSitting = seat->EulerAngles();
        self.LookAt({PointSetting.x, self.Position().y, PointSetting.z});
        seat = ObjectRef();  // claimed: the next runner takes the next seat
        break;
      }
      ClimbStairs = false;
      GoToSitting = true;
    }
  }

  if (GoToSitting) {
    self.SetPosition(MoveTowards(self.Position(), PointSetting, kSeatSpeed * DeltaTime()));
    if (Distance(self.Position(), PointSetting) <= kSeatReach) {
      if (AM && AM->GetBool("IsRunning")) AM->SetBool("IsRunning", false);
      self.SetPosition(PointSetting);
      self.SetEulerAngles(AnglePointSitting);
      if (Vehicle) {
        self.SetParent(Vehicle.Get());
        CallOperationOn(*Vehicle, "Vehicle", "GoEscape");  // one runner seated
      }
      if (AM) AM->SetBool("Sitting", true);
      GoToSitting = false;
    }
  }
}

void Prisonnier::OnTriggerEnter(const TriggerEvent& trigger) {
  if (!RunningToVehicle || !trigger.other || !trigger.other->CompareTag("Stairs")) return;
  if (NMA) NMA->SetEnabled(false);
  ClimbStairs = true;
  if (shackle::Vehicle* car = CarOf(Vehicle); car && car->PointStairs) {
    const Vector3 stairs = car->PointStairs->Position();
    Object().LookAt({stairs.x, Object().Position().y, stairs.z});
  }
  RunningToVehicle = false;
}

}  // namespace shackle
