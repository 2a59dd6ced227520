// Small scene builders shared by the physics tests: a ground slab, balls, boxes and walls.
#pragma once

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

inline void StepFor(PhysicsWorld& world, float seconds) {
  int steps = static_cast<int>(seconds / kFixedStep + 0.5f);
  for (int i = 0; i < steps; ++i) world.Step(kFixedStep);
}

}  // namespace shackle::testing
