// The prop and prison templates as shipped in assets/: each loads, and copies of them are wired so the
// break steps, the barrel and the prison work on them.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "PropsFixture.h"
#include "enemies/Barrel.h"
#include "enemies/BreakSteps.h"
#include "enemies/Cage.h"
#include "enemies/Door.h"
#include "enemies/ExplosionForce.h"
#include "enemies/Prison.h"
#include "enemies/Prisonnier.h"
#include "enemies/TNT.h"
#include "enemies/WayPoint.h"
#include "platform/audio/AudioService.h"
#include "platform/data/Data.h"

namespace shackle::propstest {
namespace {

class TemplateScene : public PropsScene {
 protected:
  void SetUp() override {
    PropsScene::SetUp();
    ASSERT_TRUE(UseShippedAssets());
    MakeHub(3);
  }

  SceneObject& Make(const std::string& name, Vector3 at = {}) {
    std::string error;
    SceneObject* root = engine.FindTemplate(name, error);
    EXPECT_NE(root, nullptr) << error;
    static SceneObject* none = nullptr;
    if (!root) return *none;
    SceneObject& copy = engine.Instantiate(*root);
    copy.SetPosition(at + root->LocalPosition());
    return copy;
  }
};

TEST_F(TemplateScene, EveryPropAndPrisonTemplateLoads) {
  for (const char* name :
       {"props/Smoke", "props/SlashFire", "props/SmokeToon", "props/ExplosionBarrel", "props/SmokeTNT",
        "props/FlameBroken", "props/Wall", "props/WallMetal", "props/Tower", "props/Bed", "props/Table",
        "props/TNT", "props/Barrel", "props/Door", "props/Coin", "prison/Prisoner", "prison/Cage",
        "prison/Prison", "prison/WayPointMarker", "prison/WayPoint"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_NE(engine.FindTemplate(name, error), nullptr) << error;
  }
}

// Where the pieces of a struck wall or tower come to rest, read from their bodies: a ball swung into
// it from 1.5 units in front throws them visibly outward (most beyond the far face), yet they land
// close by, in the yard, where a player sees them settle, sink and vanish. Pieces that fly off across
// the level were the fault this guards against.
TEST_F(TemplateScene, PiecesOfAStruckWallOrTowerLandOutwardAndNearby) {
  struct Case {
    const char* name;
    bool tower;
    float nearby;  // how far from where it stood a piece still lies close by
  };
  // A 3-unit tower's blocks topple in a line outward, the top ones past twice its height.
  const Case cases[] = {{"props/Wall", false, 6.0f}, {"props/WallMetal", false, 6.0f}, {"props/Tower", true, 8.0f}};
  float x = -30.0f;  // each case on its own stretch of the ground
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& target = Make(c.name, {x, 0, 0});
    x += 30.0f;
    const Vector3 at = target.Position();
    engine.Frame(kFrame);
    BreakHit hit;
    hit.origin = {at.x, 0.5f, at.z - 1.5f};  // the ball, on the near side (-z)
    if (c.tower) CollapseTower(target, hit);
    else BurstWall(target, hit);
    engine.Frame(kFrame);
    std::vector<const SceneObject*> pieces;
    for (const SceneObject* o : engine.LiveObjects())
      if (o && !o->IsDestroying() && o->GetComponent<Bricks>() && std::fabs(o->Position().x - at.x) < 10.0f)
        pieces.push_back(o);
    ASSERT_GE(pieces.size(), 6u);
    float fastest = 0.0f;
    for (const SceneObject* piece : pieces) fastest = std::max(fastest, piece->GetComponent<Body>()->Speed());
    RunFor(2.5);  // before BrickTimer: every piece still has its body, at rest by now
    int outward = 0, nearby = 0;
    for (const SceneObject* piece : pieces) {
      const Vector3 p = piece->Position();
      const float flat = Vector3{p.x - at.x, 0.0f, p.z - at.z}.Length();
      if (p.z > at.z + 1.0f) ++outward;
      if (flat <= c.nearby && p.y > -0.1f) ++nearby;
    }
    const float n = float(pieces.size());
    std::cout << c.name << ": " << pieces.size() << " pieces, fastest " << fastest << " units/s, " << outward
              << " beyond the far face, " << nearby << " within " << c.nearby << " units\n";
    EXPECT_GE(float(outward), 0.5f * n) << "a burst throws most pieces outward";
    EXPECT_GE(float(nearby), 0.8f * n) << "and most land close to where it stood";
  }
}

TEST_F(TemplateScene, AShippedPrisonOpensWhenOneOfItsWallsBursts) {
  SceneObject& copy = Make("prison/Prison", {0, 0, 0});
  auto* prison = copy.GetComponent<Prison>();
  ASSERT_NE(prison, nullptr);
  ASSERT_EQ(prison->Prisonnier.size(), 2u);
  for (const ObjectRef& inmate : prison->Prisonnier) {
    ASSERT_TRUE(inmate);
    EXPECT_TRUE(inmate->IsChildOf(copy));  // the copy's own prisoners, not the template's
    EXPECT_NE(inmate->GetComponent<Prisonnier>(), nullptr);
  }
  ASSERT_EQ(prison->Cage.size(), 1u);
  auto* cage = prison->Cage[0]->GetComponent<Cage>();
  ASSERT_NE(cage, nullptr);
  EXPECT_EQ(&cage->Collider->Object(), &cage->Object());
  std::vector<SceneObject*> walls;
  for (SceneObject* child : copy.Children())
    if (child->CompareTag("Bricks")) walls.push_back(child);
  ASSERT_EQ(walls.size(), 4u);
  EXPECT_FLOAT_EQ(walls[0]->GetComponent<ExplosionForce>()->Force, 1.6f);
  engine.Frame(kFrame);

  const int bricks = walls[2]->ChildCount();
  EXPECT_EQ(bricks, 24);
  BreakHit hit;
  hit.origin = walls[2]->Position() + Vector3{2, 0, 0};
  std::string error;
  hit.smoke = TemplateRef{ObjectRef(engine.FindTemplate("props/Smoke", error)), "props/Smoke"};
  BurstWall(*walls[2], hit);
  EXPECT_TRUE(prison->IsOpen);
  EXPECT_TRUE(cage->Play);
  EXPECT_EQ(CountNamed("Smoke"), 1);
  RunFor(1.5);
  for (const ObjectRef& inmate : prison->Prisonnier) EXPECT_TRUE(inmate->GetComponent<Prisonnier>()->OutOfPrison);
}

TEST_F(TemplateScene, AShippedBarrelLeavesAGrowingBlastThatBurstsANearbyWall) {
  SceneObject& barrelCopy = Make("props/Barrel", {0, 0, 0});
  SceneObject& wall = Make("props/Wall", {0, 0, 4});
  SceneObject& farWall = Make("props/Wall", {0, 0, 12});
  const int staves = barrelCopy.ChildCount();
  ASSERT_GT(staves, 0);
  engine.Frame(kFrame);
  barrelCopy.GetComponent<Barrel>()->ShowTNT();
  RunFor(0.5);
  EXPECT_EQ(CountNamed("TNT"), 1);
  EXPECT_EQ(wall.ChildCount(), 0);
  EXPECT_EQ(wall.GetComponent<BoxCollider>(), nullptr);
  EXPECT_EQ(farWall.ChildCount(), 24);
}

TEST_F(TemplateScene, AShippedDoorStartsClosedWithItsAnimationOff) {
  SceneObject& door = Make("props/Door");
  engine.Frame(kFrame);
  EXPECT_FALSE(door.GetComponent<Animator>()->Enabled());
  door.GetComponent<Door>()->OpenDoor();
  EXPECT_TRUE(door.GetComponent<Animator>()->Enabled());
  RunFor(1.2);
  EXPECT_TRUE(door.GetComponent<Animator>()->StateEnded());  // the opening played through
}

}  // namespace
}  // namespace shackle::propstest
