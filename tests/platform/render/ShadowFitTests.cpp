// The shadow map's fit to the view, without GL: what is seen lands inside the map, casters beyond the
// view still throw their shadows in, the map follows the view rather than the whole yard, and a
// camera that moves a little moves the map by whole texels.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/RenderInternal.h"

namespace shackle {
namespace {

Vector3 Project(const ShadowView& view, Vector3 world) { return view.lightViewProjection.MultiplyPoint(world); }

bool InsideMap(Vector3 clip) {
  return std::fabs(clip.x) <= 1 && std::fabs(clip.y) <= 1 && std::fabs(clip.z) <= 1;
}

// The game's view of its yard: a camera up and behind, looking down at 50 degrees, a wide ground.
ShadowFitInput YardView() {
  ShadowFitInput in;
  in.cameraPosition = {0, 17, -16};
  in.cameraRotation = Quaternion::Euler(50, 0, 0);
  in.fieldOfView = 50;
  in.aspect = 9.0f / 16.0f;
  in.nearPlane = 0.3f;
  in.lightDirection = Quaternion::Euler(50, -30, 0) * Vector3::Forward();
  in.casters.Add({-100, -1, -100});
  in.casters.Add({100, 3, 100});
  in.groundY = 0;
  in.shadowDistance = 45;
  in.mapSize = 2048;
  return in;
}

// Where the ray through a screen corner (ndc) meets the ground.
Vector3 GroundUnder(const ShadowFitInput& in, float ndcX, float ndcY) {
  float tanHalf = std::tan(in.fieldOfView * kDegToRad * 0.5f);
  Vector3 ray = in.cameraRotation * Vector3{ndcX * tanHalf * in.aspect, ndcY * tanHalf, 1};
  return in.cameraPosition + ray * ((in.groundY - in.cameraPosition.y) / ray.y);
}

TEST(ShadowFit, WhatTheCameraSeesOfTheGroundLiesInsideTheMap) {
  ShadowFitInput in = YardView();
  ShadowView view = FitShadowToView(in);
  ASSERT_TRUE(view.active);
  for (float x : {-1.0f, 0.0f, 1.0f})
    for (float y : {-1.0f, -0.5f, 0.0f}) {  // the lower screen meets the ground within the distance
      Vector3 ground = GroundUnder(in, x, y);
      ASSERT_LT((ground - in.cameraPosition).Length(), in.shadowDistance * 1.5f);
      EXPECT_TRUE(InsideMap(Project(view, ground))) << x << ", " << y;
      // A wall's top, seen nearer the middle of the screen than its foot.
      if (std::fabs(x) < 0.9f) {
        EXPECT_TRUE(InsideMap(Project(view, ground + Vector3{0, 2.5f, 0}))) << x << ", " << y;
      }
    }
  // The map covers the view, not the 200-unit yard: its texels are a few centimetres.
  EXPECT_LT(view.texelWorld * float(in.mapSize), 90);
  EXPECT_GT(view.texelWorld, 0);
}

TEST(ShadowFit, ACasterOutsideTheViewStillShadowsIntoIt) {
  ShadowFitInput in = YardView();
  // A tall tower towards the sun from a seen ground point: its top is on the light's line through
  // that point, far out of the camera's view.
  Vector3 seen = GroundUnder(in, 0, -0.5f);
  Vector3 top = seen - in.lightDirection.Normalized() * 40;
  in.casters.Add(top);
  ShadowView view = FitShadowToView(in);
  ASSERT_TRUE(view.active);
  Vector3 clipTop = Project(view, top), clipSeen = Project(view, seen);
  EXPECT_TRUE(InsideMap(clipTop)) << "the map's depth reaches the caster";
  EXPECT_NEAR(clipTop.x, clipSeen.x, 1e-3f);
  EXPECT_NEAR(clipTop.y, clipSeen.y, 1e-3f);
  EXPECT_LT(clipTop.z, clipSeen.z) << "the caster is nearer the sun than what it shades";
}

TEST(ShadowFit, NothingToShadowGivesNoMap) {
  ShadowFitInput none = YardView();
  none.casters = {};
  EXPECT_FALSE(FitShadowToView(none).active);
  ShadowFitInput away = YardView();
  away.casters = {};
  away.casters.Add({500, 0, 500});
  away.casters.Add({510, 3, 510});
  EXPECT_FALSE(FitShadowToView(away).active) << "casters all outside the view";
}

TEST(ShadowFit, ASmallCameraMoveShiftsTheMapByWholeTexels) {
  ShadowFitInput in = YardView();
  ShadowView before = FitShadowToView(in);
  for (float dx : {0.013f, 0.2f, 0.77f}) {
    SCOPED_TRACE(dx);
    ShadowFitInput moved = in;
    moved.cameraPosition.x += dx;
    ShadowView after = FitShadowToView(moved);
    ASSERT_TRUE(after.active);
    // Same scale, so the texels keep their size ...
    EXPECT_FLOAT_EQ(after.lightViewProjection.m[0][0], before.lightViewProjection.m[0][0]);
    EXPECT_FLOAT_EQ(after.lightViewProjection.m[1][1], before.lightViewProjection.m[1][1]);
    // ... and the origin moves by a whole number of them (a texel is 2 / mapSize in clip units).
    for (int axis = 0; axis < 2; ++axis) {
      float texels = (after.lightViewProjection.m[3][axis] - before.lightViewProjection.m[3][axis]) *
                     float(in.mapSize) / 2.0f;
      EXPECT_NEAR(texels, std::round(texels), 0.02f) << "axis " << axis;
    }
  }
}

TEST(ShadowFit, PrimitiveBoundsFollowTheirPlacement) {
  struct Case {
    PrimitiveMesh mesh;
    Matrix4 world;
    Vector3 min, max;
  } cases[] = {
      {PrimitiveMesh::Cube, Matrix4::TRS({1, 2, 3}, {}, {2, 1, 4}), {0, 1.5f, 1}, {2, 2.5f, 5}},
      {PrimitiveMesh::Cube, Matrix4::TRS({}, Quaternion::Euler(0, 45, 0), Vector3::One()),
       {-0.7071f, -0.5f, -0.7071f}, {0.7071f, 0.5f, 0.7071f}},
      {PrimitiveMesh::Plane, Matrix4::TRS({0, -1, 0}, {}, {3, 1, 2}), {-15, -1, -10}, {15, -1, 10}},
      {PrimitiveMesh::Capsule, Matrix4::TRS({}, {}, {2, 2, 2}), {-1, -2, -1}, {1, 2, 1}},
      {PrimitiveMesh::Cone, Matrix4::Identity(), {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mesh));
    Bounds b = PrimitiveWorldBounds(c.mesh, c.world);
    EXPECT_NEAR((b.min - c.min).Length(), 0, 1e-3f);
    EXPECT_NEAR((b.max - c.max).Length(), 0, 1e-3f);
  }
}

}  // namespace
}  // namespace shackle
