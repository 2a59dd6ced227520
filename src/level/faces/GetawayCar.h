// What freed prisoners and prisons ask of the getaway car. The car role implements it on the object
// tagged "Vehicle"; the prisons' folder sits below the car's.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class GetawayCar {
 public:
  virtual ~GetawayCar() = default;
  // Beside the car: where runners head first; false when the car has no such point.
  virtual bool BoardingPoint(Vector3& position) const = 0;
  // The foot of the stairs; false when the car has none.
  virtual bool FootOfStairs(Vector3& position) const = 0;
  // Claims the next free seat: its position and Euler angles; false when every seat is taken.
  virtual bool ClaimSeat(Vector3& position, Vector3& angles) = 0;
  // One runner sat down; the car leaves once every runner is seated.
  virtual void RunnerSeated() = 0;
};

}  // namespace shackle
