// What the level hub's loadout reads of the pieces it creates from templates (the prisoner, the car, a
// ball, a rope): where each one stands when the level begins. The pieces' roles implement it; the hub
// reads it from a template's root (or a rope's child) before or after creating the piece.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class LoadoutPiece {
 public:
  virtual ~LoadoutPiece() = default;
  // Where the loadout places the piece, and its local Euler angles in degrees.
  virtual Vector3 StartPosition() const { return {}; }
  virtual Vector3 StartAngles() const { return {}; }
  // Its offset from the prisoner when it is placed beside him (the long rope's ball, a rope).
  virtual Vector3 OffsetFromPrisoner() const { return {}; }
  // A rope: which ball it holds (0, or 1 for the extra boulder's second rope).
  virtual void HoldBall(int index) {}
};

}  // namespace shackle
