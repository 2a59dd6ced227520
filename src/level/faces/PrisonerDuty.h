// What the level's other roles ask of the prisoner: the hub (his loadout and the revive), the officers,
// blasts and prisons (whether he can be caught, catching him, the escape). The prisoner role implements
// it on the object tagged "Character"; the hub's and the enemies' folders sit below his.
#pragma once

namespace shackle {

class PrisonerDuty {
 public:
  virtual ~PrisonerDuty() = default;

  // ---- The loadout, once at creation ----
  // Running speed of his steering (the controller's moveSpeed).
  virtual void SetRunSpeed(float speed) = 0;
  virtual void EquipTornado() = 0;
  virtual void EquipCyclops() = 0;
  // The police disguise.
  virtual void EquipDisguise() = 0;
  // Throws at officers: 0 shuriken, 1 ricochet.
  virtual void EquipAttack(int typeOfAttack) = 0;

  // ---- In play ----
  // Caught and not yet revived.
  virtual bool IsCaught() const = 0;
  // The escape began: nothing catches him any more.
  virtual bool HasEscaped() const = 0;
  // Officers ignore him (a power, the moments after a revive, the run to the car).
  virtual bool IsHiddenFromPolice() const = 0;
  virtual bool WearsDisguise() const = 0;
  // The tornado is spinning around him.
  virtual bool InTornado() const = 0;
  virtual bool HasCyclops() const = 0;
  // Caught by the baton (`byBaton`) and/or into the net's cage (`intoCage`).
  virtual void Catch(bool byBaton, bool intoCage) = 0;
  // A bang reveals him if a power hid him; the disguise still holds.
  virtual void RevealedByBlast() = 0;
  // The revive reward was granted.
  virtual void Revived() = 0;
  // One more prisoner is free (the last one sends him to the car).
  virtual void GoToVehicle() = 0;
  // One escape cry (a prison opened).
  virtual void SoundEscape() = 0;
};

}  // namespace shackle
