// Small levels shared by the navigation tests: flat ground with walls laid as obstacles.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/nav/Navigation.h"

namespace shackle::navtest {

constexpr float kFrame = 1.0f / 60.0f;

// Flat ground of 2*half x 2*half centred on the origin.
inline NavGeometry Ground(float half, float y = 0.0f) {
  NavGeometry geometry;
  geometry.AddGround({0, y, 0}, half, half);
  return geometry;
}

// Distance over the ground: mesh heights sit up to a voxel above the geometry they were built from.
inline float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// True when p lies inside the box's footprint grown by margin (rotation taken into account).
inline bool InsideFootprint(Vector3 p, const NavBox& box, float margin) {
  Quaternion inverse = Quaternion::AngleAxis(-box.yRotation, Vector3::Up());
  Vector3 local = inverse * (p - box.center);
  return std::fabs(local.x) < box.halfExtents.x + margin && std::fabs(local.z) < box.halfExtents.z + margin;
}

// Runs frames until the agent arrives or the time runs out; returns the seconds it took (or < 0).
inline float RunUntilArrived(NavWorld& world, AgentId agent, float maxSeconds) {
  for (float t = 0; t < maxSeconds; t += kFrame) {
    world.Update(kFrame);
    for (const NavEvent& e : world.Events()) {
      if (e.type == NavEventType::Arrived && e.agent == agent) return t + kFrame;
    }
  }
  return -1.0f;
}

}  // namespace shackle::navtest
