// Freed prisoners: the run to the car, the stairs, the seat.
#include "enemies/Prisonnier.h"

#include "enemies/BreakSteps.h"
#include "level/MainGame.h"
#include "level/faces/GetawayCar.h"
#include "platform/render/RenderComponents.h"

namespace shackle {

// Carries a freed prisoner through three stages, each held by one flag: RunningToVehicle, then
// ClimbStairs, then GoToSitting. GoToVehicle starts the run, the trigger of an object tagged
// "Stairs" turns it into the climb, and OnFrame makes the remaining changes once he is close
// enough. The navigation agent steers only the run; the climb and the walk to the seat write his
// position directly.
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
GetawayCar* CarOf(const ObjectRef& vehicle) { return vehicle ? vehicle->GetComponent<GetawayCar>() : nullptr; }
}  // namespace

void Prisonnier::OnCreate() {
  SceneObject& self = Object();
  NMA = self.GetComponent<NavAgent>();
  AM = self.GetComponent<Animator>();
  MG = MainGame::Find(GetEngine());
  Vehicle = GetEngine().FindWithTag("Vehicle");
  // Opening the prison destroys the one Highlight it finds on him, so a second must not be added
  // here or he would stay marked after being freed.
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
  GetawayCar* car = CarOf(Vehicle);
  const Vector3 here = self.Position();

  // The destination takes his present height each frame, so only x and z of PointVehicle steer the
  // run.
  if (RunningToVehicle && NMA && NMA->IsActiveAndEnabled())
    NMA->SetDestination({PointVehicle.x, here.y, PointVehicle.z});

  Vector3 stairs;
  if (ClimbStairs && car && car->FootOfStairs(stairs)) {
    self.SetPosition(MoveTowards(here, stairs, kStairsSpeed * DeltaTime()));
    if (Distance(self.Position(), stairs) <= kStairsReach) {
      if (car->ClaimSeat(PointSetting, AnglePointSitting))
        self.LookAt({PointSetting.x, self.Position().y, PointSetting.z});
      ClimbStairs = false;
      GoToSitting = true;
    }
  }

  // Tested after the climb, so the frame that reaches the stairs also takes the first step to the
  // seat. That is why the position is read afresh instead of using `here`.
  if (GoToSitting) {
    self.SetPosition(MoveTowards(self.Position(), PointSetting, kSeatSpeed * DeltaTime()));
    if (Distance(self.Position(), PointSetting) <= kSeatReach) {
      if (AM && AM->GetBool("IsRunning")) AM->SetBool("IsRunning", false);
      self.SetPosition(PointSetting);
      self.SetEulerAngles(AnglePointSitting);
      if (Vehicle) {
        self.SetParent(Vehicle.Get());
        if (car) car->RunnerSeated();
      }
      if (AM) AM->SetBool("Sitting", true);
      // Clearing the flag ends the last stage, so the car is told of this runner once and not on
      // every later frame.
      GoToSitting = false;
    }
  }
}

void Prisonnier::OnTriggerEnter(const TriggerEvent& trigger) {
  // Touching the stairs counts only during the run: contact while locked in, or again after the
  // climb began, changes nothing.
  if (!RunningToVehicle || !trigger.other || !trigger.other->CompareTag("Stairs")) return;
  if (NMA) NMA->SetEnabled(false);
  ClimbStairs = true;
  Vector3 stairs;
  if (GetawayCar* car = CarOf(Vehicle); car && car->FootOfStairs(stairs))
    Object().LookAt({stairs.x, Object().Position().y, stairs.z});
  RunningToVehicle = false;
}

}  // namespace shackle
