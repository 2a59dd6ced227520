// The ball's rope: it drags the ball behind a running prisoner, never stretches past its length, swings
// the ball round a sharp turn, lets go of an end, and gives points to draw.
#include <gtest/gtest.h>

#include <vector>

#include "PhysicsScene.h"

namespace shackle {
namespace {

using testing::AddBall;
using testing::AddGround;
using testing::StepFor;

constexpr float kRope = 3.0f;
constexpr float kTolerance = 0.05f;

// The prisoner either as a kinematic body moved each step, or as a dynamic body whose velocity is set
// each step (as the joystick does); the ball slides at a fixed height, not rolling, as it does in play.
struct Rig {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  BodyId prisoner;
  testing::Ball ball;
  RopeId rope;
  bool kinematicPrisoner = true;

  explicit Rig(bool kinematic, float ballMass = 2.0f) : kinematicPrisoner(kinematic) {
    AddGround(world);
    BodyDesc desc;
    desc.kinematic = kinematic;
    desc.position = {0, 0.5f, 0};
    desc.constraints = Freeze::PositionY | Freeze::Rotation;
    prisoner = world.CreateBody(desc);
    ColliderDesc capsule;
    capsule.body = prisoner;
    capsule.shape = ColliderShape::Capsule({}, 0.3f, 1.0f);
    world.CreateCollider(capsule);
    ball = AddBall(world, {0, 0.5f, -2.0f}, 0.5f, ballMass);
    world.SetConstraints(ball.body, Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ);
    RopeDesc rope;
    rope.bodyA = prisoner;
    rope.bodyB = ball.body;
    rope.length = kRope;
    rope.segments = 12;
    this->rope = world.CreateRope(rope);
  }

  // One physics step with the prisoner running at `velocity`.
  void Run(Vector3 velocity) {
    if (kinematicPrisoner) {
      world.MoveKinematic(prisoner, world.Position(prisoner) + velocity * kFixedStep, Quaternion::Identity());
    } else {
      world.SetVelocity(prisoner, velocity);
    }
    world.Step(kFixedStep);
  }
  float Span() const { return Distance(world.Position(prisoner), world.Position(ball.body)); }
  // Length of the drawn rope, end to end through its links.
  float DrawnLength() {
    world.RopePoints(rope, points);
    float along = 0;
    for (size_t i = 1; i < points.size(); ++i) along += Distance(points[i - 1], points[i]);
    return along;
  }
  std::vector<Vector3> points;
};

class Rope : public ::testing::TestWithParam<bool> {};

TEST_P(Rope, DragsTheBallBehindARunningPrisonerWithinItsLength) {
  Rig rig(GetParam());
  float longest = 0;
  for (int i = 0; i < 100; ++i) {
    rig.Run({0, 0, 12});
    longest = std::max(longest, rig.Span());
  }
  EXPECT_LE(longest, kRope + kTolerance);
  // Running straight, the drawn rope is taut, hanging a little between its ends.
  EXPECT_NEAR(rig.DrawnLength(), kRope, 0.1f);
  Vector3 prisoner = rig.world.Position(rig.prisoner);
  Vector3 ball = rig.world.Position(rig.ball.body);
  // A dynamic prisoner loses a little ground while the rope gets the ball going.
  EXPECT_GT(prisoner.z, 23.0f);
  EXPECT_LT(prisoner.z, 24.01f);
  // The ball keeps up at running speed, trailing straight behind on a taut rope.
  EXPECT_NEAR(rig.world.Velocity(rig.ball.body).z, 12.0f, 0.5f);
  EXPECT_GT(rig.Span(), kRope - 0.2f);
  EXPECT_LT(ball.z, prisoner.z - 2.8f);
  EXPECT_NEAR(ball.x, 0.0f, 0.05f);
  EXPECT_EQ(ball.y, 0.5f);
}

TEST_P(Rope, ASharpTurnSwingsTheBallRound) {
  Rig rig(GetParam());
  for (int i = 0; i < 75; ++i) rig.Run({0, 0, 12});
  Vector3 turnAt = rig.world.Position(rig.prisoner);
  bool swinging = false;  // the ball moving forward and sideways at once: an arc, not a snap
  float longest = 0, longestDrawn = 0;
  for (int i = 0; i < 40; ++i) {
    rig.Run({12, 0, 0});
    Vector3 v = rig.world.Velocity(rig.ball.body);
    if (v.x > 3.0f && v.z > 3.0f) swinging = true;
    longest = std::max(longest, rig.Span());
    longestDrawn = std::max(longestDrawn, rig.DrawnLength());
  }
  // The links whip round too and lag a little (most with a dynamic prisoner, whose speed the rope itself
  // changes within the step), but the drawn rope never comes apart.
  EXPECT_LT(longestDrawn, kRope * 1.5f);
  EXPECT_TRUE(swinging);
  EXPECT_LE(longest, kRope + kTolerance);
  Vector3 ball = rig.world.Position(rig.ball.body);
  // It carried on past the corner before the rope hauled it round after the prisoner.
  EXPECT_GT(ball.z, turnAt.z - 0.5f);
  EXPECT_GT(ball.x, 3.0f);
  EXPECT_GT(rig.world.Velocity(rig.ball.body).x, 6.0f);
}

TEST_P(Rope, GoesSlackWhenThePrisonerStopsAndNeverPushes) {
  Rig rig(GetParam());
  rig.world.SetDrag(rig.ball.body, 5.0f, 0.05f);  // a sliding ball's height is locked: only drag slows it
  for (int i = 0; i < 50; ++i) rig.Run({0, 0, 12});
  for (int i = 0; i < 100; ++i) rig.Run({0, 0, 0});
  // The ball slid on towards the prisoner and drag stopped it short of him.
  EXPECT_LT(rig.Span(), kRope - 0.2f);
  EXPECT_LT(rig.world.Speed(rig.ball.body), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Prisoner, Rope, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Kinematic" : "Dynamic"); });

TEST(RopeEnds, ReleasedBallEndStaysWhereItWas) {
  Rig rig(true);
  for (int i = 0; i < 50; ++i) rig.Run({0, 0, 12});
  rig.world.ReleaseEnd(rig.rope, RopeEnd::B);
  EXPECT_FALSE(rig.world.IsEndAttached(rig.rope, RopeEnd::B));
  EXPECT_TRUE(rig.world.IsEndAttached(rig.rope, RopeEnd::A));
  rig.world.SetKinematic(rig.ball.body, true);  // the escape stops the ball where it is
  Vector3 ball = rig.world.Position(rig.ball.body);
  for (int i = 0; i < 50; ++i) rig.Run({0, 0, 12});
  EXPECT_EQ(rig.world.Position(rig.ball.body), ball);
  EXPECT_GT(rig.Span(), kRope + 5.0f);
  // The rope now hangs from the prisoner alone.
  std::vector<Vector3> points;
  rig.world.RopePoints(rig.rope, points);
  EXPECT_LT(Distance(points.front(), rig.world.Position(rig.prisoner)), 0.1f);
  EXPECT_GT(Distance(points.back(), ball), 3.0f);
}

TEST(RopeEnds, ReleasedPrisonerEndLetsTheBallRunOn) {
  Rig rig(false);
  for (int i = 0; i < 50; ++i) rig.Run({0, 0, 12});
  rig.world.ReleaseEnd(rig.rope, RopeEnd::A);
  rig.world.SetVelocity(rig.prisoner, {12, 0, 0});
  for (int i = 0; i < 50; ++i) rig.Run({12, 0, 0});
  EXPECT_GT(rig.Span(), kRope + 3.0f);  // nothing pulls the ball after him any more
  EXPECT_LT(std::fabs(rig.world.Position(rig.ball.body).x), 0.5f);
  // Tied again to the prisoner, it pulls again.
  rig.world.AttachEnd(rig.rope, RopeEnd::A, rig.prisoner, {});
  EXPECT_TRUE(rig.world.IsEndAttached(rig.rope, RopeEnd::A));
  for (int i = 0; i < 100; ++i) rig.Run({12, 0, 0});
  EXPECT_LE(rig.Span(), kRope + kTolerance);
}

TEST(RopeEnds, DestroyingAnEndBodyReleasesThatEnd) {
  Rig rig(true);
  rig.world.DestroyBody(rig.ball.body);
  EXPECT_TRUE(rig.world.IsAlive(rig.rope));
  EXPECT_FALSE(rig.world.IsEndAttached(rig.rope, RopeEnd::B));
  for (int i = 0; i < 20; ++i) rig.Run({0, 0, 12});
  rig.world.DestroyRope(rig.rope);
  EXPECT_FALSE(rig.world.IsAlive(rig.rope));
  std::vector<Vector3> points;
  rig.world.RopePoints(rig.rope, points);
  EXPECT_TRUE(points.empty());
}

TEST(RopeDrawing, PointsRunFromAnchorToAnchorAlongTheRope) {
  struct Case {
    float length;
    int segments;
  };
  const Case cases[] = {{3.0f, 12}, {6.0f, 20}, {2.0f, 4}};  // the chain, the long rope, a short coarse one
  for (const Case& c : cases) {
    std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
    PhysicsWorld& world = *server;
    AddGround(world);
    BodyDesc desc;
    desc.kinematic = true;
    desc.position = {0, 1, 0};
    BodyId holder = world.CreateBody(desc);
    auto ball = AddBall(world, {c.length * 0.6f, 0.5f, 0});
    RopeDesc rope;
    rope.bodyA = holder;
    rope.anchorA = {0, 0.2f, 0};
    rope.bodyB = ball.body;
    rope.anchorB = {0, 0.5f, 0};
    rope.length = c.length;
    rope.segments = c.segments;
    RopeId id = world.CreateRope(rope);
    EXPECT_EQ(world.RopeLength(id), c.length);
    StepFor(world, 1.0f);
    std::vector<Vector3> points;
    world.RopePoints(id, points);
    ASSERT_EQ(points.size(), size_t(c.segments + 1));
    EXPECT_LT(Distance(points.front(), {0, 1.2f, 0}), 0.01f);
    EXPECT_LT(Distance(points.back(), world.Position(ball.body) + world.Rotation(ball.body) * Vector3(0, 0.5f, 0)), 0.01f);
    float along = 0;
    for (size_t i = 1; i < points.size(); ++i) along += Distance(points[i - 1], points[i]);
    EXPECT_NEAR(along, c.length, 0.05f * c.length);
  }
}

TEST(RopeDrawing, RefusesBadRopes) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  auto ball = AddBall(world, {0, 1, 0});
  RopeDesc rope;
  rope.bodyA = ball.body;
  rope.bodyB = ball.body;
  EXPECT_FALSE(world.CreateRope(rope));
  rope.bodyB = BodyId{12345, 1};
  EXPECT_FALSE(world.CreateRope(rope));
}

}  // namespace
}  // namespace shackle
