// Barrels blowing up and the TNT blast's growing sweep: what lies within the final radius breaks,
// what lies beyond it does not, and a blast that starts at full size sweeps nothing.
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "enemies/Barrel.h"
#include "enemies/ExplosionForce.h"
#include "enemies/Police.h"
#include "enemies/PrisonAccessories.h"
#include "enemies/TNT.h"
#include "enemies/TNTDebris.h"
#include "level/SavedKeys.h"
#include "platform/nav/NavService.h"
#include "player/Character.h"

namespace shackle::propstest {
namespace {

// Builds the things a blast can break and the blast templates, so that each test states only
// positions and radii.
class BlastScene : public PropsScene {
 protected:
  // The tag serves as the object's name too, and it picks the component: furniture gets
  // PrisonAccessories, any other tag an ExplosionForce. The two child pieces let a test tell a
  // broken wall, with no children left, from a whole one, which still has 2.
  SceneObject& Breakable(const std::string& tag, Vector3 position) {
    SceneObject& thing = Cube(tag, position, nullptr, tag);
    thing.AddComponent<BoxCollider>();
    thing.AddComponent<NavObstacle>();
    if (tag == "Prison_Accessories") thing.AddComponent<PrisonAccessories>();
    else thing.AddComponent<ExplosionForce>().Force = 10;
    Cube("Piece", {0, 0, 0}, &thing);
    Cube("Piece", {0, 0.3f, 0}, &thing);
    return thing;
  }

  // A blast template: starting radius, final radius.
  TemplateRef Blast(float radius, float range) {
    // The two radii decide whether there is a sweep: 0.1 and 5 give one that grows, while equal
    // values give none.
    SceneObject& root = engine.CreatePrototype("Blast");
    auto& tnt = root.AddComponent<TNT>();
    tnt.Radius = radius;
    tnt.RangeRadius = range;
    tnt.EffectSmokeTNT = Template("SmokeTNT");
    tnt.FX_Explosion_Barrel = Template("Flash");
    return TemplateRef{ObjectRef(root), "Blast"};
  }

  // A thing counts as broken once its box collider is gone. The object itself must still exist, so
  // furniture, which the blast destroys, is checked through an ObjectRef instead.
  static bool Broken(SceneObject& thing) { return thing.GetComponent<BoxCollider>() == nullptr; }
};

// Seen from the blast at the origin, the wall, tower and bed stand 3, 4 and 2 units away, inside
// the final radius of 5, and the far wall stands at 7.
TEST_F(BlastScene, TheSweepBreaksEverythingWithinTheFinalRadiusAndNothingBeyond) {
  MakeHub(3);
  SceneObject& nearWall = Breakable("Bricks", {3, 0.5f, 0});
  SceneObject& tower = Breakable("Tower", {0, 0.5f, 4});
  SceneObject& bed = Breakable("Prison_Accessories", {-2, 0.5f, 0});
  SceneObject& farWall = Breakable("Bricks", {0, 0.5f, -7});
  // The reference tests false once the bed is destroyed, where the plain C++ reference would
  // dangle.
  ObjectRef bedRef(bed);
  engine.Frame(kFrame);

  SceneObject* blast = engine.Instantiate(Blast(0.1f, 5.0f), {0, 0.5f, 0}, Quaternion());
  ASSERT_NE(blast, nullptr);
  auto* tnt = blast->GetComponent<TNT>();
  EXPECT_TRUE(tnt->GrowUPRadius);
  engine.Frame(kFrame);
  EXPECT_NEAR(tnt->Radius, 0.1f + 50.0f / 60.0f, 1e-4f);  // 50 units per second, swept each frame
  // Growing from 0.1 to 5 at 50 units per second takes 4.9 / 50 = 0.098 s, about six frames. The
  // run of 0.3 s goes well past that, so the radius must stop exactly at its limit.
  RunFor(0.3);
  EXPECT_FLOAT_EQ(tnt->Radius, 5.0f);
  EXPECT_FALSE(tnt->GrowUPRadius);

  EXPECT_TRUE(Broken(nearWall));
  EXPECT_EQ(nearWall.ChildCount(), 0);
  EXPECT_TRUE(Broken(tower));
  EXPECT_EQ(tower.ChildCount(), 0);
  EXPECT_FALSE(bedRef);
  EXPECT_FALSE(Broken(farWall));
  EXPECT_EQ(farWall.ChildCount(), 2);
  EXPECT_TRUE(tnt->StopShotClip);
  // One medium pulse per wall or tower and one heavy for the furniture, each broken once only.
  EXPECT_EQ(haptics.Count("Medium"), 2);
  EXPECT_EQ(haptics.Count("Heavy"), 1);
}

// The wall is only 1 unit away, far inside the radius of 5. It survives because the starting
// radius already equals the final one and nothing is left to grow.
TEST_F(BlastScene, ABlastAlreadyAtFullSizeSweepsNothing) {
  MakeHub(3);
  SceneObject& wall = Breakable("Bricks", {1, 0.5f, 0});
  engine.Frame(kFrame);
  SceneObject* blast = engine.Instantiate(Blast(5.0f, 5.0f), {0, 0.5f, 0}, Quaternion());
  RunFor(0.5);
  EXPECT_FALSE(blast->GetComponent<TNT>()->GrowUPRadius);
  EXPECT_FALSE(Broken(wall));
  EXPECT_TRUE(haptics.pulses.empty());
}

// The prisoner is hidden from the police in both cases and only ModePolice differs. Knocking out
// the near officer must end the hiding without the disguise and leave it alone with it.
TEST_F(BlastScene, ABlastKnocksOfficersOutOnceAndRevealsOnlyAPrisonerHiddenByAPower) {
  struct Case {
    const char* name;
    bool disguised;
    bool staysHidden;
  };
  for (const Case& c : {Case{"hidden by a power", false, false}, Case{"police disguise", true, true}}) {
    SCOPED_TRACE(c.name);
    Engine fresh(5);
    // Each case gets a world of its own: the blast's sweep must meet exactly one standing officer.
    MainGame* hub = nullptr;
    {
      fresh.Service<PhysicsService>();
      fresh.Service<OutsideService>().SetObserver(&haptics);
      Saved(fresh).SetInt("Vibrate", 1);
      SceneObject& object = fresh.CreateObject("Hub");
      // The hub stays inactive while its tag, component and SceneGuide are set, so they are in
      // place when it is activated.
      object.SetActive(false);
      object.SetTag("MainGame");
      hub = &object.AddComponent<MainGame>();
      hub->SceneGuide = true;
      object.SetActive(true);
    }
    SceneObject& prisonerObject = fresh.CreateObject("Prisoner");
    prisonerObject.SetTag("Character");
    // At 30 units the prisoner is far outside the blast's radius of 5, so a change to his hiding
    // cannot come from the sweep reaching him.
    prisonerObject.SetPosition({30, 0, 0});
    auto& prisoner = prisonerObject.AddComponent<shackle::Character>();
    prisoner.InvisibleFromPolice = true;
    prisoner.ModePolice = c.disguised;
    hub->Character = prisonerObject;

    SceneObject& officerObject = fresh.CreateObject("Officer");
    officerObject.SetTag("Police");
    officerObject.SetPosition({2, 0.9f, 0});
    officerObject.AddComponent<CapsuleCollider>();
    auto& officer = officerObject.AddComponent<Police>();
    SceneObject& farOfficerObject = fresh.CreateObject("Far officer");
    farOfficerObject.SetTag("Police");
    farOfficerObject.SetPosition({20, 0.9f, 0});
    farOfficerObject.AddComponent<CapsuleCollider>();
    auto& farOfficer = farOfficerObject.AddComponent<Police>();
    fresh.Frame(kFrame);
    // The recorder belongs to the fixture and outlives each case's engine, so it is emptied here;
    // pulses from the previous case would spoil the count below.
    haptics.pulses.clear();

    SceneObject& blastTemplate = fresh.CreatePrototype("Blast");
    auto& tnt = blastTemplate.AddComponent<TNT>();
    tnt.Radius = 0.1f;
    tnt.RangeRadius = 5.0f;
    fresh.Instantiate(TemplateRef{ObjectRef(blastTemplate), "Blast"}, {0, 0.9f, 0}, Quaternion());
    for (int i = 0; i < 30; ++i) fresh.Frame(kFrame);

    EXPECT_TRUE(officer.DeathPolice);
    EXPECT_FALSE(farOfficer.DeathPolice);
    EXPECT_EQ(haptics.Count("Medium"), 1);  // struck once although every later sweep reaches him
    EXPECT_EQ(prisoner.InvisibleFromPolice, c.staysHidden);
  }
}

TEST_F(BlastScene, ABarrelTouchedByTheBallBlowsUpIntoShrinkingFragments) {
  MakeHub(3);
  SceneObject& barrelObject = Cube("Barrel", {0, 0.5f, 0}, nullptr, "Barrel");
  barrelObject.AddComponent<Body>();
  barrelObject.AddComponent<BoxCollider>();
  barrelObject.SetActive(false);
  auto& barrel = barrelObject.AddComponent<Barrel>();
  // Equal radii keep this blast from sweeping, so what happens to the fragments comes from the
  // barrel alone.
  barrel.TNT = Blast(0.1f, 0.1f);
  barrel.FX_Broken = Template("Flame");
  barrel.Force = 1.0f;
  std::vector<SceneObject*> fragments;
  for (int i = 0; i < 3; ++i) {
    fragments.push_back(&Cube("Fragment", {0.3f * float(i - 1), 0, 0}, &barrelObject));
    // The middle fragment starts switched off, yet all three must be active at the end: blowing up
    // has to switch on the hidden pieces as well.
    fragments.back()->SetActive(i != 1);
  }
  barrelObject.SetActive(true);
  ObjectRef barrelRef(barrelObject);

  // A ball rolling into it.
  SceneObject& ball = Cube("Ball", {-3, 0.5f, 0}, nullptr, "Bomb");
  ball.AddComponent<SphereCollider>();
  // From x = -3 at 8 units per second the ball needs at most 3 / 8 = 0.375 s to arrive, which
  // leaves more than half of the one-second run for the fragments to shrink.
  ball.AddComponent<Body>().SetVelocity({8, 0, 0});
  RunFor(1.0);

  EXPECT_FALSE(barrelRef);
  EXPECT_EQ(CountNamed("Blast"), 1);
  // The list can hold null entries, so the pointer is tested before the name is read. The barrel
  // stood at y = 0.5, which puts the blast at 1.5.
  for (SceneObject* blast : engine.LiveObjects())
    if (blast && blast->Name() == "Blast") {
      EXPECT_NEAR(blast->Position().y, 1.5f, 1e-4f);  // one unit above
    }
  // These raw pointers outlive the barrel only because the fragments were detached from it, which
  // the missing parent confirms.
  for (SceneObject* fragment : fragments) {
    EXPECT_EQ(fragment->Parent(), nullptr);
    EXPECT_TRUE(fragment->ActiveSelf());
    EXPECT_NE(fragment->GetComponent<MeshCollider>(), nullptr);
    EXPECT_NE(fragment->GetComponent<TNTDebris>(), nullptr);
    ASSERT_EQ(fragment->ChildCount(), 1);
    EXPECT_EQ(fragment->Child(0)->Name(), "Flame");
  }
  // A full-size scale vector has length 1.732, so the fragment must have dropped below about 1.63.
  EXPECT_LT(fragments[0]->LocalScale().Length(), Vector3::One().Length() - 0.1f);  // shrinking
}

// Each pass puts the mission counter back to 4, so the sets do not add up. Set 1 must end at 5,
// since a second count would give 6, and sets 0 and 2 must leave it at 4.
TEST_F(BlastScene, BarrelsCountForTheLongMissionOnlyInTheFirstMissionSet) {
  for (int set : {0, 1, 2}) {
    SCOPED_TRACE(set);
    Saved(engine).SetInt(keys::kLengthOfMissions, set);
    Saved(engine).SetInt(keys::kLengthMissionPanel03, 4);
    SceneObject& object = Cube("Barrel", {0, 0.5f, 0}, nullptr, "Barrel");
    auto& barrel = object.AddComponent<Barrel>();
    barrel.ShowTNT();
    barrel.ShowTNT();  // a second caller in the same frame does nothing
    EXPECT_EQ(Saved(engine).GetInt(keys::kLengthMissionPanel03), set == 1 ? 5 : 4);
    engine.Frame(kFrame);
  }
}

}  // namespace
}  // namespace shackle::propstest
