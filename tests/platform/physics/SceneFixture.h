// A small scene on the engine for the physics component tests: a ground slab, balls and boxes made of
// objects with Body and collider components, an event log, and frames of exactly one physics step.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle::testing {

// Records the contacts and trigger enters its object gets; an optional reaction runs on each contact.
class EventLog : public Component {
 public:
  std::vector<ContactEvent> contacts;
  std::vector<TriggerEvent> triggers;
  std::function<void(EventLog&, const ContactEvent&)> onContact;
  void OnContactBegin(const ContactEvent& c) override {
    contacts.push_back(c);
    if (onContact) onContact(*this, c);
  }
  void OnTriggerEnter(const TriggerEvent& t) override { triggers.push_back(t); }
};

// Moves its object at a set velocity each physics step, as the prisoner's controller does.
class Mover : public Component {
 public:
  Vector3 velocity;
  void OnPhysicsStep() override { Object().SetPosition(Object().Position() + velocity * DeltaTime()); }
};

class SceneTest : public ::testing::Test {
 protected:
  Engine engine_;
  PhysicsService& physics_ = engine_.Service<PhysicsService>();

  // Frames of one physics step each.
  void Run(float seconds) {
    int frames = int(seconds / kFixedStep + 0.5f);
    for (int i = 0; i < frames; ++i) engine_.Frame(kFixedStep);
  }

  // A 100 x 1 x 100 slab whose top face is y = 0.
  SceneObject& Ground() {
    SceneObject& ground = engine_.CreateObject("Ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().Size = {100, 1, 100};
    return ground;
  }
  SceneObject& StaticBox(std::string name, Vector3 position, Vector3 size, int layer = 0) {
    SceneObject& box = engine_.CreateObject(std::move(name));
    box.SetLayer(layer);
    box.SetPosition(position);
    box.AddComponent<BoxCollider>().Size = size;
    return box;
  }
  SceneObject& Ball(std::string name, Vector3 position, float mass = 1.0f, bool gravity = true, int layer = 0) {
    SceneObject& ball = engine_.CreateObject(std::move(name));
    ball.SetLayer(layer);
    ball.SetPosition(position);
    ball.AddComponent<SphereCollider>().Radius = 0.5f;
    Body& body = ball.AddComponent<Body>();
    body.Mass = mass;
    body.UseGravity = gravity;
    return ball;
  }
  static Body& BodyOf(SceneObject& o) { return *o.GetComponent<Body>(); }
};

}  // namespace shackle::testing
