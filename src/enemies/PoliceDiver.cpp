// The diver (Boss_Dive): a black-uniformed officer who, chasing, lunges at the prisoner from 2 to 4
// units away, overshooting him by 3; every sixth lunge is a longer "Big Jump". A lunge lasts 2 s
// (2.5 s for the big jump) and catches him within 1.5 units on the way; a 5 s cooldown follows, in
// which the diver catches by running like any officer. His catch cages the prisoner without the baton.
#include "enemies/Police.h"

#include "platform/core/Core.h"

namespace shackle {

void Police::DiverChaseStep() {
  const float distance = FlatDistance();
  if (StopPoliceDive) {
    // Cooling down: the ordinary catch, which the tornado holds off.
    if (distance <= kCatchDistance && !(Prisoner() && Prisoner()->InTornado())) {
      Wasted();
      StopSearch = true;
    }
    return;
  }
  // Closer than 2 units he neither lunges nor catches until the distance opens again.
  if (distance >= kDiveFrom && distance <= kDiveTo) PoliceDive(FlatPrisonerPoint());
}

void Police::PoliceDive(Vector3 PointDive) {
  StopSearch = true;
  Dive = true;
  StopPoliceDive = true;
  Chase = false;
  SetPose(false, false);
  SetSpeed(RunningSpeed + kDiveExtraSpeed);
  SetDestination(PointDive + Object().Forward() * kDiveOvershoot);
  if (LengthAnimationDive < kDivesPerBigJump - 1) {
    SetTrigger("Dive");
    StartRoutine(UnPoliceDive(kDiveSeconds));
  } else {
    SetTrigger("Big Jump");
    StartRoutine(UnPoliceDive(kBigJumpSeconds));
  }
  LengthAnimationDive = LengthAnimationDive < kDivesPerBigJump - 1 ? LengthAnimationDive + 1 : 0;
  Show(Radar, false);
  Show(ExclamationMark, false);
}

Routine Police::UnPoliceDive(double Timer) {
  co_await Seconds(Timer);
  if (DeathPolice) co_return;  // knocked out mid-lunge: getting up takes over
  Dive = false;
  Chase = true;
  StartRunning();
  SetSubtreeLayer(Object(), kLayerStanding);
  StopSearch = false;
  StartRoutine(EnabledPoliceDive());
}

Routine Police::EnabledPoliceDive() {
  co_await Seconds(kDiveCooldown);
  StopPoliceDive = false;
}

void Police::DiverDiveCatch() {
  if (LevelLost() || !Dive || !Character) return;
  auto* prisoner = Prisoner();
  if (PrisonerInvisible() || (prisoner && prisoner->InTornado())) return;
  if (FlatDistance() <= kCatchDistance || PrisonerWasted()) Wasted();
}

}  // namespace shackle
