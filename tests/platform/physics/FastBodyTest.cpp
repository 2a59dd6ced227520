// Small pieces flying fast: a brick thrown at a thin wall stops at it instead of jumping through in one
// step, and the wall can go the moment after (a burst wall's box is destroyed at once) without anything
// in the world still pointing at it.
#include <gtest/gtest.h>

#include "PhysicsScene.h"

namespace shackle {
namespace {

using testing::AddGround;
using testing::AddStaticBox;

// A debris-sized brick at `position`, flying along +z at `speed` with no gravity.
BodyId ThrowBrick(PhysicsWorld& world, Vector3 position, float speed) {
  BodyId id = testing::AddBrick(world, position, {0.2f, 0.2f, 0.2f});
  world.SetUseGravity(id, false);
  world.SetVelocity(id, {0, 0, speed});
  return id;
}

TEST(FastBody, ABrickFasterThanItsOwnSizeEachStepStopsAtAThinWall) {
  // 60 units per second is 1.2 units a step: six times the brick and twelve times the wall.
  for (float speed : {20.0f, 60.0f}) {
    SCOPED_TRACE(speed);
    std::unique_ptr<PhysicsWorld> world = PhysicsWorld::Create();
    AddStaticBox(*world, {0, 1, 3}, {4, 2, 0.1f});
    BodyId brick = ThrowBrick(*world, {0, 1, 0}, speed);
    for (int i = 0; i < 50; ++i) world->Step(kFixedStep);
    EXPECT_LT(world->Position(brick).z, 3.0f) << "the brick went through the wall";
  }
}

TEST(FastBody, AWallDestroyedRightAfterABrickSweptAtItLeavesNoContactBehind) {
  std::unique_ptr<PhysicsWorld> world = PhysicsWorld::Create();
  AddGround(*world);
  ColliderId wall = AddStaticBox(*world, {0, 1, 3}, {4, 2, 0.1f});
  BodyId brick = ThrowBrick(*world, {0, 1, 2.2f}, 60);
  world->Step(kFixedStep);  // the brick would cross the wall within this step
  world->DestroyCollider(wall);
  // Removing the brick wakes what touched it, walking the world's contacts: none may name the wall.
  world->DestroyBody(brick);
  ThrowBrick(*world, {0, 1, 1.5f}, 60);
  for (int i = 0; i < 10; ++i) world->Step(kFixedStep);
  PhysicsEvent e;
  while (world->NextEvent(e)) EXPECT_NE(e.other, wall) << "an event names the destroyed wall";
}

}  // namespace
}  // namespace shackle
