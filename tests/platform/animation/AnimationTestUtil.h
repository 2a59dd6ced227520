// Shared pieces of the animation tests: controllers written inline, a primitive-free rig built from
// plain objects, and the shipped animation folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/animation/Animation.h"
#include "platform/data/Data.h"

namespace shackle::testing {

constexpr float kFrame = 1.0f / 60.0f;

inline std::string AnimationFolder() { return std::string(SHACKLE_SOURCE_DIR) + "/assets/animation"; }

// A definition from inline JSON; the test fails when it is refused.
inline ControllerDefinition Define(const std::string& name, const std::string& json) {
  DataNode node;
  std::string error;
  ControllerDefinition d;
  d.name = name;
  EXPECT_TRUE(ParseData(json, name + ".json", node, error)) << error;
  EXPECT_TRUE(ReadControllerDefinition(node, name + ".json", d, error)) << error;
  return d;
}

inline void RunSeconds(Engine& engine, double seconds) {
  int frames = int(seconds * 60.0 + 0.5);
  for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
}

// The parts of a character as the templates lay them out: pivots at the joints, limbs hanging down.
struct Rig {
  SceneObject* root = nullptr;
  SceneObject* hips = nullptr;
  SceneObject* body = nullptr;
  SceneObject* head = nullptr;
  SceneObject* armL = nullptr;
  SceneObject* armR = nullptr;
  SceneObject* legL = nullptr;
  SceneObject* legR = nullptr;
  SceneObject* hand = nullptr;
  Animator* animator = nullptr;
  CharacterPose* pose = nullptr;
};

inline Rig BuildRig(Engine& engine, const std::string& controller) {
  Rig r;
  r.root = &engine.CreateObject("Character");
  auto part = [&](const char* name, SceneObject* parent, Vector3 at) {
    SceneObject& o = engine.CreateObject(name, parent);
    o.SetLocalPosition(at);
    return &o;
  };
  r.hips = part("Hips", r.root, {0, 0.9f, 0});
  r.body = part("Body", r.hips, {0, 0.1f, 0});
  r.head = part("Head", r.body, {0, 0.6f, 0});
  r.armL = part("ArmL", r.body, {-0.3f, 0.5f, 0});
  r.armR = part("ArmR", r.body, {0.3f, 0.5f, 0});
  r.hand = part("Hand.R", r.armR, {0, -0.6f, 0});
  r.legL = part("LegL", r.hips, {-0.12f, 0, 0});
  r.legR = part("LegR", r.hips, {0.12f, 0, 0});
  r.animator = &r.root->AddComponent<Animator>();
  r.animator->Controller = controller;
  r.pose = &r.root->AddComponent<CharacterPose>();
  return r;
}

// Pitch of a hanging limb about its parent's x axis, in degrees: positive swings the foot forward.
inline float SwingForward(const SceneObject& limb) {
  Vector3 down = limb.LocalRotation() * Vector3::Down();
  return std::atan2(down.z, -down.y) * kRadToDeg;
}

}  // namespace shackle::testing
