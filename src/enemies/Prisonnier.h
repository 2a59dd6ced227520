// A prisoner waiting in a prison (tag "Prisonnier"). Highlighted while locked in; once freed it runs to
// the spot beside the car, climbs the stairs, walks to the first free seat, claims it and sits down,
// riding with the car from then on.
#pragma once

#include "platform/animation/Animation.h"
#include "platform/core/Core.h"
#include "platform/nav/NavService.h"

namespace shackle {

class MainGame;

class Prisonnier : public Component {
 public:
  static constexpr float kStairsSpeed = 5.0f;     // units per second up the stairs
  static constexpr float kSeatSpeed = 8.0f;       // units per second to the seat
  static constexpr float kStairsReach = 0.1f;
  static constexpr float kSeatReach = 0.025f;

  ObjectRef Vehicle;           // run time: tag "Vehicle"
  Vector3 PointSetting;        // the claimed seat's position
  Vector3 AnglePointSitting;   // the claimed seat's Euler angles
  Vector3 PointVehicle;        // where it runs first
  bool RunningToVehicle = false;
  bool ClimbStairs = false;
  bool GoToSitting = false;
  bool OutOfPrison = false;
  Ref<Animator> AM;
  Ref<NavAgent> NMA;
  Ref<MainGame> MG;

  // Starts the run to `point` (its height is replaced by the prisoner's own).
  void GoToVehicle(Vector3 point);

  void OnCreate() override;
  void OnFrame() override;
  void OnTriggerEnter(const TriggerEvent& trigger) override;

  static void Describe(ClassBuilder<Prisonnier>& c);
};

}  // namespace shackle
