// The shared break steps in fixture scenes: what a burst wall, a collapsed tower and shattered furniture
// leave behind, which piece asks for the delayed "Failure" pulse, how hard pieces are pushed, prison
// walls opening their prison, and the cage ring threshold.
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "enemies/BreakSteps.h"
#include "enemies/Cage.h"
#include "enemies/ExplosionForce.h"
#include "enemies/Prison.h"
#include "enemies/PrisonAccessories.h"
#include "enemies/Prisonnier.h"
#include "platform/nav/NavService.h"
#include "platform/render/RenderComponents.h"

namespace shackle::propstest {
namespace {

class BreakStepsScene : public PropsScene {
 protected:
  // A wall of `bricks` cubes in a row, standing on the ground, with a collider, an obstacle and a mesh.
  SceneObject& Wall(Vector3 position, int bricks, float editorForce, SceneObject* parent = nullptr,
                    bool withForce = true) {
    SceneObject& wall = Cube("Wall", position, parent, "Bricks");
    wall.AddComponent<BoxCollider>().Size = {float(bricks), 1, 1};
    wall.AddComponent<NavObstacle>();
    wall.AddComponent<MeshRenderer>();
    if (withForce) {
      // The setting divides itself when it comes to life, so it is made inactive and set first.
      wall.SetActive(false);
      wall.AddComponent<ExplosionForce>().Force = editorForce;
      wall.SetActive(true);
    }
    for (int i = 0; i < bricks; ++i) {
      SceneObject& brick = Cube("Brick", {float(i) - float(bricks - 1) * 0.5f, 0, 0}, &wall);
      brick.SetActive(i % 2 == 0);  // hidden bricks are shown when the wall bursts
    }
    return wall;
  }
};

TEST_F(BreakStepsScene, ExplosionForceIsDividedByTenAtCreation) {
  SceneObject& wall = Wall({0, 0.5f, 0}, 1, 300.0f);
  EXPECT_FLOAT_EQ(wall.GetComponent<ExplosionForce>()->Force, 30.0f);
}

TEST_F(BreakStepsScene, BurstWallLoosensEveryBrickAndTakesTheWallOutAtOnce) {
  MakeHub(3);
  SceneObject& wall = Wall({0, 0.5f, 0}, 4, 30.0f);
  std::vector<SceneObject*> bricks = wall.Children();
  BreakHit hit;
  hit.origin = {0, 0.5f, -2};
  BurstWall(wall, hit);

  EXPECT_EQ(wall.ChildCount(), 0);
  for (SceneObject* brick : bricks) {
    EXPECT_EQ(brick->Parent(), nullptr);
    EXPECT_TRUE(brick->ActiveSelf());
    ASSERT_NE(brick->GetComponent<Body>(), nullptr);
    EXPECT_FLOAT_EQ(brick->GetComponent<Body>()->Mass, 0.01f);
    EXPECT_NE(brick->GetComponent<BoxCollider>(), nullptr);
    EXPECT_NE(brick->GetComponent<Bricks>(), nullptr);
  }
  // The same call leaves the wall without collider, obstacle and visible mesh.
  EXPECT_EQ(wall.GetComponent<BoxCollider>(), nullptr);
  EXPECT_EQ(wall.GetComponent<NavObstacle>(), nullptr);
  EXPECT_FALSE(wall.GetComponent<MeshRenderer>()->Enabled());
  EXPECT_EQ(haptics.Count("Medium"), 1);

  ObjectRef wallRef(wall);
  RunFor(3.9);
  EXPECT_TRUE(wallRef);
  RunFor(0.2);
  EXPECT_FALSE(wallRef);
}

TEST_F(BreakStepsScene, OnlyANonMetalFirstChildAsksForTheFailurePulse) {
  struct Case {
    const char* name;
    bool metalFirst;
    int failures;
  };
  for (const Case& c : {Case{"brick first", false, 1}, Case{"metal group first", true, 0}}) {
    SCOPED_TRACE(c.name);
    haptics.pulses.clear();
    SceneObject& wall = Cube("Wall", {0, 0.5f, 0}, nullptr, "Bricks");
    wall.AddComponent<BoxCollider>();
    wall.SetActive(false);
    wall.AddComponent<ExplosionForce>().Force = 10.0f;
    wall.SetActive(true);
    if (c.metalFirst) {
      SceneObject& group = Cube("Metals", {}, &wall, "Metals");
      Cube("Metal", {0, 0, 0}, &group);
      Cube("Metal", {0.5f, 0, 0}, &group);
    }
    Cube("Brick", {1, 0, 0}, &wall);
    Cube("Brick", {2, 0, 0}, &wall);
    if (!MainGame::Find(engine)) MakeHub(3);

    BreakHit hit;
    hit.origin = {0, 0.5f, -2};
    BurstWall(wall, hit);
    if (c.metalFirst) {
      // The group stays on the wall, emptied; its pieces fly off.
      ASSERT_EQ(wall.ChildCount(), 1);
      EXPECT_EQ(wall.Child(0)->ChildCount(), 0);
    }
    RunFor(0.45);
    EXPECT_EQ(haptics.Count("Failure"), 0);  // not before half a second
    RunFor(0.1);
    EXPECT_EQ(haptics.Count("Failure"), c.failures);
    RunFor(1.0);
    EXPECT_EQ(haptics.Count("Failure"), c.failures);  // once, not per piece
  }
}

TEST_F(BreakStepsScene, WithoutAHubNothingPulsesButTheWallStillBursts) {
  SceneObject& wall = Wall({0, 0.5f, 0}, 2, 30.0f);
  BurstWall(wall, BreakHit{});
  RunFor(1.0);
  EXPECT_TRUE(haptics.pulses.empty());
  EXPECT_EQ(wall.ChildCount(), 0);
}

// The first physics step after the push: speed of a piece 1 unit beside the origin of the blow.
float PushedSpeed(Engine& engine, SceneObject& piece) {
  engine.Frame(1.0f / 60.0f);
  engine.Frame(1.0f / 60.0f);
  return piece.GetComponent<Body>()->Velocity().Length();
}

TEST_F(BreakStepsScene, WallsArePushedTenTimesHarderByABlastThanByAWeaponTowersNot) {
  // Editor force 30 (3 after division). A ball passes scale 1, a blast 10 for walls; towers ignore it.
  struct Case {
    const char* name;
    bool tower;
    float scale;
    float force;  // what the piece should feel
  };
  const Case cases[] = {
      {"wall hit by a weapon", false, 1.0f, 3.0f},
      {"wall hit by a blast", false, 10.0f, 30.0f},
      {"tower hit by a blast", true, 10.0f, 3.0f},
  };
  std::vector<float> speeds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float x = float(speeds.size()) * 20.0f;  // far apart, so pieces do not meet
    SceneObject& thing = Cube("Thing", {x, 5, 0}, nullptr, c.tower ? "Tower" : "Bricks");
    thing.AddComponent<BoxCollider>();
    thing.SetActive(false);
    thing.AddComponent<ExplosionForce>().Force = 30.0f;
    thing.SetActive(true);
    SceneObject& piece = Cube("Piece", {}, &thing);
    BreakHit hit;
    hit.origin = {x - 1, 5, 0};
    hit.wallForceScale = c.scale;
    if (c.tower) CollapseTower(thing, hit);
    else BurstWall(thing, hit);
    speeds.push_back(PushedSpeed(engine, piece));
    // One step of force F on mass 0.01: speed F / 0.01 x 0.02 (sideways), gravity adds a little.
    EXPECT_NEAR(speeds.back(), c.force / 0.01f * 0.02f, c.force * 0.3f);
  }
  EXPECT_NEAR(speeds[1] / speeds[0], 10.0f, 1.0f);
  EXPECT_NEAR(speeds[2] / speeds[0], 1.0f, 0.1f);
}

TEST_F(BreakStepsScene, AWallWithoutForceStillBurstsAndItsBricksJustFall) {
  SceneObject& wall = Wall({0, 3, 0}, 2, 0.0f, nullptr, false);
  SceneObject* brick = wall.Child(0);
  BreakHit hit;
  hit.origin = {0, 3, -1};
  BurstWall(wall, hit);
  const float speed = PushedSpeed(engine, *brick);
  EXPECT_LT(speed, 1.0f);
  EXPECT_LT(brick->GetComponent<Body>()->Velocity().y, 0.0f);
}

TEST_F(BreakStepsScene, TowerAndFurnitureLeaveTheirPiecesAndLoseTheirSolidity) {
  MakeHub(3);
  SceneObject& tower = Cube("Tower", {5, 1, 0}, nullptr, "Tower");
  tower.AddComponent<BoxCollider>().Size = {1, 2, 1};
  tower.AddComponent<NavObstacle>();
  tower.AddComponent<ExplosionForce>();
  Cube("Block", {0, -0.5f, 0}, &tower);
  Cube("Block", {0, 0.5f, 0}, &tower);
  SceneObject& bed = Cube("Bed", {-5, 0.5f, 0}, nullptr, "Prison_Accessories");
  bed.AddComponent<BoxCollider>();
  bed.AddComponent<NavObstacle>();
  bed.AddComponent<PrisonAccessories>();
  SceneObject& leg = Cube("Leg", {0, 0, 0}, &bed);

  CollapseTower(tower, BreakHit{});
  ShatterFurniture(bed, BreakHit{});
  EXPECT_EQ(tower.ChildCount(), 0);
  EXPECT_EQ(tower.GetComponent<BoxCollider>(), nullptr);
  EXPECT_EQ(tower.GetComponent<NavObstacle>(), nullptr);
  EXPECT_EQ(leg.Parent(), nullptr);
  EXPECT_NE(leg.GetComponent<Bricks>(), nullptr);
  EXPECT_TRUE(bed.IsDestroying());
  EXPECT_EQ(haptics.Count("Medium"), 1);
  EXPECT_EQ(haptics.Count("Heavy"), 1);
  RunFor(0.6);
  // The tower's first block asked for the pulse; furniture pieces never do.
  EXPECT_EQ(haptics.Count("Failure"), 1);
}

TEST_F(BreakStepsScene, APrisonWallOpensItsPrisonOnTheSameHit) {
  MakeHub(3);
  SceneObject& prisonObject = Cube("Prison", {0, 0, 0});
  auto& prison = prisonObject.AddComponent<Prison>();
  SceneObject& inmate = Cube("Inmate", {0, 0, 1}, &prisonObject, "Prisonnier");
  auto& prisoner = inmate.AddComponent<Prisonnier>();
  SceneObject& bars = Cube("Bars", {0, 1, 0.5f}, &prisonObject, "Cage");
  auto& cage = bars.AddComponent<Cage>();
  prison.Prisonnier = {ObjectRef(), ObjectRef(inmate)};  // an empty entry is skipped
  prison.Cage = {ObjectRef(bars)};
  SceneObject& wall = Wall({0, 0.5f, -1}, 2, 30.0f, &prisonObject);
  SceneObject& otherWall = Wall({0, 0.5f, 3}, 2, 30.0f);
  engine.Frame(kFrame);

  BurstWall(otherWall, BreakHit{});
  EXPECT_FALSE(prison.IsOpen);  // a wall that is not the prison's
  BurstWall(wall, BreakHit{});
  EXPECT_TRUE(prison.IsOpen);
  EXPECT_TRUE(prisoner.OutOfPrison);
  EXPECT_TRUE(cage.Play);
}

TEST_F(BreakStepsScene, ACageRingsOnlyFromTheThresholdSpeedOn) {
  MakeHub(3);
  SceneObject& bars = Cube("Bars", {0, 1, 0}, nullptr, "Cage");
  TemplateRef spark = Template("Spark");
  struct Case {
    float speed;
    bool rings;
  };
  int sparks = 0;
  for (const Case& c : {Case{0.5f, false}, Case{4.99f, false}, Case{5.0f, true}, Case{12.0f, true}}) {
    SCOPED_TRACE(c.speed);
    haptics.pulses.clear();
    EXPECT_EQ(RingCage(bars, c.speed, {1, 2, 3}, nullptr, AudioClipRef(), spark), c.rings);
    engine.Frame(kFrame);
    if (c.rings) ++sparks;
    EXPECT_EQ(haptics.Count("Medium"), c.rings ? 1 : 0);
    EXPECT_EQ(CountNamed("Spark"), sparks);
  }
}

}  // namespace
}  // namespace shackle::propstest
