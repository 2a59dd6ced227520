// Prisons opening once, freed prisoners running a second later, climbing the car's stairs and claiming
// a seat each, and cages swinging down.
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "enemies/Cage.h"
#include "enemies/Prison.h"
#include "enemies/Prisonnier.h"
#include "platform/animation/Animation.h"
#include "platform/nav/NavService.h"
#include "platform/render/Highlight.h"
#include "player/Vehicle.h"

namespace shackle::propstest {
namespace {

// Builds the two ends of an escape by hand: a car with its boarding points and seats, and
// prisoners parented to whatever object serves as the prison. Tests then either open a real
// Prison, or call GoToVehicle or set the flags themselves to start partway along the route.
class PrisonScene : public PropsScene {
 protected:

  // The car at (10, 0, 0): a spot beside it, the stairs' foot and `seats` seats on board.
  Vehicle& Car(int seats) {
    SceneObject& object = Cube("Car", {10, 0, 0}, nullptr, "Vehicle");
    auto& car = object.AddComponent<Vehicle>();
    // Local to the car, so it lies at world (8, 0, 0), the spot the runners are expected to head
    // for.
    car.PointVehicle = Cube("PointVehicle", {-2, 0, 0}, &object);
    car.PointStairs = Cube("PointStairs", {-1, 0.5f, 0}, &object);
    for (int i = 0; i < seats; ++i) {
      SceneObject& seat = Cube("Seat", {float(i) * 0.6f, 1.0f, 0.5f}, &object);
      // Turned by 90 degrees so that a seated prisoner can be seen to take the seat's rotation as
      // well as its position.
      seat.SetLocalEulerAngles({0, 90, 0});
      car.PointSitting.emplace_back(seat);
    }
    return car;
  }

  Prisonnier& Inmate(SceneObject& prison, Vector3 at) {
    SceneObject& object = Cube("Inmate", at, &prison, "Prisonnier");
    // Inactive while the Animator is added, so its Controller is already set when the object comes
    // to life.
    object.SetActive(false);
    object.AddComponent<Animator>().Controller = "prisoner";
    object.SetActive(true);
    // The agent starts off, so a later check that it is enabled proves the run switched it on.
    object.AddComponent<NavAgent>().SetEnabled(false);
    return object.AddComponent<Prisonnier>();
  }
};

TEST_F(PrisonScene, OpeningFreesAtOnceAndTheRunStartsASecondLater) {
  MakeHub(3);
  Car(3);
  SceneObject& object = Cube("Prison", {0, 0, 0});
  auto& prison = object.AddComponent<Prison>();
  Prisonnier& first = Inmate(object, {0, 0, 1});
  Prisonnier& second = Inmate(object, {1, 0, 1});
  SceneObject& barsObject = Cube("Bars", {0, 1, 0}, &object, "Cage");
  barsObject.AddComponent<BoxCollider>();
  barsObject.AddComponent<NavObstacle>();
  auto& bars = barsObject.AddComponent<Cage>();
  bars.Collider = barsObject.GetComponent<BoxCollider>();
  bars.NMO = barsObject.GetComponent<NavObstacle>();
  // The empty middle entry must be passed over: the prisoner after it still has to be freed.
  prison.Prisonnier = {ObjectRef(first.Object()), ObjectRef(), ObjectRef(second.Object())};
  prison.Cage = {ObjectRef(barsObject)};
  engine.Frame(kFrame);
  EXPECT_NE(first.Object().GetComponent<Highlight>(), nullptr);  // highlighted while locked in

  prison.Open();
  EXPECT_TRUE(prison.IsOpen);
  EXPECT_TRUE(first.OutOfPrison);
  EXPECT_TRUE(second.OutOfPrison);
  EXPECT_EQ(first.Object().GetComponent<Highlight>(), nullptr);
  EXPECT_TRUE(bars.Play);
  EXPECT_FALSE(bars.Collider->Enabled());  // the way is free at once
  EXPECT_FALSE(bars.NMO->Enabled());
  prison.Open();  // a second wall changes nothing

  // 0.9 s falls just short of the one second delay and the further 0.2 s passes it, so the two
  // sets of checks bracket the start of the run.
  RunFor(0.9);
  EXPECT_FALSE(first.RunningToVehicle);
  EXPECT_EQ(first.Object().Parent(), &object);
  RunFor(0.2);
  for (Prisonnier* p : {&first, &second}) {
    EXPECT_TRUE(p->RunningToVehicle);
    EXPECT_EQ(p->Object().Parent(), nullptr);  // left standing where it was
    EXPECT_TRUE(p->AM->GetBool("IsRunning"));
    EXPECT_TRUE(p->NMA->Enabled());
    EXPECT_NEAR(p->PointVehicle.x, 8.0f, 1e-4f);
    EXPECT_NEAR(p->PointVehicle.z, 0.0f, 1e-4f);
  }
  EXPECT_NEAR(second.Object().Position().x, 1.0f, 1e-4f);
}

TEST_F(PrisonScene, TheStairsTriggerSendsARunnerUpTheStairs) {
  MakeHub(3);
  Car(1);
  SceneObject& stairs = Cube("Stairs", {3, 0.5f, 0}, nullptr, "Stairs");
  auto& zone = stairs.AddComponent<BoxCollider>();
  zone.IsTrigger = true;
  // Centred at x = 3, the zone spans 2.5 to 3.5. The runner's box, 0.5 wide, starts around x = 0,
  // so it is outside until it is moved in by hand.
  zone.Size = {1, 1, 1};
  SceneObject& prison = Cube("Prison", {0, 0, 0});
  Prisonnier& runner = Inmate(prison, {0, 0.5f, 0});
  runner.Object().AddComponent<Body>().Kinematic = true;
  runner.Object().AddComponent<BoxCollider>().Size = {0.5f, 1, 0.5f};
  engine.Frame(kFrame);
  runner.GoToVehicle({8, 0, 0});
  runner.Object().SetPosition({3, 0.5f, 0});
  RunFor(0.1);
  EXPECT_FALSE(runner.RunningToVehicle);
  // Either flag will do, since the climb may already have handed over to the walk to the seat
  // within these 0.1 s.
  EXPECT_TRUE(runner.ClimbStairs || runner.GoToSitting);
  EXPECT_FALSE(runner.NMA->Enabled());
}

TEST_F(PrisonScene, EveryRunnerClaimsADifferentSeatAndSitsWithTheCar) {
  MakeHub(3);
  Vehicle& car = Car(3);
  SceneObject& prison = Cube("Prison", {0, 0, 0});
  std::vector<Prisonnier*> runners = {&Inmate(prison, {3, 0.5f, 0}), &Inmate(prison, {3, 0.5f, 2})};
  engine.Frame(kFrame);
  std::vector<SceneObject*> seats;
  // Remembered before the run because claiming a seat empties its entry in the car's list.
  for (const ObjectRef& seat : car.PointSitting) seats.push_back(seat.Get());
  // Both reach the stairs' trigger together.
  for (Prisonnier* runner : runners) {
    runner->GoToVehicle({8, 0, 0});
    runner->RunningToVehicle = false;
    runner->ClimbStairs = true;
    runner->NMA->SetEnabled(false);  // as the stairs' trigger does
  }
  RunFor(3.0);
  for (Prisonnier* runner : runners) {
    EXPECT_FALSE(runner->ClimbStairs);
    EXPECT_FALSE(runner->GoToSitting);
    EXPECT_EQ(runner->Object().Parent(), &car.Object());  // rides with the car
    EXPECT_TRUE(runner->AM->GetBool("Sitting"));
    EXPECT_FALSE(runner->AM->GetBool("IsRunning"));
    EXPECT_NEAR(runner->Object().EulerAngles().y, 90.0f, 0.1f);
  }
  // Seats go in list order: the first runner gets seat 0 and the second seat 1, even though both
  // start climbing in the same frame.
  EXPECT_NEAR(Distance(runners[0]->Object().Position(), seats[0]->Position()), 0, 1e-3f);
  EXPECT_NEAR(Distance(runners[1]->Object().Position(), seats[1]->Position()), 0, 1e-3f);
  // Claimed seats are emptied; the third is still free.
  EXPECT_FALSE(car.PointSitting[0]);
  EXPECT_FALSE(car.PointSitting[1]);
  EXPECT_EQ(car.PointSitting[2].Get(), seats[2]);

  // No frame runs after the move, so the runner can only follow through its parent link.
  car.Object().SetPosition({20, 0, 0});
  EXPECT_NEAR(runners[0]->Object().Position().x, seats[0]->Position().x, 1e-3f);
}

TEST_F(PrisonScene, CageBarsSwingToTheirLoweredAnglesAndStop) {
  SceneObject& object = Cube("Bars", {0, 1, 0}, nullptr, "Cage");
  auto& bars = object.AddComponent<Cage>();
  bars.Speed = 9;  // 90 degrees per second
  bars.Angle = {-90, 0, 0};
  bars.DownCage();  // no collider or obstacle set: skipped
  RunFor(0.5);
  EXPECT_TRUE(bars.Play);
  // Compares where the up vector points, which avoids Euler angles that can be written in several
  // ways. Half a second at 90 degrees per second gives 45; one frame is 1.5 degrees, or about
  // 0.026 on a unit vector, so 0.05 allows for a frame's difference.
  EXPECT_TRUE(Near(object.LocalRotation() * Vector3::Up(), Quaternion::Euler({-45, 0, 0}) * Vector3::Up(), 0.05f));
  // The full 90 degrees take one second, so by 1.1 s the swing must have ended at the target
  // without overshooting.
  RunFor(0.6);
  EXPECT_FALSE(bars.Play);
  EXPECT_TRUE(Near(object.LocalRotation() * Vector3::Up(), Quaternion::Euler({-90, 0, 0}) * Vector3::Up()));
}

}  // namespace
}  // namespace shackle::propstest
