// Bodies: falling and settling, frozen axes under hits, force modes, explosion forces, drag, kinematic
// moves, stale handles and run-to-run repeatability.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PhysicsScene.h"

namespace shackle {
namespace {

using testing::AddBall;
using testing::AddGround;
using testing::AddStaticBox;
using testing::StepFor;

TEST(Body, FallsUnderGravityAndSettlesOnTheGround) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  AddGround(world);
  auto ball = AddBall(world, {0, 5, 0});
  BodyDesc boxDesc;
  boxDesc.position = {3, 4, 0};
  boxDesc.rotation = Quaternion::Euler(0, 30, 0);
  BodyId box = world.CreateBody(boxDesc);
  ColliderDesc boxCollider;
  boxCollider.body = box;
  boxCollider.shape = ColliderShape::Box({}, {1, 0.5f, 2});
  world.CreateCollider(boxCollider);

  StepFor(world, 0.5f);
  // Free fall for half a second: v = g t, y = 5 - g t^2 / 2.
  EXPECT_NEAR(world.Velocity(ball.body).y, -9.81f * 0.5f, 0.15f);
  EXPECT_NEAR(world.Position(ball.body).y, 5.0f - 0.5f * 9.81f * 0.25f, 0.1f);

  StepFor(world, 3.0f);
  EXPECT_NEAR(world.Position(ball.body).y, 0.5f, 0.02f);
  EXPECT_LT(world.Speed(ball.body), 0.05f);
  EXPECT_NEAR(world.Position(box).y, 0.25f, 0.02f);
  EXPECT_LT(world.Speed(box), 0.05f);
  // It landed flat and kept its heading.
  EXPECT_TRUE(Near(world.Rotation(box), Quaternion::Euler(0, 30, 0), 1.0f));
}

struct FreezeCase {
  const char* name;
  Freeze freeze;
};

class FrozenAxes : public ::testing::TestWithParam<FreezeCase> {};

// A heavy ball strikes a box off-centre and at a slant, which would move it along every axis and spin it
// about every axis. Frozen axes must not move at all.
TEST_P(FrozenAxes, StayFrozenUnderAHit) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  BodyDesc desc;
  desc.constraints = GetParam().freeze;
  desc.angularDrag = 0;
  BodyId target = world.CreateBody(desc);
  ColliderDesc collider;
  collider.body = target;
  collider.shape = ColliderShape::Box({}, {1, 1, 1});
  world.CreateCollider(collider);
  auto ball = AddBall(world, {-3, 0.3f, 0.35f}, 0.3f, 5.0f, false);
  world.SetVelocity(ball.body, {20, 2, 1.5f});

  Vector3 start = world.Position(target);
  StepFor(world, 1.0f);
  Vector3 end = world.Position(target);
  Vector3 w = world.AngularVelocity(target);
  Freeze f = GetParam().freeze;

  if (f == Freeze::None) {
    // The control: the hit really does move and turn an unconstrained box on every axis.
    EXPECT_GT(std::fabs(end.x - start.x), 0.5f);
    EXPECT_GT(std::fabs(end.y - start.y), 0.01f);
    EXPECT_GT(std::fabs(end.z - start.z), 0.01f);
    EXPECT_GT(std::fabs(w.y), 0.01f);
    EXPECT_GT(std::fabs(w.z), 0.01f);
    return;
  }
  if (Has(f, Freeze::PositionX)) {
    EXPECT_EQ(end.x, start.x);
  } else {
    EXPECT_GT(std::fabs(end.x - start.x), 0.5f);
  }
  if (Has(f, Freeze::PositionY)) { EXPECT_EQ(end.y, start.y); }
  if (Has(f, Freeze::PositionZ)) { EXPECT_EQ(end.z, start.z); }
  if (Has(f, Freeze::RotationX)) { EXPECT_EQ(w.x, 0.0f); }
  if (Has(f, Freeze::RotationY)) { EXPECT_EQ(w.y, 0.0f); }
  if (Has(f, Freeze::RotationZ)) { EXPECT_EQ(w.z, 0.0f); }
  Quaternion q = world.Rotation(target);
  if (Has(f, Freeze::Rotation)) { EXPECT_TRUE(Near(q, Quaternion::Identity(), 0.01f)); }
  if (Has(f, Freeze::RotationX | Freeze::RotationZ)) {
    // Only turning about y is left, so the box's up stays straight up.
    EXPECT_TRUE(Near(q * Vector3::Up(), Vector3::Up(), 1e-4f));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, FrozenAxes,
    ::testing::Values(FreezeCase{"None", Freeze::None},
                      FreezeCase{"HeightAndTipping", Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ},
                      FreezeCase{"AllRotation", Freeze::Rotation},
                      FreezeCase{"PlaneXZ", Freeze::PositionY},
                      FreezeCase{"OnlyX", Freeze::PositionY | Freeze::PositionZ | Freeze::Rotation},
                      FreezeCase{"Everything", Freeze::All}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Body, FreezingLaterStopsMotionOnThatAxis) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  auto ball = AddBall(world, {0, 10, 0});
  StepFor(world, 0.2f);
  ASSERT_LT(world.Velocity(ball.body).y, -1.0f);
  world.SetConstraints(ball.body, Freeze::PositionY);
  float y = world.Position(ball.body).y;
  world.SetVelocity(ball.body, {1, -5, 0});  // the frozen part of a set velocity is dropped
  StepFor(world, 0.5f);
  EXPECT_EQ(world.Position(ball.body).y, y);
  EXPECT_NEAR(world.Position(ball.body).x, 0.5f, 0.02f);
}

struct ForceCase {
  ForceMode mode;
  float expectedSpeedChange;  // for a push of 10 on a body of mass 2, after one step
};

TEST(Body, ForceModesScaleByMassAndStepAsDocumented) {
  const ForceCase cases[] = {
      {ForceMode::Force, 10.0f / 2.0f * kFixedStep},
      {ForceMode::Acceleration, 10.0f * kFixedStep},
      {ForceMode::Impulse, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const ForceCase& c : cases) {
    std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
    PhysicsWorld& world = *server;
    world.SetGravity({0, 0, 0});
    auto ball = AddBall(world, {0, 0, 0}, 0.5f, 2.0f, false);
    world.AddForce(ball.body, {10, 0, 0}, c.mode);
    world.Step(kFixedStep);
    EXPECT_NEAR(world.Velocity(ball.body).x, c.expectedSpeedChange, 1e-4f) << "mode " << int(c.mode);
    // A force lasts one step only.
    world.Step(kFixedStep);
    EXPECT_NEAR(world.Velocity(ball.body).x, c.expectedSpeedChange, 1e-4f) << "mode " << int(c.mode);
  }
}

TEST(Body, KinematicBodiesIgnoreForcesAndGravity) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  BodyDesc desc;
  desc.kinematic = true;
  desc.position = {0, 2, 0};
  BodyId body = world.CreateBody(desc);
  world.AddForce(body, {0, 100, 0}, ForceMode::Impulse);
  world.AddExplosionForce(body, 100, {0, 0, 0}, 0);
  StepFor(world, 0.5f);
  EXPECT_EQ(world.Position(body), Vector3(0, 2, 0));
}

// Pushes a ball `distance` away along x with an explosion and returns its velocity after one step.
Vector3 ExplosionPush(float distance, float radius, float upwards = 0.0f) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  auto ball = AddBall(world, {distance, 0, 0}, 0.5f, 0.01f, false);
  world.AddExplosionForce(ball.body, 30.0f, {0, 0, 0}, radius, upwards);
  world.Step(kFixedStep);
  return world.Velocity(ball.body);
}

TEST(Body, ExplosionWithRadiusZeroPushesAsHardAtAnyDistance) {
  Vector3 near = ExplosionPush(1.0f, 0.0f);
  Vector3 far = ExplosionPush(30.0f, 0.0f);
  // 30 for one step on a mass of 0.01: 60 units per second, straight away from the centre.
  EXPECT_NEAR(near.x, 60.0f, 0.5f);
  EXPECT_NEAR(far.x, near.x, 1e-3f);
  EXPECT_NEAR(far.y, 0.0f, 1e-4f);
}

TEST(Body, ExplosionWithRadiusFallsOffToNothing) {
  float at1 = ExplosionPush(1.0f, 10.0f).x;
  float at5 = ExplosionPush(5.0f, 10.0f).x;
  float at30 = ExplosionPush(30.0f, 10.0f).x;
  // Distance is measured to the ball's bounds: 0.5 and 4.5 of 10.
  EXPECT_NEAR(at1, 60.0f * 0.95f, 0.6f);
  EXPECT_NEAR(at5, 60.0f * 0.55f, 0.6f);
  EXPECT_EQ(at30, 0.0f);
}

TEST(Body, ExplosionUpwardsModifierLifts) {
  Vector3 level = ExplosionPush(2.0f, 0.0f, 0.0f);
  Vector3 lifted = ExplosionPush(2.0f, 0.0f, 2.0f);
  EXPECT_NEAR(level.y, 0.0f, 1e-4f);
  EXPECT_GT(lifted.y, 20.0f);
  EXPECT_NEAR(lifted.Length(), level.Length(), 0.01f);
}

TEST(Body, LinearDragSlowsByDragTimesStepEachStep) {
  const float drags[] = {0.05f, 1.0f, 5.0f};
  for (float drag : drags) {
    std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
    PhysicsWorld& world = *server;
    world.SetGravity({0, 0, 0});
    BodyDesc desc;
    desc.linearDrag = drag;
    desc.useGravity = false;
    BodyId body = world.CreateBody(desc);
    world.SetVelocity(body, {10, 0, 0});
    StepFor(world, 0.2f);  // ten steps
    float expected = 10.0f * std::pow(1.0f - drag * kFixedStep, 10.0f);
    EXPECT_NEAR(world.Velocity(body).x, expected, 1e-3f) << "drag " << drag;
    EXPECT_EQ(world.LinearDrag(body), drag);
    // Drag changed at run time (a caught prisoner's balls get 5, a revived one's 0.05).
    world.SetDrag(body, 0.0f, 0.05f);
    StepFor(world, 0.2f);
    EXPECT_NEAR(world.Velocity(body).x, expected, 1e-3f) << "drag " << drag;
  }
}

TEST(Body, KinematicMovePushesWhatIsInTheWayAndReportsItsVelocity) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  AddGround(world);
  BodyDesc desc;
  desc.kinematic = true;
  desc.position = {0, 0.5f, 0};
  BodyId pusher = world.CreateBody(desc);
  ColliderDesc collider;
  collider.body = pusher;
  collider.shape = ColliderShape::Capsule({}, 0.5f, 2.0f, Axis::Y);
  world.CreateCollider(collider);
  auto ball = AddBall(world, {2, 0.5f, 0}, 0.5f, 1.0f);
  StepFor(world, 0.2f);

  Vector3 p = world.Position(pusher);
  for (int i = 0; i < 50; ++i) {
    p.x += 6.0f * kFixedStep;
    world.MoveKinematic(pusher, p, Quaternion::Identity());
    world.Step(kFixedStep);
    EXPECT_NEAR(world.Velocity(pusher).x, 6.0f, 1e-3f);
  }
  EXPECT_NEAR(world.Position(pusher).x, 6.0f, 1e-4f);
  EXPECT_GT(world.Position(ball.body).x, 6.9f);  // shoved ahead, never inside the pusher
}

TEST(Body, StaleHandlesAreDetectedAndNeverReused) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  EXPECT_FALSE(world.IsAlive(BodyId{}));
  EXPECT_FALSE(world.IsAlive(ColliderId{}));
  auto ball = AddBall(world, {0, 3, 0});
  world.SetBodyUserData(ball.body, 77);
  world.DestroyBody(ball.body);
  EXPECT_FALSE(world.IsAlive(ball.body));
  // Its collider stays, now static where the body was.
  ASSERT_TRUE(world.IsAlive(ball.collider));
  EXPECT_FALSE(world.ColliderBody(ball.collider));

  auto next = AddBall(world, {5, 3, 0});
  EXPECT_NE(next.body, ball.body);
  EXPECT_FALSE(world.IsAlive(ball.body));
  // Calls on a stale handle are harmless and read as nothing.
  world.SetVelocity(ball.body, {1, 2, 3});
  world.AddForce(ball.body, {1, 0, 0});
  world.DestroyBody(ball.body);
  EXPECT_EQ(world.BodyUserData(ball.body), 0u);
  EXPECT_EQ(world.Position(ball.body), Vector3());
  EXPECT_EQ(world.Velocity(next.body), Vector3());
  EXPECT_EQ(world.Position(next.body), Vector3(5, 3, 0));

  world.DestroyCollider(ball.collider);
  EXPECT_FALSE(world.IsAlive(ball.collider));
  ColliderDesc desc;
  desc.body = ball.body;  // stale
  EXPECT_FALSE(world.CreateCollider(desc));
  EXPECT_EQ(world.BodyCount(), 1u);
  EXPECT_EQ(world.ColliderCount(), 1u);
}

// Runs a busy little scene: a pile of boxes, a blast, a ball on a rope dragged round a corner.
std::vector<float> RunScene() {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  AddGround(world);
  std::vector<BodyId> boxes;
  for (int i = 0; i < 24; ++i) {
    BodyDesc desc;
    desc.mass = 0.01f;
    desc.position = {float(i % 4) * 0.3f, 0.15f + float(i / 4) * 0.3f, 2.0f};
    boxes.push_back(world.CreateBody(desc));
    ColliderDesc c;
    c.body = boxes.back();
    c.shape = ColliderShape::Box({}, {0.28f, 0.28f, 0.28f});
    world.CreateCollider(c);
  }
  BodyDesc leaderDesc;
  leaderDesc.kinematic = true;
  leaderDesc.position = {0, 0.5f, -4};
  BodyId leader = world.CreateBody(leaderDesc);
  auto ball = AddBall(world, {0, 0.5f, -6});
  world.SetConstraints(ball.body, Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ);
  RopeDesc rope;
  rope.bodyA = leader;
  rope.bodyB = ball.body;
  world.CreateRope(rope);
  Vector3 p = world.Position(leader);
  for (int step = 0; step < 200; ++step) {
    if (step == 20)
      for (BodyId b : boxes) world.AddExplosionForce(b, 3.0f, {0.5f, 0, 1.5f}, 0);
    p += (step < 100 ? Vector3(0, 0, 12) : Vector3(12, 0, 0)) * kFixedStep;
    world.MoveKinematic(leader, p, Quaternion::Identity());
    world.Step(kFixedStep);
    PhysicsEvent e;
    while (world.NextEvent(e)) {
    }
  }
  std::vector<float> out;
  for (BodyId b : boxes) {
    Vector3 q = world.Position(b);
    out.insert(out.end(), {q.x, q.y, q.z});
  }
  Vector3 q = world.Position(ball.body);
  out.insert(out.end(), {q.x, q.y, q.z});
  return out;
}

TEST(Body, SameInputsGiveBitIdenticalResults) {
  std::vector<float> first = RunScene();
  std::vector<float> second = RunScene();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // And the scene did something: the blast scattered the pile.
  EXPECT_GT(std::fabs(first[0]) + std::fabs(first[2] - 2.0f), 0.5f);
}

}  // namespace
}  // namespace shackle
