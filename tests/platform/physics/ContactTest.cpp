// Contact begin and trigger enter events, their delivery order and skipping, and colliders that stop
// blocking when destroyed or switched off.
#include <gtest/gtest.h>

#include <vector>

#include "PhysicsScene.h"

namespace shackle {
namespace {

using testing::AddBall;
using testing::AddGround;
using testing::AddStaticBox;
using testing::StepFor;

std::vector<PhysicsEvent> Drain(PhysicsWorld& world) {
  std::vector<PhysicsEvent> out;
  PhysicsEvent e;
  while (world.NextEvent(e)) out.push_back(e);
  return out;
}

int CountPair(const std::vector<PhysicsEvent>& events, ColliderId a, ColliderId b, EventKind kind) {
  int n = 0;
  for (const auto& e : events)
    if (e.kind == kind && ((e.collider == a && e.other == b) || (e.collider == b && e.other == a))) ++n;
  return n;
}

struct HitCase {
  float speed;
  bool hard;  // the game's rule: a relative speed of 5 or more is a hit, below it a touch
};

class ContactBegin : public ::testing::TestWithParam<HitCase> {};

// A ball slides into a wall and is then held against it for a second: one contact begin, carrying the
// approach speed, however long the two keep touching.
TEST_P(ContactBegin, FiresOncePerTouchingPairWithTheApproachSpeed) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  ColliderId wall = AddStaticBox(world, {3, 0, 0}, {1, 4, 4});
  auto ball = AddBall(world, {0, 0, 0}, 0.5f, 1.0f, false);
  world.SetVelocity(ball.body, {GetParam().speed, 0, 0});

  std::vector<PhysicsEvent> all;
  for (int i = 0; i < 100; ++i) {
    if (!all.empty()) world.AddForce(ball.body, {20, 0, 0});  // once there, keeps it pressed on the wall
    world.Step(kFixedStep);
    for (auto& e : Drain(world)) all.push_back(e);
  }
  ASSERT_EQ(CountPair(all, ball.collider, wall, EventKind::ContactBegin), 1);
  ASSERT_EQ(all.size(), 1u);
  const PhysicsEvent& e = all[0];
  float speed = e.relativeVelocity.Length();
  EXPECT_NEAR(speed, GetParam().speed, 0.5f);
  EXPECT_EQ(speed >= 5.0f, GetParam().hard);
  ASSERT_GE(e.pointCount, 1);
  // Found at the start of the step after the ball reached the wall: within one step's travel of its face.
  EXPECT_NEAR(e.points[0].point.x, 2.5f, GetParam().speed * kFixedStep * 0.5f + 0.01f);
  // Bodies and user values come with the event; a static wall has no body.
  BodyId ballSide = e.collider == ball.collider ? e.body : e.otherBody;
  BodyId wallSide = e.collider == wall ? e.body : e.otherBody;
  EXPECT_EQ(ballSide, ball.body);
  EXPECT_FALSE(wallSide);
  // Seen from the ball, the wall's normal points back at the ball and the ball moves into the wall.
  PhysicsEvent fromBall = e.collider == ball.collider ? e : e.Swapped();
  EXPECT_LT(fromBall.points[0].normal.x, -0.9f);
  EXPECT_GT(fromBall.relativeVelocity.x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ContactBegin,
                         ::testing::Values(HitCase{2.0f, false}, HitCase{4.5f, false}, HitCase{6.0f, true},
                                           HitCase{15.0f, true}),
                         [](const auto& info) {
                           return std::string(info.param.hard ? "Hit" : "Touch") +
                                  std::to_string(int(info.param.speed * 10));
                         });

TEST(Contact, TouchingAgainAfterPartingIsANewContact) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  ColliderId wall = AddStaticBox(world, {3, 0, 0}, {1, 4, 4});
  auto ball = AddBall(world, {0, 0, 0}, 0.5f, 1.0f, false);
  std::vector<PhysicsEvent> all;
  auto run = [&](float seconds, Vector3 velocity) {
    world.SetVelocity(ball.body, velocity);
    for (int i = 0; i < int(seconds / kFixedStep); ++i) {
      world.Step(kFixedStep);
      for (auto& e : Drain(world)) all.push_back(e);
    }
  };
  run(1.0f, {6, 0, 0});
  run(0.5f, {-4, 0, 0});
  run(1.0f, {6, 0, 0});
  EXPECT_EQ(CountPair(all, ball.collider, wall, EventKind::ContactBegin), 2);
}

TEST(Contact, ABallRestingOnTheGroundBeginsContactOnce) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  ColliderId ground = AddGround(world);
  auto ball = AddBall(world, {0, 2, 0});
  std::vector<PhysicsEvent> all;
  for (int i = 0; i < 150; ++i) {
    world.Step(kFixedStep);
    for (auto& e : Drain(world)) all.push_back(e);
  }
  EXPECT_EQ(CountPair(all, ball.collider, ground, EventKind::ContactBegin), 1);
  EXPECT_EQ(all.size(), 1u);
}

TEST(Trigger, EnterFiresOnceAndDoesNotBlock) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  ColliderId gate = AddStaticBox(world, {3, 0, 0}, {1, 4, 4}, 0, true);
  auto ball = AddBall(world, {0, 0, 0}, 0.5f, 1.0f, false);
  world.SetVelocity(ball.body, {10, 0, 0});
  std::vector<PhysicsEvent> all;
  for (int i = 0; i < 60; ++i) {
    world.Step(kFixedStep);
    for (auto& e : Drain(world)) all.push_back(e);
  }
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, EventKind::TriggerEnter);
  EXPECT_EQ(all[0].collider, gate);  // the trigger comes first
  EXPECT_EQ(all[0].other, ball.collider);
  EXPECT_NEAR(world.Position(ball.body).x, 12.0f, 0.01f);  // passed straight through
}

// An officer's sensing trigger rides on its kinematic body and notices a kinematic prisoner walking in.
TEST(Trigger, TriggerOnAKinematicBodySensesAnotherKinematicBody) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  BodyDesc officerDesc;
  officerDesc.kinematic = true;
  officerDesc.position = {10, 1, 0};
  BodyId officer = world.CreateBody(officerDesc);
  ColliderDesc sense;
  sense.body = officer;
  sense.trigger = true;
  sense.shape = ColliderShape::Sphere({}, 1.5f);
  ColliderId senseId = world.CreateCollider(sense);
  ColliderDesc solid;
  solid.body = officer;
  solid.shape = ColliderShape::Capsule({}, 0.4f, 2.0f);
  ColliderId officerSolid = world.CreateCollider(solid);

  BodyDesc prisonerDesc;
  prisonerDesc.kinematic = true;
  prisonerDesc.position = {0, 1, 0};
  BodyId prisoner = world.CreateBody(prisonerDesc);
  ColliderDesc body;
  body.body = prisoner;
  body.shape = ColliderShape::Capsule({}, 0.4f, 2.0f);
  ColliderId prisonerSolid = world.CreateCollider(body);

  // The officer walks away a little first: its trigger must follow it.
  world.MoveKinematic(officer, {12, 1, 0}, Quaternion::Identity());
  world.Step(kFixedStep);
  std::vector<PhysicsEvent> all = Drain(world);
  Vector3 p = world.Position(prisoner);
  for (int i = 0; i < 200 && p.x < 11.5f; ++i) {  // ends up overlapping the officer
    p.x += 0.1f;
    world.MoveKinematic(prisoner, p, Quaternion::Identity());
    world.Step(kFixedStep);
    for (auto& e : Drain(world)) {
      e.pointCount = 0;
      all.push_back(e);
      if (e.kind == EventKind::TriggerEnter) {
        EXPECT_NEAR(p.x, 12.0f - 1.5f - 0.4f, 0.15f);
      }
    }
  }
  EXPECT_EQ(CountPair(all, senseId, prisonerSolid, EventKind::TriggerEnter), 1);
  // Two kinematic solids never make a contact (nothing could respond), and a body never meets itself.
  EXPECT_EQ(CountPair(all, officerSolid, prisonerSolid, EventKind::ContactBegin), 0);
  EXPECT_EQ(CountPair(all, senseId, officerSolid, EventKind::TriggerEnter), 0);
}

// A trigger on a dynamic body is carried along by the simulation, not only by explicit moves.
TEST(Trigger, TriggerOnAMovingDynamicBodyTravelsWithIt) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  ColliderId wall = AddStaticBox(world, {10, 0, 0}, {1, 4, 4});
  auto ball = AddBall(world, {0, 0, 0}, 0.5f, 1.0f, false);
  ColliderDesc reach;
  reach.body = ball.body;
  reach.trigger = true;
  reach.shape = ColliderShape::Sphere({}, 2.0f);
  ColliderId reachId = world.CreateCollider(reach);
  world.SetVelocity(ball.body, {10, 0, 0});
  float enteredAt = -1;
  for (int i = 0; i < 60 && enteredAt < 0; ++i) {
    world.Step(kFixedStep);
    for (auto& e : Drain(world))
      if (e.kind == EventKind::TriggerEnter && e.collider == reachId && e.other == wall)
        enteredAt = world.Position(ball.body).x;
  }
  // The reach sphere meets the wall's face (x = 9.5) when the ball is at 7.5; the overlap is found at
  // the start of a step and reported at its end, so allow up to two steps' travel.
  EXPECT_GE(enteredAt, 7.5f);
  EXPECT_LE(enteredAt, 7.5f + 2 * 10.0f * kFixedStep + 1e-3f);
}

struct RemovalCase {
  const char* name;
  bool destroy;  // otherwise switched off
};

class ColliderRemoval : public ::testing::TestWithParam<RemovalCase> {};

// A wall that bursts loses its collider mid-level; from then on balls go straight through where it was.
TEST_P(ColliderRemoval, NoLongerBlocks) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  ColliderId wall = AddStaticBox(world, {3, 0, 0}, {1, 4, 4});
  auto first = AddBall(world, {0, 0, 0}, 0.5f, 1.0f, false);
  world.SetVelocity(first.body, {10, 0, 0});
  StepFor(world, 1.0f);
  ASSERT_LT(world.Position(first.body).x, 2.6f);  // the wall stopped it

  if (GetParam().destroy) world.DestroyCollider(wall);
  else world.SetColliderEnabled(wall, false);
  auto second = AddBall(world, {0, 1.2f, 0}, 0.5f, 1.0f, false);
  world.SetVelocity(second.body, {10, 0, 0});
  world.SetVelocity(first.body, {10, 0, 0});
  StepFor(world, 1.0f);
  EXPECT_GT(world.Position(second.body).x, 9.0f);
  EXPECT_GT(world.Position(first.body).x, 9.0f);
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, 10.0f).has_value());

  if (!GetParam().destroy) {
    world.SetColliderEnabled(wall, true);
    auto third = AddBall(world, {0, -1.2f, 0}, 0.5f, 1.0f, false);
    world.SetVelocity(third.body, {10, 0, 0});
    StepFor(world, 1.0f);
    EXPECT_LT(world.Position(third.body).x, 2.6f);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, ColliderRemoval,
                         ::testing::Values(RemovalCase{"Destroyed", true}, RemovalCase{"Disabled", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Contact, BodiesRestingOnARemovedColliderFall) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  AddGround(world);
  ColliderId shelf = AddStaticBox(world, {0, 2, 0}, {3, 0.2f, 3});
  auto ball = AddBall(world, {0, 2.6f, 0});
  StepFor(world, 4.0f);  // long enough to fall asleep on the shelf
  ASSERT_NEAR(world.Position(ball.body).y, 2.6f, 0.02f);
  world.DestroyCollider(shelf);
  StepFor(world, 1.5f);
  EXPECT_NEAR(world.Position(ball.body).y, 0.5f, 0.05f);
}

// Two balls strike one wall in the same step. The first handler bursts the wall; the second event names
// the destroyed wall and must not be handed out.
TEST(Events, AreSkippedOnceTheirColliderOrBodyIsDestroyed) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  ColliderId wall = AddStaticBox(world, {3, 0, 0}, {1, 6, 6});
  ColliderId post = AddStaticBox(world, {-3, 0, 0}, {1, 6, 6});
  auto a = AddBall(world, {0, 1.5f, 0}, 0.5f, 1.0f, false);
  auto b = AddBall(world, {0, -1.5f, 0}, 0.5f, 1.0f, false);
  auto c = AddBall(world, {0, 0, 2}, 0.5f, 1.0f, false);
  world.SetVelocity(a.body, {10, 0, 0});
  world.SetVelocity(b.body, {10, 0, 0});
  world.SetVelocity(c.body, {-10, 0, 0});
  int steps = 0;
  while (world.PendingEventCount() == 0 && steps++ < 100) world.Step(kFixedStep);
  ASSERT_EQ(world.PendingEventCount(), 3u);

  PhysicsEvent e;
  std::vector<PhysicsEvent> seen;
  while (world.NextEvent(e)) {
    seen.push_back(e);
    if (e.collider == wall || e.other == wall) world.DestroyCollider(wall);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(CountPair(seen, c.collider, post, EventKind::ContactBegin), 1);
  EXPECT_EQ(CountPair(seen, a.collider, wall, EventKind::ContactBegin) +
                CountPair(seen, b.collider, wall, EventKind::ContactBegin),
            1);
}

TEST(Events, AreSkippedWhenTheBodyIsDestroyed) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  AddStaticBox(world, {3, 0, 0}, {1, 6, 6});
  auto a = AddBall(world, {0, 1.5f, 0}, 0.5f, 1.0f, false);
  auto b = AddBall(world, {0, -1.5f, 0}, 0.5f, 1.0f, false);
  world.SetVelocity(a.body, {10, 0, 0});
  world.SetVelocity(b.body, {10, 0, 0});
  int steps = 0;
  while (world.PendingEventCount() == 0 && steps++ < 100) world.Step(kFixedStep);
  ASSERT_EQ(world.PendingEventCount(), 2u);
  PhysicsEvent e;
  ASSERT_TRUE(world.NextEvent(e));
  // The first handler destroys both balls' bodies (their colliders stay, as static ones).
  world.DestroyBody(a.body);
  world.DestroyBody(b.body);
  EXPECT_FALSE(world.NextEvent(e));
}

TEST(Events, ComeInTheSameOrderEveryRunAndUnreadOnesAreDroppedByTheNextStep) {
  auto run = [] {
    std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
    PhysicsWorld& world = *server;
    AddGround(world);
    std::vector<Vector3> balls;
    std::vector<uint64_t> order;
    for (int i = 0; i < 8; ++i) {
      auto ball = AddBall(world, {float(i) * 2.0f, 1.0f + 0.1f * float(i % 3), 0});
      world.SetColliderUserData(ball.collider, 100 + i);
    }
    for (int i = 0; i < 60; ++i) {
      world.Step(kFixedStep);
      PhysicsEvent e;
      while (world.NextEvent(e)) order.push_back(e.userData * 1000 + e.otherUserData);
    }
    return order;
  };
  std::vector<uint64_t> first = run(), second = run();
  EXPECT_EQ(first.size(), 8u);
  EXPECT_EQ(first, second);

  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  AddGround(world);
  AddBall(world, {0, 0.5f, 0});
  world.Step(kFixedStep);
  ASSERT_EQ(world.PendingEventCount(), 1u);
  world.Step(kFixedStep);
  EXPECT_EQ(world.PendingEventCount(), 0u);
}

TEST(Layers, MatrixDecidesWhetherBodiesCollideAndCanChangeAtRunTime) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  AddStaticBox(world, {3, 0, 0}, {1, 10, 10}, 13);
  world.SetLayersCollide(12, 13, false);
  EXPECT_FALSE(world.LayersCollide(13, 12));
  auto ghost = AddBall(world, {0, 0, 0}, 0.5f, 1.0f, false, 12);
  auto solid = AddBall(world, {0, 2, 0}, 0.5f, 1.0f, false, 0);
  world.SetVelocity(ghost.body, {10, 0, 0});
  world.SetVelocity(solid.body, {10, 0, 0});
  StepFor(world, 1.0f);
  EXPECT_GT(world.Position(ghost.body).x, 9.0f);
  EXPECT_LT(world.Position(solid.body).x, 2.6f);

  // A knocked-out officer getting up moves back to a layer that collides.
  auto second = AddBall(world, {0, -2, 0}, 0.5f, 1.0f, false, 12);
  world.SetColliderLayer(second.collider, 0);
  world.SetVelocity(second.body, {10, 0, 0});
  // And the matrix itself may change while things overlap.
  world.SetLayersCollide(12, 13, true);
  auto third = AddBall(world, {0, 4, 0}, 0.5f, 1.0f, false, 12);
  world.SetVelocity(third.body, {10, 0, 0});
  StepFor(world, 1.0f);
  EXPECT_LT(world.Position(second.body).x, 2.6f);
  EXPECT_LT(world.Position(third.body).x, 2.6f);
}

// A body already inside a collider it may not touch starts touching it the moment the matrix allows.
TEST(Layers, MatrixChangeTakesEffectForPairsAlreadyOverlapping) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  ColliderId wall = AddStaticBox(world, {0, 0, 0}, {4, 4, 4}, 13);
  world.SetLayersCollide(12, 13, false);
  auto inside = AddBall(world, {1.5f, 0, 0}, 0.5f, 1.0f, false, 12);
  auto getsUp = AddBall(world, {-1.5f, 0, 0}, 0.5f, 1.0f, false, 12);
  StepFor(world, 0.2f);
  PhysicsEvent e;
  EXPECT_FALSE(world.NextEvent(e));
  // One of them moves to a layer that collides (an officer getting up)...
  world.SetColliderLayer(getsUp.collider, 0);
  EXPECT_EQ(world.ColliderLayer(getsUp.collider), 0);
  world.Step(kFixedStep);
  ASSERT_TRUE(world.NextEvent(e));
  EXPECT_EQ(CountPair({e}, getsUp.collider, wall, EventKind::ContactBegin), 1);
  EXPECT_FALSE(world.NextEvent(e));
  // ...then the matrix lets the other one collide too.
  world.SetLayersCollide(12, 13, true);
  world.Step(kFixedStep);
  ASSERT_TRUE(world.NextEvent(e));
  EXPECT_EQ(CountPair({e}, inside.collider, wall, EventKind::ContactBegin), 1);
}

}  // namespace
}  // namespace shackle
