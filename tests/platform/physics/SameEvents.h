// Checks that two runs of one scene heard the same contact and trigger events, to the bit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "platform/physics/Physics.h"

namespace shackle::testing {

inline void ExpectSameEvent(const PhysicsEvent& a, const PhysicsEvent& b) {
  EXPECT_EQ(a.kind, b.kind);
  ASSERT_EQ(a.collider, b.collider);
  ASSERT_EQ(a.other, b.other);
  ASSERT_EQ(a.pointCount, b.pointCount);
  for (int p = 0; p < a.pointCount; ++p)
    EXPECT_EQ(std::memcmp(&a.points[size_t(p)], &b.points[size_t(p)], sizeof(ContactPoint)), 0) << "point " << p;
  EXPECT_EQ(std::memcmp(&a.relativeVelocity, &b.relativeVelocity, sizeof(Vector3)), 0);
}

}  // namespace shackle::testing
