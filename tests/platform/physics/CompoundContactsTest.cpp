// The lean contact finding for bodies of one collider against Bullet's own compound algorithms: the same
// scene stepped in both worlds must agree to the bit, pose for pose and event for event, through walls of
// bricks knocked over, a ball, a kinematic capsule walking through, a piece whose box sits off its body's
// origin, a body of two boxes (which both worlds leave to Bullet) and a trigger.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PhysicsScene.h"
#include "SameEvents.h"

namespace shackle {
namespace {

using namespace testing;

struct Recording {
  std::vector<float> poses;  // every body's position and rotation after every step
  std::vector<PhysicsEvent> events;
  int sleeping = 0;  // bodies asleep at the end
};

Recording RunScene(PhysicsWorld::CompoundContacts contacts) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create(contacts);
  PhysicsWorld& world = *server;
  AddGround(world);
  AddStaticBox(world, {0, 1, 6}, {10, 2, 0.5f});                    // a wall the pieces fly into
  AddStaticBox(world, {-3, 0.5f, 2}, {1, 1, 1}, 0, /*trigger=*/true);  // a trigger they pass through
  std::vector<BodyId> bodies = AddBrickWalls(world);
  bodies.push_back(AddBrick(world, {4, 0.6f, 1}, {0.4f, 0.4f, 0.4f}, {0.3f, 0, 0.1f}));  // off its origin
  bodies.push_back(AddTwoBoxes(world, {-5, 0.6f, 1}).body);
  bodies.push_back(AddBall(world, {0, 0.5f, -2}, 0.5f, 2.0f).body);
  BodyId capsule = AddWalker(world, {1, 1, -1});
  bodies.push_back(capsule);

  Recording out;
  PhysicsEvent e;
  for (int step = 0; step < 400; ++step) {
    if (step == 5) {
      world.SetVelocity(bodies[bodies.size() - 2], {0, 0, 9});  // the ball rolls into the bricks
      for (size_t n = 0; n + 4 < bodies.size(); ++n) {
        Vector3 p = world.Position(bodies[n]);
        world.AddForce(bodies[n], (p - Vector3{0, 0, 5}).Normalized() * 0.03f, ForceMode::Impulse);
      }
    }
    world.MoveKinematic(capsule, {1 + 0.5f * std::sin(0.05f * float(step)), 1, -1 + 0.04f * float(step)}, {});
    world.Step(kFixedStep);
    while (world.NextEvent(e)) out.events.push_back(e);
    for (BodyId b : bodies) {
      Vector3 p = world.Position(b);
      Quaternion q = world.Rotation(b);
      out.poses.insert(out.poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  }
  for (BodyId b : bodies) out.sleeping += world.IsSleeping(b) ? 1 : 0;
  return out;
}

TEST(CompoundContacts, TheLeanPathFindsWhatBulletsCompoundsFindToTheBit) {
  Recording lean = RunScene(PhysicsWorld::CompoundContacts::Lean);
  Recording bullet = RunScene(PhysicsWorld::CompoundContacts::Bullet);

  // The scene did what it is here for: pieces struck each other, the wall and the trigger, then settled.
  int contacts = 0, triggers = 0;
  for (const PhysicsEvent& e : bullet.events) (e.kind == EventKind::ContactBegin ? contacts : triggers) += 1;
  EXPECT_GT(contacts, 150);
  EXPECT_GT(triggers, 0);
  EXPECT_GT(bullet.sleeping, 40);

  ASSERT_EQ(lean.poses.size(), bullet.poses.size());
  const size_t perStep = lean.poses.size() / 400;
  for (size_t i = 0; i < lean.poses.size(); ++i)
    if (std::memcmp(&lean.poses[i], &bullet.poses[i], sizeof(float)) != 0)
      FAIL() << "step " << i / perStep << ", body " << (i % perStep) / 7 << ": " << lean.poses[i] << " against "
             << bullet.poses[i];
  ASSERT_EQ(lean.events.size(), bullet.events.size());
  for (size_t i = 0; i < lean.events.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    ExpectSameEvent(lean.events[i], bullet.events[i]);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(lean.sleeping, bullet.sleeping);
}

}  // namespace
}  // namespace shackle
