// The prisoner's steering: reads the on-screen joystick, turns the prisoner to face it and sets his
// body's velocity each physics step. The first deflection starts the level.
#pragma once

#include "level/faces/PrisonerHub.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/ui/Ui.h"

namespace shackle {

class Character;

class PlayerController : public Component {
 public:
  Ref<Body> thisRigidbody;  // the prisoner's body; taken from the object when not wired
  Ref<Joystick> joystick;   // run time: the joystick tagged "Joystick"
  float moveSpeed = 500.0f;  // speed factor x step length = units per second; powers raise it to 600 or 700
  bool move = false;         // the joystick is deflected this frame
  Ref<shackle::Character> Character;  // run time: the role on the same object
  ObjectRef MG;                       // run time: the level hub

  // Whether the joystick may steer the prisoner: one permission for the running game, kept by its
  // engine. A new controller and a revive grant it; a catch, the escape and the first-level guide
  // withdraw it. Granted when nothing has set it yet.
  static bool CanMove(const Engine& engine);
  static void SetCanMove(Engine& engine, bool allowed);

  // Whether play has started, as the hub answers (false without a hub).
  bool LevelStarted() const;

  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

  static void Describe(ClassBuilder<PlayerController>& c) {
    SHACKLE_FIELD(c, thisRigidbody);
    SHACKLE_FIELD(c, moveSpeed);
  }

 private:
  Vector2 Axes() const;
  PrisonerHub* Hub() const;
  // The part of this step's move a kinematic body may make: up to the first static solid thing in the
  // way (a border, a wall), then along it.
  Vector3 StopAtStatic(Vector3 step) const;
};

}  // namespace shackle
