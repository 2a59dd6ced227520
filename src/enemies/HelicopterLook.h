// The helicopter as a player sees it: the rotor turning, and the spotlight's beam, a pale cone from its
// lamp down to the lit circle on the ground where the beam's end (the Helicopter's SpotLight) points.
// It only draws; what the beam finds is the Helicopter's business.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class HelicopterLook : public Component {
 public:
  ObjectRef Rotor;
  float RotorSpeed = 900.0f;  // degrees per second
  ObjectRef Lamp;             // where the beam leaves the helicopter
  ObjectRef SpotLight;        // the beam's end; only its x and z count
  ObjectRef Beam;             // carries a cone MeshRenderer: base radius 0.5 at its origin, apex 1 up
  ObjectRef LitCircle;        // carries a cylinder MeshRenderer (2 units tall, 1 across)
  float Radius = 2.0f;        // of the lit circle and the cone's base
  float GroundHeight = 0.03f; // just over the ground, so the circle is not lost in it

  void OnLateFrame() override;

  static void Describe(ClassBuilder<HelicopterLook>& c) {
    SHACKLE_FIELD(c, Rotor);
    SHACKLE_FIELD(c, RotorSpeed);
    SHACKLE_FIELD(c, Lamp);
    SHACKLE_FIELD(c, SpotLight);
    SHACKLE_FIELD(c, Beam);
    SHACKLE_FIELD(c, LitCircle);
    SHACKLE_FIELD(c, Radius);
    SHACKLE_FIELD(c, GroundHeight);
  }
};

}  // namespace shackle
