// Small scene builders shared by the physics tests: a ground slab, balls, boxes and walls.
#pragma once

#include <vector>

#include "platform/physics/Physics.h"

namespace shackle::testing {

// A 100 x 1 x 100 slab whose top face is y = 0.
inline ColliderId AddGround(PhysicsWorld& world, int layer = 0) {
  ColliderDesc desc;
  desc.shape = ColliderShape::Box({}, {100, 1, 100});
  desc.objectPosition = {0, -0.5f, 0};
  desc.layer = layer;
  return world.CreateCollider(desc);
}

inline ColliderId AddStaticBox(PhysicsWorld& world, Vector3 position, Vector3 size, int layer = 0,
                               bool trigger = false) {
  ColliderDesc desc;
  desc.shape = ColliderShape::Box({}, size);
  desc.objectPosition = position;
  desc.layer = layer;
  desc.trigger = trigger;
  return world.CreateCollider(desc);
}

struct Ball {
  BodyId body;
  ColliderId collider;
};

inline Ball AddBall(PhysicsWorld& world, Vector3 position, float radius = 0.5f, float mass = 1.0f,
                    bool gravity = true, int layer = 0) {
  BodyDesc body;
  body.mass = mass;
  body.position = position;
  body.useGravity = gravity;
  Ball ball;
  ball.body = world.CreateBody(body);
  ColliderDesc collider;
  collider.body = ball.body;
  collider.shape = ColliderShape::Sphere({}, radius);
  collider.layer = layer;
  ball.collider = world.CreateCollider(collider);
  return ball;
}

// A debris-weight body (0.01) holding one box, `offset` from its origin.
inline BodyId AddBrick(PhysicsWorld& world, Vector3 position, Vector3 size, Vector3 offset = {}) {
  BodyDesc body;
  body.mass = 0.01f;
  body.position = position;
  BodyId id = world.CreateBody(body);
  ColliderDesc box;
  box.body = id;
  box.shape = ColliderShape::Box({}, size);
  box.offsetPosition = offset;
  world.CreateCollider(box);
  return id;
}

// Three walls of 30 bricks (six wide, five high) standing side by side along z = 3, as a burst leaves them.
inline std::vector<BodyId> AddBrickWalls(PhysicsWorld& world) {
  std::vector<BodyId> bricks;
  for (int wall = 0; wall < 3; ++wall)
    for (int i = 0; i < 30; ++i) {
      Vector3 at{-4.0f + 3.0f * float(wall) + 0.5f * float(i % 6), 0.125f + 0.25f * float(i / 6), 3};
      bricks.push_back(AddBrick(world, at, {0.5f, 0.25f, 0.5f}));
    }
  return bricks;
}

// A body of two boxes side by side (a compound of several children, which Bullet's own algorithms serve).
struct TwoBoxes {
  BodyId body;
  std::vector<ColliderId> boxes;
};
inline TwoBoxes AddTwoBoxes(PhysicsWorld& world, Vector3 position) {
  BodyDesc desc;
  desc.mass = 0.5f;
  desc.position = position;
  TwoBoxes out{world.CreateBody(desc), {}};
  for (float x : {-0.3f, 0.3f}) {
    ColliderDesc box;
    box.body = out.body;
    box.shape = ColliderShape::Box({x, 0, 0}, {0.5f, 0.5f, 0.5f});
    out.boxes.push_back(world.CreateCollider(box));
  }
  return out;
}

// A kinematic walker: an officer-sized upright capsule, `center` from the body's origin.
inline BodyId AddWalker(PhysicsWorld& world, Vector3 position, Vector3 center = {}) {
  BodyDesc desc;
  desc.kinematic = true;
  desc.position = position;
  BodyId walker = world.CreateBody(desc);
  ColliderDesc capsule;
  capsule.body = walker;
  capsule.shape = ColliderShape::Capsule(center, 0.4f, 1.8f);
  world.CreateCollider(capsule);
  return walker;
}

inline void StepFor(PhysicsWorld& world, float seconds) {
  int steps = static_cast<int>(seconds / kFixedStep + 0.5f);
  for (int i = 0; i < steps; ++i) world.Step(kFixedStep);
}

}  // namespace shackle::testing
