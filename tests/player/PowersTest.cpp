// The prisoner's own powers in small fixture scenes with the shipped prisoner, stepped at 60 frames a
// second: the tornado and the laser while a press is held, the disguise after each release, and the
// projectile thrown at chasing officers with its flight, sticking and passing through.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PowersFixture.h"
#include "level/SavedKeys.h"
#include "platform/render/RenderComponents.h"
#include "player/PlayerController.h"
#include "player/Ricochet.h"

namespace shackle::balltest {
namespace {

class PowersScene : public PowerScene {
 protected:
  SceneObject& Solid(const std::string& tag, Vector3 at, bool withBody = false) {
    SceneObject& o = engine.CreateObject(tag);
    o.SetTag(tag);
    o.SetPosition(at);
    auto& box = o.AddComponent<BoxCollider>();
    box.Size = {1, 2, 1};
    box.Center = {0, 1, 0};
    if (withBody) o.AddComponent<Body>().Kinematic = true;
    return o;
  }

  int CountProjectiles() const {
    int n = 0;
    for (SceneObject* o : engine.LiveObjects())
      if (o && !o->IsDestroying() && o->GetComponent<shackle::Ricochet>()) ++n;
    return n;
  }

  shackle::Ricochet* FirstProjectile() const {
    for (SceneObject* o : engine.LiveObjects())
      if (o && !o->IsDestroying())
        if (auto* r = o->GetComponent<shackle::Ricochet>()) return r;
    return nullptr;
  }
};

// ---- The tornado ---------------------------------------------------------------------------------------

TEST_F(PowersScene, TheTornadoSweepsWhatIsNearOnlyWhileAPressIsHeldInPlay) {
  struct Case {
    const char* name;
    bool started, held;
    bool sweeps;
  };
  const Case cases[] = {
      {"held in play", true, true, true},
      {"not held", true, false, false},
      {"held before play", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shackle::Character& him = ShippedPrisoner();
    him.EquipTornado();
    hub->StartGame = c.started;
    SceneObject& nearWall = Wall({0, 0, 3});
    SceneObject& farWall = Wall({0, 0, -7});
    Police& close = Officer({1.5f, 0, 0});
    Police& outside = Officer({-3, 0, 0});  // within the radius, beyond the officers' reach
    Frames(kFrame);
    Press(c.held);
    Frames(0.2);
    EXPECT_EQ(him.ActiveTornado, c.sweeps);
    EXPECT_EQ(him.FX_Tornado->ActiveSelf(), c.sweeps);
    EXPECT_EQ(Burst(nearWall), c.sweeps);
    EXPECT_FALSE(Burst(farWall));
    EXPECT_EQ(close.DeathPolice, c.sweeps);
    EXPECT_FALSE(outside.DeathPolice);
    // Letting go stops it.
    Press(false);
    Frames(kFrame);
    EXPECT_FALSE(him.ActiveTornado);
    EXPECT_FALSE(him.FX_Tornado->ActiveSelf());
    Reset();
  }
}

TEST_F(PowersScene, WallsBurstInOneTornadoStepShareOneSoundButEachAsksForAHaptic) {
  shackle::Character& him = ShippedPrisoner();
  him.EquipTornado();
  SceneObject* walls[] = {&Wall({0, 0, 2.5f}), &Wall({0, 0, -2.5f}), &Wall({2.5f, 0, 0}, {0.5f, 2, 3})};
  Frames(kFrame);
  Press(true);
  Frames(2 * kFrame);  // one physics step
  for (SceneObject* wall : walls) EXPECT_TRUE(Burst(*wall));
  EXPECT_EQ(haptics.Count("Medium"), 3);
  EXPECT_TRUE(him.AS->IsPlaying());
  EXPECT_TRUE(him.StopPlayClip) << "the sound waits before it plays again";
  // The walls stay in reach for many more steps, but each burst once.
  Frames(1.0);
  EXPECT_EQ(haptics.Count("Medium"), 3);
  EXPECT_FALSE(him.StopPlayClip) << "free again half a second later";
}

// The tornado spins his look on top of whatever the pose does; the escape puts it straight again.
TEST_F(PowersScene, TheTornadoTurnsHisLookAndTheEscapeStraightensIt) {
  shackle::Character& him = ShippedPrisoner();
  him.EquipTornado();
  Frames(kFrame);
  Press(true);
  std::vector<float> headings;
  for (int i = 0; i < 6; ++i) {
    Frames(kFrame);
    headings.push_back(him.ClothCharacter->Rotation().EulerAngles().y);
  }
  // 2000 degrees a second, about 33 each frame, whatever the pose does to him.
  for (size_t i = 1; i < headings.size(); ++i)
    EXPECT_NEAR(std::fmod(headings[i] - headings[i - 1] + 720.0f, 360.0f), 2000.0f / 60.0f, 3.0f) << i;
  him.GoToVehicle();  // he is the only one to count: the escape begins
  EXPECT_EQ(him.ClothCharacter->LocalEulerAngles(), Vector3{});
  EXPECT_FALSE(him.ModeTornado);
}

// ---- The laser -------------------------------------------------------------------------------------------

TEST_F(PowersScene, TheLaserBreaksWhatItsBeamStrikesAndFellsOfficersCloseBy) {
  struct Case {
    const char* name;
    const char* ahead;   // what stands in the beam: "Bricks", "Police", "Door", "Cage" or "" for nothing
    float distance;      // how far ahead
    bool closeOfficer;   // an officer 3 units to his side
    bool struck;         // what stood ahead was struck
    bool closeFalls;
  };
  const Case cases[] = {
      {"wall ahead", "Bricks", 8, false, true, false},
      {"officer ahead", "Police", 12, false, true, false},
      {"wall ahead, officer beside", "Bricks", 8, true, true, true},
      {"nothing ahead, officer beside", "", 0, true, false, false},
      {"near door", "Door", 6, false, true, false},
      {"far door", "Door", 12, false, false, false},
      {"cage", "Cage", 5, false, true, false},
      {"beyond the beam", "Bricks", 25, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shackle::Character& him = ShippedPrisoner();
    him.EquipCyclops();
    EXPECT_TRUE(him.Laser_Glasses->ActiveSelf());
    const std::string ahead = c.ahead;
    SceneObject* wall = ahead == "Bricks" ? &Wall({0, 0, c.distance}) : nullptr;
    Police* officerAhead = ahead == "Police" ? &Officer({0, 0, c.distance}) : nullptr;
    SceneObject* door = ahead == "Door" ? &Solid("Door", {0, 0, c.distance}, true) : nullptr;
    if (ahead == "Cage") Solid("Cage", {0, 0, c.distance});
    Police* beside = c.closeOfficer ? &Officer({3, 0, 0.5f}) : nullptr;
    Frames(kFrame);
    Press(true);
    Frames(0.1);
    EXPECT_TRUE(him.FX_Laser->ActiveSelf());
    if (wall) {
      EXPECT_EQ(Burst(*wall), c.struck);
    }
    if (officerAhead) {
      EXPECT_EQ(officerAhead->DeathPolice, c.struck);
    }
    if (door) {
      EXPECT_EQ(door->CompareTag("Door"), !c.struck);
      EXPECT_EQ(door->GetComponent<Body>()->Kinematic, !c.struck);
    }
    if (ahead == "Cage") {
      EXPECT_GE(CountNamed("SlashFire"), 1) << "sparks while the beam rests on it";
    }
    if (beside) {
      EXPECT_EQ(beside->DeathPolice, c.closeFalls);
      if (c.closeFalls) {
        // He turned to the officer, and the joystick leaves him so for a moment.
        EXPECT_GT(him.Object().Forward().x, 0.9f);
        EXPECT_TRUE(him.UnRotateJoyStick);
        Frames(0.3);
        EXPECT_FALSE(him.UnRotateJoyStick);
      }
    }
    Press(false);
    Frames(kFrame);
    EXPECT_FALSE(him.FX_Laser->ActiveSelf());
    Reset();
  }
}

// ---- The disguise ------------------------------------------------------------------------------------------

TEST_F(PowersScene, TheDisguiseWearsTheOutfitOfTheLevelsPoliceKind) {
  using Type = MainGame::Type;
  const std::vector<Type> kinds{Type::Nothing,         Type::Normal,     Type::Boss_Dive,   Type::Boss_Swat,
                                Type::Boss_Ghost,      Type::Boss_Helicopter, Type::Boss_Trawl, Type::Boss_Summons};
  const int outfitOf[] = {0, 0, 1, 2, 3, 4, 5, 6};
  for (size_t level = 0; level < kinds.size(); ++level) {
    SCOPED_TRACE(level);
    hub->PoliceTypes = kinds;
    Saved(engine).SetInt(keys::kLengthDataPolice, int(level));
    shackle::Character& him = ShippedPrisoner();
    him.EquipDisguise();
    ASSERT_EQ(him.ClothPolice.size(), 7u);
    Frames(kFrame);
    Press(true);
    Frames(kFrame);
    Press(false);
    Frames(kFrame);
    for (size_t i = 0; i < him.ClothPolice.size(); ++i)
      EXPECT_EQ(him.ClothPolice[i]->ActiveSelf(), int(i) == outfitOf[level]) << "outfit " << i;
    EXPECT_FALSE(him.ClothCharacter->ActiveSelf());
    EXPECT_TRUE(him.InvisibleFromPolice);
    // Pressed again, he is himself and seen.
    Press(true);
    Frames(kFrame);
    for (const ObjectRef& outfit : him.ClothPolice) EXPECT_FALSE(outfit->ActiveSelf());
    EXPECT_TRUE(him.ClothCharacter->ActiveSelf());
    EXPECT_FALSE(him.InvisibleFromPolice);
    Reset();
  }
  EXPECT_EQ(shackle::Character::ClothPoliceIndex(8), -1);
  EXPECT_EQ(shackle::Character::ClothPoliceIndex(-1), -1);
}

TEST_F(PowersScene, LiftingTheFingerSoundsTheDisguiseOnlyWhenAnOfficerChases) {
  for (bool chased : {false, true}) {
    SCOPED_TRACE(chased);
    shackle::Character& him = ShippedPrisoner();
    him.EquipDisguise();
    Officer({0, 0, 15}, chased);
    Frames(kFrame);
    Press(true);
    Frames(kFrame);
    const int puffs = CountNamed("SmokeToon");
    Press(false);
    Frames(kFrame);
    EXPECT_EQ(him.AS->IsPlaying(), chased);
    EXPECT_EQ(CountNamed("SmokeToon"), puffs + 1) << "a puff as the outfit goes on";
    Reset();
  }
}

// ---- The projectile ---------------------------------------------------------------------------------------

TEST_F(PowersScene, OnlyChasingOfficersInReachAreThrownAtAndEachOnce) {
  shackle::Character& him = ShippedPrisoner();
  him.EquipAttack(0);
  Police& chaser = Officer({0, 0, 6}, true);
  Police& calm = Officer({-4, 0, 4}, false);
  Police& distant = Officer({0, 0, -14}, true);  // beyond the reach
  Frames(2 * kFrame);
  EXPECT_EQ(CountProjectiles(), 1);
  EXPECT_TRUE(chaser.Determining);
  EXPECT_FALSE(calm.Determining);
  EXPECT_FALSE(distant.Determining);
  shackle::Ricochet* thrown = FirstProjectile();
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(thrown->Target.Get(), &chaser.Object());
  EXPECT_FALSE(thrown->Penetrate);
  const ObjectRef flying(thrown->Object());
  Frames(0.1);
  EXPECT_EQ(CountProjectiles(), 1) << "one projectile per officer at a time";
  // It flies in and knocks him out, then it is gone and he is free to be thrown at again. (The knock-out
  // alerts the others, who are thrown at in turn.)
  Frames(1.0);
  EXPECT_TRUE(chaser.DeathPolice);
  EXPECT_FALSE(chaser.Determining);
  EXPECT_FALSE(flying);
  EXPECT_GE(haptics.Count("Light"), 1);
}

TEST_F(PowersScene, AWallInTheWayStopsAShurikenButNotOneThatPassesThrough) {
  struct Case {
    const char* name;
    int type;
    bool wallBursts, officerFalls;
  };
  const Case cases[] = {{"shuriken", 0, false, false}, {"passes through", 1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shackle::Character& him = ShippedPrisoner();
    him.EquipAttack(c.type);
    SceneObject& wall = Wall({0, 0, 4});
    Police& chaser = Officer({0, 0, 8}, true);
    Frames(1.5);
    EXPECT_EQ(Burst(wall), c.wallBursts);
    EXPECT_EQ(chaser.DeathPolice, c.officerFalls);
    // The wall is not the ball's: the pass-through's burst is "Vibrate" with no delayed "Failure".
    EXPECT_EQ(haptics.Count("Vibrate"), c.wallBursts ? 1 : 0);
    EXPECT_EQ(haptics.Count("Medium"), 0);
    Frames(2.0);
    EXPECT_EQ(haptics.Count("Failure"), 0);
    if (!c.wallBursts) {
      // Stuck in the wall, silent, and gone five seconds later; meanwhile the officer, released, has
      // been thrown at again.
      shackle::Ricochet* stuck = FirstProjectile();
      ASSERT_NE(stuck, nullptr);
      EXPECT_TRUE(stuck->Stop);
      EXPECT_FALSE(stuck->AS->IsPlaying());
      EXPECT_GT(CountProjectiles(), 1);
      const ObjectRef first(stuck->Object());
      Frames(2.0);
      EXPECT_FALSE(first);
    }
    Reset();
  }
}

TEST_F(PowersScene, AProjectileWhoseTargetFallsElsewhereVanishesAndOneDownIsFlownPast) {
  shackle::Character& him = ShippedPrisoner();
  him.EquipAttack(0);
  Police& target = Officer({0, 0, 9}, true);
  Frames(2 * kFrame);
  ASSERT_EQ(CountProjectiles(), 1);
  // Knocked out by something else mid-flight: the projectile goes next frame.
  target.Death(&him.Object());
  Frames(kFrame);
  EXPECT_EQ(CountProjectiles(), 0);
  EXPECT_FALSE(target.Determining);
  Reset();

  shackle::Character& again = ShippedPrisoner();
  again.EquipAttack(0);
  Police& down = Officer({0, 0, 4});
  down.Death(&again.Object());
  Police& behind = Officer({0, 0, 8}, true);
  Frames(1.5);
  EXPECT_TRUE(behind.DeathPolice) << "flown past the one lying in the way";
}

}  // namespace
}  // namespace shackle::balltest
