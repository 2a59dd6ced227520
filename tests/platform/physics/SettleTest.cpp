// Loose debris comes to rest and sleeps within seconds, as a player expects of bricks that have fallen,
// whether it lies on the ground or on other bricks; a heavier body drifting slowly does not sleep.
#include <cmath>

#include "SceneFixture.h"

namespace shackle {
namespace {

class SettleScene : public testing::SceneTest {
 protected:
  // Walls of 4 rows of 10 bricks (0.5 x 0.25 x 0.5, mass 0.01) standing side by side from z = 10: a
  // block `depth` bricks deep.
  std::vector<Body*> Wall(int depth = 1) {
    std::vector<Body*> bricks;
    for (int i = 0; i < 40 * depth; ++i) {
      SceneObject& brick = engine_.CreateObject("Brick");
      brick.SetPosition({-2.25f + 0.5f * float(i % 10), 0.125f + 0.25f * float(i / 10 % 4), 10.0f + 0.5f * float(i / 40)});
      brick.AddComponent<BoxCollider>().Size = {0.5f, 0.25f, 0.5f};
      Body& body = brick.AddComponent<Body>();
      body.Mass = 0.01f;
      bricks.push_back(&body);
    }
    return bricks;
  }
};

TEST_F(SettleScene, BurstBricksComeToRestAndSleep) {
  Ground();
  std::vector<Body*> bricks = Wall(3);  // deep enough that the pieces land on one another
  Run(0.2f);
  for (Body* b : bricks) {
    Vector3 p = b->Object().Position();
    b->AddForce((p - Vector3{p.x, 0, 12}).Normalized() * 0.03f, ForceMode::Impulse);
  }
  Run(0.5f);
  int moving = 0;
  for (Body* b : bricks) moving += b->Speed() > 0.5f;
  EXPECT_GT(moving, 60) << "the burst should set the wall flying";
  Run(20);
  int awake = 0;
  for (Body* b : bricks) {
    awake += !b->IsSleeping();
    EXPECT_LE(b->Speed(), 0.1f) << "still sliding";
    EXPECT_GT(b->Object().Position().y, 0.0f) << "sank into the ground";
  }
  EXPECT_EQ(awake, 0) << "bricks still awake 20 s after the burst";
}

// Drifting slowly with nothing to stop it: a piece of debris goes to sleep where it is after two seconds,
// a heavier body (a sliding door, a crate) keeps going.
TEST_F(SettleScene, OnlyDebrisSleepsWhileDriftingSlowly) {
  struct Case {
    float mass;
    bool sleeps;
  };
  for (const Case& c : {Case{0.01f, true}, Case{1.0f, false}}) {
    SCOPED_TRACE(c.mass);
    SceneObject& crate = engine_.CreateObject("Crate");
    crate.AddComponent<BoxCollider>();
    Body& body = crate.AddComponent<Body>();
    body.Mass = c.mass;
    body.UseGravity = false;
    Run(kFixedStep);
    body.SetVelocity({0.3f, 0, 0});
    Run(5);
    EXPECT_EQ(body.IsSleeping(), c.sleeps);
    if (c.sleeps)
      EXPECT_LT(crate.Position().x, 1.0f);
    else
      EXPECT_NEAR(crate.Position().x, 1.5f, 0.05f);
    engine_.Destroy(&crate);
    Run(kFixedStep);
  }
}

}  // namespace
}  // namespace shackle
