// An explosive barrel (tag "Barrel"): touched by a ball or the prisoner it blows up, leaving a TNT blast
// where it stood and throwing its child fragments apart, each burning and shrinking away.
#pragma once

#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

class Barrel : public Component {
 public:
  TemplateRef TNT;        // the blast left behind
  TemplateRef FX_Broken;  // flame or smoke on every fragment
  float Force = 0.0f;     // pushes the fragments apart
  Ref<Body> RB;           // run time

  // Blows the barrel up; the first call destroys it, so later ones in the same frame do nothing.
  void ShowTNT();

  void OnCreate() override;
  void OnContactBegin(const ContactEvent& contact) override;

  static void Describe(ClassBuilder<Barrel>& c);
};

}  // namespace shackle
