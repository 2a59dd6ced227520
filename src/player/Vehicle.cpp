// The getaway car: counting seated runners, the win, and the drive to the escape point.
#include "player/Vehicle.h"

#include "level/MainGame.h"
#include "platform/animation/Animation.h"
#include "platform/core/Core.h"
#include "player/MainCamera.h"

namespace shackle {

SHACKLE_COMPONENT(Vehicle)

void Vehicle::Describe(ClassBuilder<Vehicle>& c) {
  SHACKLE_FIELD(c, Stairs);
  SHACKLE_FIELD(c, AllPrisonnier);
  SHACKLE_FIELD(c, PointVehicleEscape);
  SHACKLE_FIELD(c, PointVehicle);
  SHACKLE_FIELD(c, PointStairs);
  SHACKLE_FIELD(c, PointSitting);
  SHACKLE_FIELD(c, OriginalPosition);
  SHACKLE_FIELD(c, OriginalRotation);
  SHACKLE_FIELD(c, LengthOfPrisonnier);
  SHACKLE_FIELD(c, Go);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, ClipCar);
  SHACKLE_FIELD(c, ClipHappyPrisonnier);
  SHACKLE_FIELD(c, MG);
  SHACKLE_OPERATION(c, GoEscape);
}

void Vehicle::OnCreate() {
  Engine& engine = GetEngine();
  // The count is fixed here: prisoners spawned later do not hold the car back.
  AllPrisonnier.clear();
  for (SceneObject* prisoner : engine.FindAllWithTag("Prisonnier")) AllPrisonnier.emplace_back(*prisoner);
  PointVehicleEscape = engine.Find("Point Vehicle Escape");
  if (!AS) AS = Object().GetComponent<AudioSource>();
  MG = MainGame::Find(engine);
}

bool Vehicle::BoardingPoint(Vector3& position) const {
  if (!PointVehicle) return false;
  position = PointVehicle->Position();
  return true;
}

bool Vehicle::FootOfStairs(Vector3& position) const {
  if (!PointStairs) return false;
  position = PointStairs->Position();
  return true;
}

bool Vehicle::ClaimSeat(Vector3& position, Vector3& angles) {
  for (ObjectRef& seat : PointSitting) {
    if (!seat) continue;
    position = seat->Position();
    angles = seat->EulerAngles();
    seat = ObjectRef();  // claimed: the next runner takes the next seat
    return true;
  }
  return false;
}

void Vehicle::GoEscape() {
  ++LengthOfPrisonnier;
  if (Go || LengthOfPrisonnier < RunnersToSeat()) return;
  Go = true;
  if (!MG) MG = MainGame::Find(GetEngine());
  if (MG) MG->YouWin();
  if (Stairs)
    if (auto* fold = Stairs->GetComponent<Animator>()) fold->SetEnabled(true);
  // A scene may have no follow camera.
  if (auto* camera = GetEngine().FindComponent<MainCamera>()) {
    camera->StartFollowVehicle();
    camera->StartZoomIn();
  }
  if (AS) {
    if (ClipCar) AS->PlayOneShot(ClipCar);
    if (ClipHappyPrisonnier) AS->PlayOneShot(ClipHappyPrisonnier);
  }
}

void Vehicle::OnFrame() {
  if (AS) FollowSoundSetting(*AS);
  if (!Go) return;
  if (!PointVehicleEscape) return;  // nowhere to drive to: the car stays where it is
  const Vector3 target = PointVehicleEscape->Position();
  Object().SetPosition(MoveTowards(Object().Position(), target, kDriveSpeed * DeltaTime()));
  if (Object().Position() == target) Go = false;
}

}  // namespace shackle
