// The getaway car's role: where its template places it. The drive-off comes with the escape.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace shackle {

class Vehicle : public Component {
 public:
  Vector3 OriginalPosition;
  Vector3 OriginalRotation;  // local Euler degrees
  ObjectRef PointVehicle;    // beside the car: where freed prisoners run first
  ObjectRef PointStairs;     // foot of the stairs
  std::vector<ObjectRef> PointSitting;  // seats; a claimed seat's entry is emptied

  static void Describe(ClassBuilder<Vehicle>& c) {
    c.Field("OriginalPosition", &Vehicle::OriginalPosition);
    c.Field("OriginalRotation", &Vehicle::OriginalRotation);
    c.Field("PointVehicle", &Vehicle::PointVehicle);
    c.Field("PointStairs", &Vehicle::PointStairs);
    c.Field("PointSitting", &Vehicle::PointSitting);
  }
};

}  // namespace shackle
