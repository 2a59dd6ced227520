// The main camera role: following, zooms, shakes, watching the car and the wasted picture.
#include "player/MainCamera.h"

#include <cmath>

#include "level/MainGame.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/render/RenderComponents.h"
#include "player/Character.h"

namespace shackle {

namespace {

// Euler degrees folded into -180..180, so the tilt turns the short way round.
Vector3 Folded(Vector3 degrees) {
  auto fold = [](float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
  };
  return {fold(degrees.x), fold(degrees.y), fold(degrees.z)};
}

// The development key only works in test builds: a player at the keyboard must not freeze the camera.
bool DevelopmentKeys(Engine& engine) {
  return engine.Service<OutsideService>().Services().GetSettings().isTest;
}

}  // namespace

void MainCamera::Describe(ClassBuilder<MainCamera>& c) {
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, characterCom);
  SHACKLE_FIELD(c, Vehicle);
  SHACKLE_FIELD(c, OriginalFieldOfView);
  SHACKLE_FIELD(c, NewFieldOfView);
  SHACKLE_FIELD(c, SmoothValue);
  SHACKLE_FIELD(c, OffSet);
  SHACKLE_FIELD(c, LongRopeOffSet);
  SHACKLE_FIELD(c, OffSetShake);
  SHACKLE_FIELD(c, UnFollowCharacter);
  SHACKLE_FIELD(c, FollowVehicle);
  SHACKLE_FIELD(c, ZoomIn);
  SHACKLE_FIELD(c, ZoomOut);
  SHACKLE_FIELD(c, ActiveShake);
  SHACKLE_FIELD(c, Black_White);
  SHACKLE_FIELD(c, Zoom);
  SHACKLE_FIELD(c, Blur);
  SHACKLE_FIELD(c, IsWated);
  SHACKLE_FIELD(c, SlowMotion);
  SHACKLE_FIELD(c, SL);
  SHACKLE_FIELD(c, MG);
  SHACKLE_FIELD(c, PPV);
  SHACKLE_OPERATION(c, ShowShake);
  SHACKLE_OPERATION(c, Wasted);
  SHACKLE_OPERATION(c, NormalTime);
  c.Operation("ZoomIn", &MainCamera::StartZoomIn);
  c.Operation("ZoomOut", &MainCamera::StartZoomOut);
  c.Operation("UnFollowCharacter", &MainCamera::StopFollowingCharacter);
  c.Operation("FollowVehicle", &MainCamera::StartFollowVehicle);
}

void MainCamera::OnCreate() {
  SmoothValue = kSmoothValue;
  MG = MainGame::Find(GetEngine());
  TakePrisoner();
  Vehicle = GetEngine().FindWithTag("Vehicle");
  SL = Object().GetComponent<Camera>();
  PPV = SL;
  // The blur belongs to the wasted picture only.
  if (PPV) PPV->DepthOfField = false;
}

// ---- Following --------------------------------------------------------------------------------------

void MainCamera::TakePrisoner() {
  if (!MG) MG = MainGame::Find(GetEngine());
  Character = MG ? MG->Character : ObjectRef();
  characterCom = Character ? Character->GetComponent<shackle::Character>() : nullptr;
}

SceneObject* MainCamera::Prisoner() {
  // The hub spawns the prisoner at its own creation, which may come after the camera's.
  if (!Character && !letGo_) TakePrisoner();
  return Character.Get();
}

bool MainCamera::PrisonerWon() const { return characterCom && characterCom->Win; }

Vector3 MainCamera::FollowOffset() const { return MG && MG->LongRope ? LongRopeOffSet : OffSet; }

void MainCamera::OnPhysicsStep() {
  SceneObject* prisoner = Prisoner();
  if (!prisoner || UnFollowCharacter || PrisonerWon()) return;
  Vector3 target = prisoner->Position() + FollowOffset();
  Vector3 position = Lerp(Object().Position(), target, SmoothValue * DeltaTime());
  // The shake is kept in the position, so the next step eases back from the shaken place.
  if (ActiveShake) position += OffSetShake;
  Object().SetPosition(position);
}

void MainCamera::OnLateFrame() {
  SceneObject* prisoner = Prisoner();
  if (!prisoner) return;
  if (!UnFollowCharacter && PrisonerWon()) {
    // Running to the car: held tight on him at the plain offset, with no smoothing lag (the long
    // rope's wider view is for play; the rope is let go at the escape).
    Vector3 position = prisoner->Position() + OffSet;
    if (ActiveShake) position += OffSetShake;
    Object().SetPosition(position);
  } else if (FollowVehicle) {
    WatchVehicle(DeltaTime());
  }
}

void MainCamera::WatchVehicle(float delta) {
  if (!Vehicle) Vehicle = GetEngine().FindWithTag("Vehicle");
  if (!Vehicle) return;
  Vector3 toCar = Vehicle->Position() - Object().Position();
  if (toCar.Length() >= kVehicleWatchDistance || toCar.Length() < kEpsilon) return;
  Quaternion look = Quaternion::LookRotation(toCar, Vector3::Up());
  Object().SetRotation(Slerp(Object().Rotation(), look, kVehicleTurnRate * delta));
}

void MainCamera::ToggleFollowing() {
  if (Character) {
    Character = ObjectRef();
    characterCom = nullptr;
    letGo_ = true;
    return;
  }
  TakePrisoner();
  letGo_ = !Character;
  if (Character) OffSet = Object().Position() - Character->Position();
}

// ---- Per frame ------------------------------------------------------------------------------------

void MainCamera::OnFrame() {
  Engine& engine = GetEngine();
  if (engine.Service<Input>().KeyPressed("c") && DevelopmentKeys(engine)) ToggleFollowing();
  if (IsWated) WastedFrame(Time().unscaledDeltaTime);
  ZoomFrame(DeltaTime());
}

void MainCamera::ZoomFrame(float delta) {
  // Widening first: a zoom-in raised in the same frame is dropped by it.
  if (ZoomOut) {
    ZoomIn = false;
    if (SL) SL->FieldOfView = MoveTowards(SL->FieldOfView, NewFieldOfView, kZoomRate * delta);
    if (!SL || SL->FieldOfView == NewFieldOfView) ZoomOut = false;
  }
  if (ZoomIn) {
    ZoomOut = false;
    if (SL) SL->FieldOfView = MoveTowards(SL->FieldOfView, OriginalFieldOfView, kZoomRate * delta);
    if (!SL || SL->FieldOfView == OriginalFieldOfView) ZoomIn = false;
  }
}

// ---- The wasted picture ---------------------------------------------------------------------------

void MainCamera::Wasted() {
  if (IsWated) return;
  if (PPV) PPV->DepthOfField = true;
  wastedAngles_ = Folded(Object().LocalEulerAngles());
  SlowMotion = Black_White = Zoom = Blur = IsWated = true;
}

void MainCamera::WastedFrame(float unscaledDelta) {
  Engine& engine = GetEngine();
  if (SlowMotion) {
    float scale = MoveTowards(engine.TimeScale(), kSlowMotionScale, kSlowMotionRate * unscaledDelta);
    engine.SetTimeScale(scale);
    if (scale == kSlowMotionScale) {
      Invoke("NormalTime", kSlowMotionHold);
      SlowMotion = false;
    }
  }
  if (Zoom) {
    wastedAngles_ = MoveTowards(wastedAngles_, kWastedAngles, kWastedAngleRate * unscaledDelta);
    Object().SetLocalEulerAngles(wastedAngles_);
    if (SL) SL->FieldOfView = MoveTowards(SL->FieldOfView, kWastedFieldOfView, kWastedFieldOfViewRate * unscaledDelta);
    if ((!SL || SL->FieldOfView == kWastedFieldOfView) && wastedAngles_ == kWastedAngles) Zoom = false;
  }
  if (Black_White) {
    if (SL) SL->Saturation = MoveTowards(SL->Saturation, kGreySaturation, kGreyRate * unscaledDelta);
    if (!SL || SL->Saturation == kGreySaturation) Black_White = false;
  }
  if (Blur) {
    if (PPV) PPV->FocusDistance = MoveTowards(PPV->FocusDistance, kBlurFocusDistance, kBlurRate * unscaledDelta);
    if (!PPV || PPV->FocusDistance == kBlurFocusDistance) Blur = false;
  }
}

void MainCamera::NormalTime() {
  Engine& engine = GetEngine();
  float scale = engine.TimeScale();
  if (scale >= 1.0f) return;
  scale += kNormalTimeStep;
  // Thirteen steps from 0.35 land on 1 give or take rounding; never let rounding ask for a fourteenth.
  if (scale > 1.0f - kNormalTimeStep * 0.5f) scale = 1.0f;
  engine.SetTimeScale(scale);
  Invoke("NormalTime", kNormalTimeInterval);
}

// ---- Shakes -------------------------------------------------------------------------------------

void MainCamera::ShowShake() {
  ActiveShake = true;
  if (!shaking_) {
    shaking_ = true;
    StartRoutine(Shake());
  }
  // Every call stops the shake 0.5 s later, so overlapping shakes end with the earliest one.
  After(kShakeLength, [this] { ActiveShake = false; });
}

Routine MainCamera::Shake() {
  do {
    co_await Seconds(kShakeInterval);
    OffSetShake = {Rand().Range(-kShakeAmplitude, kShakeAmplitude), Rand().Range(-kShakeAmplitude, kShakeAmplitude), 0.0f};
  } while (ActiveShake);
  shaking_ = false;
}

SHACKLE_COMPONENT(MainCamera)

}  // namespace shackle
