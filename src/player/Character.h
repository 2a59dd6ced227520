// The prisoner's role: state, animation, sounds, footprints, coin pick-up and the coin magnet, being
// caught (with the baton's electric flash) and revived, and the run to the getaway car once the last
// prisoner is free. The four powers he carries himself (tornado, laser, disguise, thrown projectile)
// live in CharacterPowers.cpp; the loadout switches them on through PrisonerDuty.
#pragma once

#include <vector>

#include "level/faces/LoadoutPiece.h"
#include "level/faces/PrisonerDuty.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"

namespace shackle {

class PlayerController;
class PrisonerHub;
class Vehicle;

class Character : public Component, public PrisonerDuty, public LoadoutPiece {
 public:
  // Scene parts.
  ObjectRef Connect;                   // shackle piece the rope ties to
  std::vector<ObjectRef> PolySurface;  // shackle and chain pieces, thrown off at the escape
  std::vector<ObjectRef> Bomb;         // run time: every object tagged "Bomb"
  ObjectRef Vehicle;                   // run time: the object tagged "Vehicle"
  ObjectRef CageCharacter;             // cage shown around him when caught with the net
  TemplateRef EffectMoney;             // coin pick-up effect
  TemplateRef FX_FootSteps;            // one footprint
  TemplateRef FX_ModePolice;           // puff when the disguise goes on or off
  ObjectRef FX_Tornado, FX_Laser;
  ObjectRef FX_LaserHit;               // glow kept at the beam's hit point while it fires
  TemplateRef Ricochet;                // the thrown projectile
  TemplateRef Smoke;                   // dust cloud where a power breaks a wall or tower
  TemplateRef Slash_Fire;              // spark where the laser strikes a cage
  std::vector<ObjectRef> AllPolice;      // run time: every object tagged "Police"
  std::vector<ObjectRef> AllPrisonnier;  // run time: every object tagged "Prisonnier"
  ObjectRef ClothCharacter;              // his own look
  std::vector<ObjectRef> ClothPolice;    // police outfits of the disguise
  ObjectRef Laser_Glasses;
  ObjectRef Boss_Helicopter;  // run time: the object tagged "Helicopter", or none
  std::vector<ObjectRef> Foot;  // foot 0 and foot 1
  ObjectRef PointChildBall, Hand, PointLaser;
  Ref<CharacterRenderer> Body;  // the figure whose colour flashes when electrocuted
  Vector3 PointSetting, AnglePointSitting;  // run time: the claimed car seat
  Vector3 OriginalPosition;  // where the loadout creates the prisoner
  Vector3 OriginalRotation;  // local Euler degrees given after creation

  // Tuning.
  float Timer = 0.25f;  // seconds between two footprints
  float Radius = 10.0f, RadiusTornado = 4.0f;
  double Rate = 0.0;  // run time: physics time after which the next footprint may be left
  int LengthOfPrisonnier = 0;  // run time: prisoners counted as freed
  int TypeOfAttack = 0;        // 0 shuriken, 1 ricochet

  // Owned parts.
  Ref<Animator> AM;
  Ref<shackle::Body> RB;  // may be absent once the escape began
  Ref<AudioSource> AS;
  Ref<NavAgent> NMA;  // used by the escape only; off before
  Ref<PlayerController> PC;
  ObjectRef MG;

  // State.
  bool IsWasted = false;             // caught; cleared by Revived
  bool InvisibleFromPolice = false;  // officers ignore him while set
  bool RunningToVehicle = false, ClimbStairs = false, GoToSitting = false;  // escape phases
  bool SwitchFoot = false;      // the next footprint is left by foot 1
  bool ActiveFootStep = false;  // the ground below is tagged "Step"
  bool ModeTornado = false;
  bool ModeCyclops = false;
  bool ModePolice = false;        // police disguise
  bool ModeAttackPolice = false;  // throws at officers
  bool ActiveTornado = false;     // the tornado is spinning
  bool UnRotateJoyStick = false;  // the joystick does not turn him
  bool Win = false;               // the escape began: nothing catches him any more
  bool IsDrag = false;            // a screen press is held
  bool StopPlayClip = false;      // wall-hit sound guard of the powers
  // Run time: where the laser's ray struck, and what, in the last step it hit anything.
  Vector3 Hit_Laser;
  ObjectRef Hit_LaserObject;

  // Keys the electric flash steps through; the last one holds. Distinct colours end the flash there; a
  // colour that repeats makes it cycle between the repeats.
  std::vector<Color> Color_Electricity{{1, 1, 1, 1}, {0.55f, 0.8f, 1, 1}, {1, 1, 0.6f, 1}, {0.3f, 0.5f, 1, 1}};

  AudioClipRef ClipWalking, ClipRope, ClipMoney, ClipWalls, ClipHideUP, ClipShuriken;
  std::vector<AudioClipRef> ClipEscape;
  int MaskMoney = -1;   // layers searched for coins (only objects tagged "Money" are pulled)
  int MaskPolice = -1;  // layers of police officers

  // How far the magnet reaches and how fast coins drift in.
  static constexpr float kMagnetRadius = 4.0f;
  static constexpr float kMagnetSpeed = 20.0f;
  // Seconds the police ignore him after a revive.
  static constexpr double kInvisibleAfterRevive = 2.0;

  // Caught: by the baton (`Matraque`: the electric picture after half a second) and/or into the cage
  // (`Cage`). Tells the level hub. A second catch does nothing.
  void YouLose(bool Matraque = false, bool Cage = false);
  // The electrocution picture: the "Wasted" pose and the colour flash.
  void ShowAnimationWasted();
  // The revive reward was granted: back on the feet, ignored by the police for two seconds.
  void Revived() override;
  // Leaves one footprint under foot `Length` (0 or 1).
  void ManageFootStep(int Length);
  // Shows or hides the disguise's outfit for the level's police kind; the other outfits are left alone.
  void ManageClothPolice(bool Enabled);
  // The outfit index in ClothPolice for a police kind (a MainGame::Type value); -1 outside the table.
  static int ClothPoliceIndex(int policeType);
  // The powers' per-step work, each physics step while the level runs (PowersStep calls them).
  void ManageTornado();
  void ManageCyclops();
  void ManageAttackPolice(int Type);
  // Delayed calls: the powers' hit sound may play again; the joystick may turn him again.
  void ReloadPlayClip() { StopPlayClip = false; }
  void EnabledRotateJoyStick() { UnRotateJoyStick = false; }
  // One more prisoner is free. Once all prisoners found at creation are counted (and he is not caught),
  // he lets go of the ball and runs to the car on his own; the police chase the car instead.
  void GoToVehicle() override;
  // One escape cry, chosen at random from ClipEscape (a prison has opened).
  void SoundEscape() override;
  // Lets go of his end of the rope: the balls stop where they are, the shackle stays behind with the
  // rope's end and the chain pieces he wears fly off.
  void UnConnectRope();

  // Speeds and reach of the walk from the stairs to the seat.
  static constexpr float kStairsSpeed = 5.0f, kStairsReach = 0.1f;
  static constexpr float kSeatSpeed = 8.0f, kSeatReach = 0.025f;

  // What the hub and the enemies ask of him (PrisonerDuty), and where the loadout places him.
  void SetRunSpeed(float speed) override;
  // The loadout equips him after his creation, so each power also sets up its look here.
  void EquipTornado() override;
  void EquipCyclops() override;
  void EquipDisguise() override { ModePolice = true; }
  void EquipAttack(int typeOfAttack) override {
    ModeAttackPolice = true;
    TypeOfAttack = typeOfAttack;
  }
  bool IsCaught() const override { return IsWasted; }
  bool HasEscaped() const override { return Win; }
  bool IsHiddenFromPolice() const override { return InvisibleFromPolice; }
  bool WearsDisguise() const override { return ModePolice; }
  bool InTornado() const override { return ActiveTornado; }
  bool HasCyclops() const override { return ModeCyclops; }
  void Catch(bool byBaton, bool intoCage) override { YouLose(byBaton, intoCage); }
  void RevealedByBlast() override {
    if (InvisibleFromPolice && !ModePolice) InvisibleFromPolice = false;
  }
  Vector3 StartPosition() const override { return OriginalPosition; }
  Vector3 StartAngles() const override { return OriginalRotation; }

  // The colour the flash last put on the body (white when none).
  Color BodyColor() const { return bodyColor_; }
  // Play has started and the prisoner is not lost.
  bool LevelRunning() const;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnLateFrame() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(const TriggerEvent& trigger) override;

  static void Describe(ClassBuilder<Character>& c);

 private:
  // The powers (CharacterPowers.cpp): the press going down or up, the frame's look while pressed, and
  // the physics step's attacks.
  void PowersOnPress(bool pressed);
  void PowersFrame();
  void PowersStep();
  // A wall, tower or piece of furniture broken by the tornado or the laser (the shared break rules).
  void PowerBreak(SceneObject& target);
  // An officer knocked out by a power; false when he was already down or diving.
  bool PowerKnockOut(SceneObject& officer);
  // The outfit shown for the level's police kind, or null.
  SceneObject* LevelOutfit() const;
  // A puff of FX_ModePolice as the level's outfit comes off (`shownOnes`: it is shown now) or goes on.
  void PuffOutfits(bool shownOnes);

  void YouLoseByName() { YouLose(); }
  // The level hub's face, found again when the hub was made after him; null without a hub.
  PrisonerHub* Hub();
  // The run to the car, one phase a frame: to the spot beside it, up the stairs, to the seat.
  void EscapeFrame();
  // The car's role, found again when the car was made after him.
  shackle::Vehicle* Car();
  void SetBodyColor(Color color);
  void SetBallDrag(float drag);
  void ShowObject(const ObjectRef& object, bool shown);
  Routine ElectricFlash();
  Routine InvisibleAfterRevive();
  Color bodyColor_{1, 1, 1, 1};
  static constexpr size_t kNearCoinsRoom = 64;
  std::vector<SceneObject*> nearCoins_;  // the coin magnet's query, reused step to step
  // The tornado's spin of his look, laid over the pose each frame (the pose writes the same part).
  float tornadoSpin_ = 0.0f;
  Quaternion spinBase_, spinWritten_;
  bool spinning_ = false;
};

}  // namespace shackle
