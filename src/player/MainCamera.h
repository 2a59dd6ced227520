// The level's main camera role: follows the prisoner at an offset with smoothing, shakes on blasts,
// widens its view while the police chase and narrows it again, turns to watch the getaway car, and plays
// the wasted picture of a lost level (slow motion, tilt and zoom, grey, blur). Roles below the player's
// folder drive it through its face:
//
//   if (auto* camera = engine.FindComponent<CameraCues>()) camera->StartZoomOut();  // a chase starts
#pragma once

#include "level/faces/CameraCues.h"
#include "platform/core/Core.h"

namespace shackle {

class Camera;
class Character;
class MainGame;

class MainCamera : public Component, public CameraCues {
 public:
  // Follow smoothing: the fraction of the way to the target covered per second of physics.
  static constexpr float kSmoothValue = 4.0f;
  // The car is watched only while it is closer than this to the camera.
  static constexpr float kVehicleWatchDistance = 36.0f;
  static constexpr float kVehicleTurnRate = 5.0f;  // spherical interpolation factor per second
  static constexpr float kZoomRate = 20.0f;        // field-of-view degrees per second, chase zooms

  // The wasted picture, all rates per unscaled second.
  static constexpr float kSlowMotionScale = 0.35f;
  static constexpr float kSlowMotionRate = 2.0f;     // time scale per second on the way down
  static constexpr double kSlowMotionHold = 2.0;     // game seconds at 0.35 before speeding up again
  static constexpr float kNormalTimeStep = 0.05f;    // time scale added per NormalTime call
  static constexpr double kNormalTimeInterval = 0.5; // game seconds between two NormalTime calls
  static constexpr Vector3 kWastedAngles{60.0f, 0.0f, 0.0f};  // local Euler degrees: looking down
  static constexpr float kWastedAngleRate = 5.0f;    // degrees per second
  static constexpr float kWastedFieldOfView = 50.0f;
  static constexpr float kWastedFieldOfViewRate = 10.0f;
  static constexpr float kGreySaturation = -1.0f;    // fully grey
  static constexpr float kGreyRate = 0.5f;
  static constexpr float kBlurFocusDistance = 0.1f;  // focus right at the lens: everything blurs
  static constexpr float kBlurRate = 5.0f;

  // Shakes.
  static constexpr double kShakeLength = 0.5;     // seconds from a ShowShake call to the stop
  static constexpr double kShakeInterval = 0.01;  // seconds between two displacements
  static constexpr float kShakeAmplitude = 0.5f;  // displacement range on x and y, each way

  ObjectRef Character;                  // run time: the prisoner (MainGame's Character); none: no follow
  Ref<shackle::Character> characterCom; // run time: his role
  ObjectRef Vehicle;                    // run time: the object tagged "Vehicle"
  float OriginalFieldOfView = 50.0f;    // normal field of view, degrees
  float NewFieldOfView = 60.0f;         // wider view during a chase, degrees
  float SmoothValue = kSmoothValue;     // set at creation
  Vector3 OffSet;                       // camera position minus prisoner position
  Vector3 LongRopeOffSet;               // the offset with the long-rope power (MainGame's LongRope)
  Vector3 OffSetShake;                  // run time: current shake displacement
  bool UnFollowCharacter = false;       // run time: the prisoner sits in the car
  bool FollowVehicle = false;           // run time: the car drives off; the camera turns to watch it
  bool ZoomIn = false;                  // run time: the view returns to OriginalFieldOfView
  bool ZoomOut = false;                 // run time: the view widens to NewFieldOfView
  bool ActiveShake = false;             // run time: a shake is running
  bool Black_White = false;             // run time: the picture is turning grey
  bool Zoom = false;                    // run time: the wasted tilt and zoom is running
  bool Blur = false;                    // run time: the blur is closing in
  bool IsWated = false;                 // run time: the wasted picture has been started
  bool SlowMotion = false;              // run time: the clock is slowing down
  // The camera's own lens does both post-processing jobs: its Saturation is the colour-grading value
  // (-1 grey, 0 the scene's colours), its DepthOfField switch is the post-processing volume being on.
  Ref<Camera> SL;
  Ref<MainGame> MG;                     // the hub, found by the tag "MainGame"
  Ref<Camera> PPV;

  // A 0.5 s shake (barrels, rockets, the skipped level's prison blast).
  void ShowShake() override;
  // The lost level's picture. Once started it runs to its end; a second call does nothing.
  void Wasted() override;
  // One step of the clock back toward normal speed; calls itself again until the clock runs at 1.
  void NormalTime();
  // The flags others raise, also callable by name as "ZoomIn", "ZoomOut", "UnFollowCharacter" and
  // "FollowVehicle".
  void StartZoomIn() override { ZoomIn = true; }
  void StartZoomOut() override { ZoomOut = true; }
  void StopFollowingCharacter() { UnFollowCharacter = true; }
  void StartFollowVehicle() { FollowVehicle = true; }

  void OnCreate() override;
  void OnPhysicsStep() override;
  void OnFrame() override;
  void OnLateFrame() override;

  static void Describe(ClassBuilder<MainCamera>& c);

 private:
  // The prisoner, taken from the hub when he appears after the camera (unless the development key let
  // him go); null when none.
  SceneObject* Prisoner();
  void TakePrisoner();
  bool PrisonerWon() const;
  Vector3 FollowOffset() const;
  void ToggleFollowing();
  void WastedFrame(float unscaledDelta);
  void ZoomFrame(float delta);
  void WatchVehicle(float delta);
  Routine Shake();

  bool letGo_ = false;       // the development key dropped the prisoner: do not take him back by itself
  bool shaking_ = false;     // a displacement routine is running (one serves every overlapping shake)
  Vector3 wastedAngles_;     // the tilt's own angles, so the end test is exact
};

}  // namespace shackle
