// The prisoner's role: where its template places it, and the power modes the level's loadout switches
// on. Movement, capture and revive behaviour come with the prisoner's controller; until then this
// carries the fields and the two calls other roles make on the prisoner.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace shackle {

class Character : public Component {
 public:
  Vector3 OriginalPosition;  // where the loadout creates the prisoner
  Vector3 OriginalRotation;  // local Euler degrees given after creation
  bool ModeTornado = false;
  bool ModeCyclops = false;
  bool ModePolice = false;        // police disguise
  bool ModeAttackPolice = false;  // throws at officers
  int TypeOfAttack = 0;           // 0 shuriken, 1 ricochet
  bool IsWasted = false;          // caught; cleared by Revived
  bool InvisibleFromPolice = false;  // hidden from officers by a power (blasts that knock one out reveal him)
  bool Win = false;            // reached the car with every prisoner: officers no longer catch him
  bool ActiveTornado = false;  // the tornado power is spinning

  // Caught by an officer: tells the level hub, which runs the loss.
  void YouLose();
  // The revive reward was granted: back on the feet.
  void Revived() { IsWasted = false; }

  static void Describe(ClassBuilder<Character>& c) {
    c.Field("OriginalPosition", &Character::OriginalPosition);
    c.Field("OriginalRotation", &Character::OriginalRotation);
    c.Field("ModeTornado", &Character::ModeTornado);
    c.Field("ModeCyclops", &Character::ModeCyclops);
    c.Field("ModePolice", &Character::ModePolice);
    c.Field("ModeAttackPolice", &Character::ModeAttackPolice);
    c.Field("TypeOfAttack", &Character::TypeOfAttack);
    c.Field("InvisibleFromPolice", &Character::InvisibleFromPolice);
    c.Operation("YouLose", &Character::YouLose);
    c.Operation("Revived", &Character::Revived);
  }
};

}  // namespace shackle
