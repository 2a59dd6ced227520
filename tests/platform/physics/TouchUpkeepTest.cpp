// Contact events found from only the manifolds a step changed must be the events found by reading every
// manifold after every step: the same scene stepped both ways, through debris flying, settling, sleeping
// and waking again, bodies and colliders going, a layer and a trigger flag changing, a wall switched off
// and on, a trigger moved onto a pile, and a ball on a rope. And the pair table under it, against a map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "PhysicsScene.h"
#include "SameEvents.h"
#include "platform/physics/PairCounts.h"

namespace shackle {
namespace {

using namespace testing;

struct Recording {
  std::vector<std::pair<int, PhysicsEvent>> events;  // with the step each came after
  std::vector<float> poses;
  int sleepingBeforeWaking = 0;
};

Recording RunScene(PhysicsWorld::TouchUpkeep upkeep) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create(PhysicsWorld::CompoundContacts::Lean, upkeep);
  PhysicsWorld& world = *server;
  AddGround(world);
  ColliderId wall = AddStaticBox(world, {0, 1, 6}, {10, 2, 0.5f});
  ColliderId trigger = AddStaticBox(world, {-3, 0.5f, 2}, {1, 1, 1}, 0, /*trigger=*/true);
  std::vector<BodyId> bricks = AddBrickWalls(world);
  // Two more bricks on the pile whose boxes change later: one moves to another layer, one turns trigger.
  std::vector<ColliderId> changing;
  for (float x : {-0.75f, 0.75f}) {
    BodyDesc body;
    body.mass = 0.01f;
    body.position = {x, 1.6f, 3};
    bricks.push_back(world.CreateBody(body));
    ColliderDesc box;
    box.body = bricks.back();
    box.shape = ColliderShape::Box({}, {0.5f, 0.25f, 0.5f});
    changing.push_back(world.CreateCollider(box));
  }
  TwoBoxes twoBoxes = AddTwoBoxes(world, {-5, 0.6f, 1});
  Ball ball = AddBall(world, {0, 0.5f, -2}, 0.5f, 2.0f);
  BodyId walker = AddWalker(world, {1, 1, -1}, {0, 0.2f, 0});  // off the origin: a one-child compound
  ColliderDesc sensor;  // a trigger riding on the walker
  sensor.body = walker;
  sensor.trigger = true;
  sensor.shape = ColliderShape::Sphere({}, 1.5f);
  world.CreateCollider(sensor);
  RopeDesc rope;
  rope.bodyA = walker;
  rope.bodyB = ball.body;
  rope.length = 2.5f;
  world.CreateRope(rope);

  Recording out;
  PhysicsEvent e;
  for (int step = 0; step < 700; ++step) {
    if (step == 5) {
      world.SetVelocity(ball.body, {0, 0, 9});
      for (BodyId b : bricks) {
        Vector3 p = world.Position(b);
        world.AddForce(b, (p - Vector3{0, 0, 5}).Normalized() * 0.03f, ForceMode::Impulse);
      }
    }
    if (step == 150) {
      for (int n = 0; n < 5; ++n) world.DestroyBody(bricks[size_t(7 * n)]);
      world.DestroyCollider(twoBoxes.boxes[1]);
    }
    if (step == 200) world.SetColliderEnabled(wall, false);
    if (step == 230) world.SetColliderEnabled(wall, true);
    if (step == 250) world.SetStaticPose(trigger, {-1, 0.3f, 4}, {});
    if (step == 420) {
      for (BodyId b : bricks) out.sleepingBeforeWaking += world.IsAlive(b) && world.IsSleeping(b) ? 1 : 0;
      for (size_t n = 1; n < bricks.size(); n += 4)
        if (world.IsAlive(bricks[n])) world.AddForce(bricks[n], {0, 0.02f, 0.01f}, ForceMode::Impulse);
    }
    if (step == 450) world.SetColliderLayer(changing[0], 1);
    if (step == 470) world.SetLayersCollide(1, 0, false);
    if (step == 520) world.SetLayersCollide(1, 0, true);
    if (step == 550) world.SetColliderTrigger(changing[1], true);
    // The walker strolls through the bricks, towing the ball, and back.
    const float t = float(step);
    if (step < 420) world.MoveKinematic(walker, {1 + 0.5f * std::sin(0.05f * t), 1, -1 + 0.015f * t}, {});
    world.Step(kFixedStep);
    while (world.NextEvent(e)) out.events.push_back({step, e});
    for (BodyId b : bricks) {
      if (!world.IsAlive(b)) continue;
      Vector3 p = world.Position(b);
      out.poses.insert(out.poses.end(), {p.x, p.y, p.z});
    }
  }
  return out;
}

TEST(TouchUpkeep, ReadingOnlyChangedManifoldsGivesTheEventsOfReadingEveryOne) {
  Recording changed = RunScene(PhysicsWorld::TouchUpkeep::ChangedManifolds);
  Recording every = RunScene(PhysicsWorld::TouchUpkeep::EveryManifold);

  // The scene did what it is here for: a settled pile, woken again, and events on both sides of that.
  EXPECT_GT(every.sleepingBeforeWaking, 40);
  int late = 0, triggers = 0;
  for (const auto& [step, e] : every.events) {
    late += step > 420 ? 1 : 0;
    triggers += e.kind == EventKind::TriggerEnter ? 1 : 0;
  }
  EXPECT_GT(late, 10);
  EXPECT_GT(triggers, 5);
  EXPECT_GT(every.events.size(), 200u);

  // The bookkeeping never touches the simulation.
  ASSERT_EQ(changed.poses.size(), every.poses.size());
  EXPECT_EQ(std::memcmp(changed.poses.data(), every.poses.data(), changed.poses.size() * sizeof(float)), 0);
  ASSERT_EQ(changed.events.size(), every.events.size());
  for (size_t i = 0; i < every.events.size(); ++i) {
    const auto& [stepA, a] = changed.events[i];
    const auto& [stepB, b] = every.events[i];
    SCOPED_TRACE("event " + std::to_string(i) + " after step " + std::to_string(stepB));
    ASSERT_EQ(stepA, stepB);
    ExpectSameEvent(a, b);
    if (HasFatalFailure()) return;
  }
}

// Pairs that share home slots, added and erased in a shuffled order, are all found while present and
// none after they go: the removal that closes gaps must not cut a probe chain.
TEST(TouchUpkeep, ThePairTableFindsEveryPairItHoldsThroughAddsAndErases) {
  PairCounts table;
  std::map<std::pair<uint64_t, uint64_t>, int> reference;
  std::mt19937 random(7);
  auto pairOf = [](uint32_t i) {
    return ColliderPair{ColliderId{i % 37, 1 + i % 3}, ColliderId{40 + i % 53, 1}};
  };
  auto keyOf = [](ColliderPair p) { return std::make_pair(Pack(p.a), Pack(p.b)); };
  for (int round = 0; round < 4000; ++round) {
    ColliderPair p = pairOf(random() % 600);
    if (random() % 3 == 0) {
      table.Erase(p);
      reference.erase(keyOf(p));
    } else {
      table.FindOrAdd(p).manifolds += 1;
      reference[keyOf(p)] += 1;
    }
    if (round % 97 == 0) {
      ASSERT_EQ(table.Size(), reference.size()) << "round " << round;
      for (uint32_t i = 0; i < 600; ++i) {
        ColliderPair q = pairOf(i);
        auto it = reference.find(keyOf(q));
        PairCounts::Entry* e = table.Find(q);
        ASSERT_EQ(e != nullptr, it != reference.end()) << "round " << round << ", pair " << i;
        if (e) EXPECT_EQ(e->manifolds, it->second);
      }
    }
  }
}

}  // namespace
}  // namespace shackle
