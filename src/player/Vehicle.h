// The getaway car (tag "Vehicle"). Runners (the player's prisoner and every freed prisoner) head for the
// spot beside it, climb its boarding stairs and claim a seat each; once all of them sit, it tells the
// level hub the level is won, folds its stairs and drives straight to "Point Vehicle Escape".
#pragma once

#include <vector>

#include "level/faces/GetawayCar.h"
#include "level/faces/LoadoutPiece.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"

namespace shackle {

class MainGame;

class Vehicle : public Component, public LoadoutPiece, public GetawayCar {
 public:
  // Units per second of the drive to the escape point.
  static constexpr float kDriveSpeed = 25.0f;

  ObjectRef Stairs;                      // boarding stairs; their Animator is switched on when the car leaves
  std::vector<ObjectRef> AllPrisonnier;  // run time: every object tagged "Prisonnier" when the car is made
  ObjectRef PointVehicleEscape;          // run time: the object named "Point Vehicle Escape"
  ObjectRef PointVehicle;                // beside the car: where runners head first
  ObjectRef PointStairs;                 // foot of the stairs
  std::vector<ObjectRef> PointSitting;   // seats; a claimed seat's entry is emptied
  Vector3 OriginalPosition;              // where the loadout places the car
  Vector3 OriginalRotation;              // local Euler degrees
  int LengthOfPrisonnier = 0;            // run time: runners seated so far
  bool Go = false;                       // run time: driving away
  Ref<AudioSource> AS;
  AudioClipRef ClipCar, ClipHappyPrisonnier;  // engine; cheering
  Ref<MainGame> MG;

  // One runner has sat down. When the prisoners found at creation and the player's prisoner all sit,
  // the level is won and the car leaves; later calls only count.
  void GoEscape();
  // What runners and prisons ask of the car (GetawayCar); RunnerSeated is GoEscape.
  bool BoardingPoint(Vector3& position) const override;
  bool FootOfStairs(Vector3& position) const override;
  bool ClaimSeat(Vector3& position, Vector3& angles) override;
  void RunnerSeated() override { GoEscape(); }
  // Where the loadout places the car (LoadoutPiece).
  Vector3 StartPosition() const override { return OriginalPosition; }
  Vector3 StartAngles() const override { return OriginalRotation; }

  // How many runners must sit before the car leaves.
  int RunnersToSeat() const { return int(AllPrisonnier.size()) + 1; }

  void OnCreate() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<Vehicle>& c);
};

}  // namespace shackle
