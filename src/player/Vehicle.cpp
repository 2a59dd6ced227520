// The getaway car: counting seated runners, the win, and the drive to the escape point.
#include "player/Vehicle.h"

#include "level/MainGame.h"
#include "platform/animation/Animation.h"
#include "platform/core/Engine.h"

namespace shackle {

SHACKLE_COMPONENT(Vehicle)

void Vehicle::Describe(ClassBuilder<Vehicle>& c) {
  c.Field("Stairs", &Vehicle::Stairs);
  c.Field("AllPrisonnier", &Vehicle::AllPrisonnier);
  c.Field("PointVehicleEscape", &Vehicle::PointVehicleEscape);
  c.Field("PointVehicle", &Vehicle::PointVehicle);
  c.Field("PointStairs", &Vehicle::PointStairs);
  c.Field("PointSitting", &Vehicle::PointSitting);
  c.Field("OriginalPosition", &Vehicle::OriginalPosition);
  c.Field("OriginalRotation", &Vehicle::OriginalRotation);
  c.Field("LengthOfPrisonnier", &Vehicle::LengthOfPrisonnier);
  c.Field("Go", &Vehicle::Go);
  c.Field("AS", &Vehicle::AS);
  c.Field("ClipCar", &Vehicle::ClipCar);
  c.Field("ClipHappyPrisonnier", &Vehicle::ClipHappyPrisonnier);
  c.Field("MG", &Vehicle::MG);
  c.Operation("GoEscape", &Vehicle::GoEscape);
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

void Vehicle::GoEscape() {
  ++LengthOfPrisonnier;
  if (Go || LengthOfPrisonnier < RunnersToSeat()) return;
  Go = true;
  if (!MG) MG = MainGame::Find(GetEngine());
  if (MG) MG->YouWin();
  if (Stairs)
    if (auto* fold = Stairs->GetComponent<Animator>()) fold->SetEnabled(true);
  // Reached by name: a scene may have no follow camera.
  Engine& engine = GetEngine();
  CallOperationOnAny(engine, "MainCamera", "FollowVehicle");
  CallOperationOnAny(engine, "MainCamera", "ZoomIn");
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
