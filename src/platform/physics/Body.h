// The physics body of a scene object (the game's `RB`): mass, drag, gravity, kinematic on/off, frozen
// axes, velocities and forces. Dynamic bodies drive their object's transform after each physics step;
// kinematic ones follow it (or MovePosition / MoveRotation). Colliders on the object and on children
// without a body of their own make up its shape.
#pragma once

#include <string>

#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

namespace shackle {

// Constraints in data: a number (the Freeze bits) or a list of names, e.g.
// ["FreezePositionY", "FreezeRotationX", "FreezeRotationZ"]; "FreezeRotation", "FreezePosition",
// "FreezeAll" and "None" name the usual sets.
template <>
struct FieldCodec<Freeze> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "constraints"; }
  static bool Read(const DataNode& n, Freeze& v, LoadContext& ctx, std::string& e);
};
// The Freeze set a name stands for; false when the name is unknown.
bool FreezeFromName(const std::string& name, Freeze& out);

class PhysicsService;

class Body : public Component {
 public:
  // Editor fields. Changes made by game code reach the world before the next step, and before any
  // operation below (so "stop being kinematic, then push" works within one call sequence).
  float Mass = 1.0f;
  float Drag = 0.0f;          // linear: each step scales the velocity by (1 - Drag * step)
  float AngularDrag = 0.05f;
  bool Kinematic = false;
  bool UseGravity = true;
  Freeze Constraints = Freeze::None;

  // World velocity in units per second; zero before the body exists. Frozen axes stay at zero.
  Vector3 Velocity() const;
  void SetVelocity(Vector3 velocity);
  Vector3 AngularVelocity() const;  // radians per second
  void SetAngularVelocity(Vector3 radiansPerSecond);
  float Speed() const { return Velocity().Length(); }
  // Force and acceleration act over the next physics step only (a force that must last is added again
  // each step); impulse and velocity change act at once. Kinematic bodies ignore forces.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // Pushes away from `center`; with `radius` 0 the full strength reaches any distance.
  void AddExplosionForce(float strength, Vector3 center, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);
  // Kinematic bodies: travel to this pose during the next step, pushing what is in the way; the object
  // is placed there after the step. Dynamic bodies are teleported at the next step.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);
  bool IsSleeping() const;

  // The server handle (none before the object is first live and active).
  BodyId Handle() const { return link_.id; }

  void OnCreate() override;
  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<Body>& c) {
    SHACKLE_FIELD(c, Mass);
    SHACKLE_FIELD(c, Drag);
    SHACKLE_FIELD(c, AngularDrag);
    SHACKLE_FIELD(c, Kinematic);
    SHACKLE_FIELD(c, UseGravity);
    SHACKLE_FIELD(c, Constraints);
  }

 private:
  friend class PhysicsService;
  // Engine-side state: never copied with the fields (a template copy gets a body of its own).
  struct Link {
    PhysicsService* service = nullptr;
    BodyId id;
    size_t index = SIZE_MAX;  // place in the service's list
    bool shown = false;
    // The pose last written to the object (dynamic) or pushed to the world (kinematic): a difference
    // means game code moved the object.
    Vector3 position;
    Quaternion rotation;
    // The placement stamp when `position` and `rotation` were last taken from the object; 0 for never.
    uint64_t syncedAt = 0;
    // Field values last pushed.
    float mass = -1, drag = -1, angularDrag = -1;
    bool kinematic = false, useGravity = true;
    Freeze constraints = Freeze::None;
    // A pending MovePosition / MoveRotation.
    bool movePosition = false, moveRotation = false;
    Vector3 targetPosition;
    Quaternion targetRotation;
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) = delete;
  };
  // Pushes changed fields to the world; false when the body does not exist.
  bool Sync();
  Link link_;
};

}  // namespace shackle
