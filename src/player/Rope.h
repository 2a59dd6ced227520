// The rope between the prisoner's shackle and a ball. It sits on the first child of a rope template
// beside the physics layer's PhysicsRope (the simulated rope) and ties that rope's two ends: end A to
// the prisoner's end piece, end B to the end piece of ball `LengthBall`. It also draws the rope: one
// link between each two of the simulated rope's points, as thick as the rope says.
#pragma once

#include <vector>

#include "level/faces/LoadoutPiece.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {

class Rope : public Component, public LoadoutPiece {
 public:
  ObjectRef Character;            // run time: the object tagged "Character"
  std::vector<ObjectRef> Bomb;    // run time: every object tagged "Bomb"
  int LengthBall = 0;             // which ball the rope holds (two with the extra boulder)
  Vector3 OffSetPosition;         // x added to and z taken from the prisoner's position; y as is
  Ref<PhysicsRope> OR;            // the simulated rope
  ObjectRef OPA_Character, OPA_Bomb;  // what its two ends are tied to
  Color LinkColor{0.29f, 0.29f, 0.31f, 1};  // the chain's steel

  // How the loadout places the rope and picks its ball (LoadoutPiece).
  Vector3 OffsetFromPrisoner() const override { return OffSetPosition; }
  void HoldBall(int index) override { LengthBall = index; }

  // Whether both ends have found what they hold.
  bool IsAttached() const { return OR && OPA_Character && OPA_Bomb; }

  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnLateFrame() override;

  static void Describe(ClassBuilder<Rope>& c) {
    SHACKLE_FIELD(c, Character);
    SHACKLE_FIELD(c, Bomb);
    SHACKLE_FIELD(c, LengthBall);
    SHACKLE_FIELD(c, OffSetPosition);
    SHACKLE_FIELD(c, OR);
    SHACKLE_FIELD(c, OPA_Character);
    SHACKLE_FIELD(c, OPA_Bomb);
    SHACKLE_FIELD(c, LinkColor);
  }

  // The drawn links, from end A to end B (none before the rope is tied).
  const std::vector<ObjectRef>& Links() const { return links_; }

 private:
  // Finds the prisoner and the balls and ties the ends; the loadout may make the rope before its ball
  // and set LengthBall after creation, so this is tried again until both ends are found.
  void Attach();
  // Lays one drawn link along each piece of the simulated rope, making the links on first use.
  void PlaceLinks();

  std::vector<ObjectRef> links_;
};

}  // namespace shackle
