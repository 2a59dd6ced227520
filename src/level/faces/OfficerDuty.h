// What the level hub asks of a police officer. The officer role implements it; the hub never includes
// the officers' folder, which sits above this one, and finds this face on the objects tagged "Police".
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class OfficerDuty {
 public:
  virtual ~OfficerDuty() = default;
  // Still on the prisoner's trail: detected him, follows the car, or chases. Keeps the siren going.
  virtual bool IsPursuing() const = 0;
  // Knocked out for good (not reset by a revive).
  virtual bool IsOutOfAction() const = 0;
  // Play begins: take the prisoner as target, pick a patrol point and start deciding.
  virtual void BeginPatrol(const ObjectRef& prisoner) = 0;
  // The tutorial's tap: only the target is given.
  virtual void TakeTarget(const ObjectRef& prisoner) = 0;
  // The prisoner was revived: back to the start of the patrol.
  virtual void ResetAfterRevive() = 0;
  // A break alerted the police: run after the prisoner.
  virtual void Alert() = 0;
};

}  // namespace shackle
