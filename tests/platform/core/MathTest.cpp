// Transforms, rotations in Euler degrees and the numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "platform/core/Core.h"

namespace shackle {
namespace {

// Checks rotation, vector and scalar helpers against values worked out by hand, then the placement
// of scene objects built on them. The transform tests each create their own engine and a small
// hierarchy, change one object and read another, so world values kept for a child have to follow
// its parents. Angles are in degrees; forward is +z, right is +x and up is +y. Several tests carry
// state from one step to the next, so the order of their steps matters.
TEST(MathTest, EulerDegreesRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 60}, {10, 350, 5}, {80, 200, 170}, {0, 180, 0}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::Euler(e);
    // Rotations are compared instead of angle triples, because different triples can describe one
    // rotation: (0, 180, 0) equals (180, 0, 180).
    EXPECT_TRUE(Near(Quaternion::Euler(q.EulerAngles()), q, 0.05f)) << e.x << "," << e.y << "," << e.z;
  }
  // These two fix the turning directions: positive yaw takes +z to +x, and negative pitch raises
  // the view.
  EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right(), 1e-5f));
  EXPECT_TRUE(Near(Quaternion::Euler(-90, 0, 0) * Vector3::Forward(), Vector3::Up(), 1e-5f));
  // The yaw has to come back as 270, not as the equal angle -90.
  Vector3 yaw = Quaternion::Euler(0, 270, 0).EulerAngles();
  EXPECT_NEAR(yaw.y, 270.0f, 1e-3f);
}

TEST(MathTest, LookRotationAndSlerp) {
  // The direction has length √2 and is passed unnormalized; equal x and z give a yaw of 45.
  Quaternion q = Quaternion::LookRotation({1, 0, 1});
  EXPECT_TRUE(Near(q * Vector3::Forward(), Vector3{1, 0, 1}.Normalized(), 1e-5f));
  EXPECT_NEAR(q.EulerAngles().y, 45.0f, 1e-3f);
  // A zero direction has no heading, so the result falls back to identity.
  EXPECT_TRUE(Near(Quaternion::LookRotation({0, 0, 0}), Quaternion::Identity()));
  Quaternion half = Slerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(half.EulerAngles().y, 45.0f, 1e-3f);
  EXPECT_NEAR(Angle(RotateTowards(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 10.0f), Quaternion::Identity()),
              10.0f, 1e-3f);
  // Slerp of vectors blends length and direction separately: halfway between lengths 1 and 2 is
  // 1.5, and halfway through the right angle is 45 degrees.
  Vector3 dir = Slerp(Vector3{1, 0, 0}, Vector3{0, 0, 2}, 0.5f);
  EXPECT_NEAR(dir.Length(), 1.5f, 1e-4f);
  EXPECT_NEAR(Angle(dir, {1, 0, 0}), 45.0f, 1e-3f);
}

TEST(MathTest, MoveTowardsNeverOvershoots) {
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
  // The step is given as a positive amount even when the target lies below the start.
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
  EXPECT_TRUE(Near(MoveTowards(Vector3{0, 0, 0}, Vector3{0, 0, 10}, 4.0f), {0, 0, 4}));
  // Only 1 is left to go and the step is 4, so the result is the target itself.
  EXPECT_TRUE(Near(MoveTowards(Vector3{0, 0, 9}, Vector3{0, 0, 10}, 4.0f), {0, 0, 10}));
  // Angles go the short way round and land exactly.
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // The short way is 20 degrees and the step is 30, so the target is returned as given, 10 and not
  // 370.
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
  // The plain difference is 340, which wraps to -20.
  EXPECT_FLOAT_EQ(DeltaAngle(10.0f, 350.0f), -20.0f);
  EXPECT_FLOAT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
  // The blend factor is clamped: 2 gives the end value 10, not 20.
  EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
}

TEST(TransformTest, WorldAndLocalPlacementThroughTheHierarchy) {
  Engine engine;
  SceneObject& parent = engine.CreateObject("parent");
  parent.SetPosition({10, 0, 0});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  SceneObject& child = engine.CreateObject("child", &parent);
  child.SetLocalPosition({0, 0, 1});
  // The child's local (0, 0, 1) is scaled to (0, 0, 2), turned by the parent's yaw to (2, 0, 0),
  // then moved by (10, 0, 0).
  EXPECT_TRUE(Near(child.Position(), {12, 0, 0}, 1e-4f));
  EXPECT_TRUE(Near(child.Forward(), {1, 0, 0}, 1e-5f));
  EXPECT_TRUE(Near(child.LossyScale(), {2, 2, 2}));

  // Moving the parent moves the child (cached world placement is refreshed).
  parent.SetPosition({0, 5, 0});
  EXPECT_TRUE(Near(child.Position(), {2, 5, 0}, 1e-4f));

  // Re-parenting keeps the world placement unless told otherwise.
  child.SetParent(nullptr);
  EXPECT_TRUE(Near(child.Position(), {2, 5, 0}, 1e-4f));
  // The parent's scale of 2 moves into the child's own scale, which keeps its world size.
  EXPECT_TRUE(Near(child.LocalScale(), {2, 2, 2}, 1e-4f));
  child.SetParent(&parent, true);
  EXPECT_TRUE(Near(child.Position(), {2, 5, 0}, 1e-4f));
  // Worked backwards: (2, 5, 0) less the parent's (0, 5, 0) is (2, 0, 0), turned back to (0, 0, 2)
  // and divided by scale 2.
  EXPECT_TRUE(Near(child.LocalPosition(), {0, 0, 1}, 1e-4f));
  child.SetParent(nullptr, false);
  // With false the local values stay as they are, and without a parent they are the world values.
  EXPECT_TRUE(Near(child.Position(), {0, 0, 1}, 1e-4f));

  // A parent cannot be put under its own child.
  child.SetParent(&parent);
  parent.SetParent(&child);
  EXPECT_EQ(parent.Parent(), nullptr);
  EXPECT_EQ(child.Parent(), &parent);
}

TEST(TransformTest, TurningAboutOwnAndWorldAxesAndLookingAt) {
  Engine engine;
  SceneObject& o = engine.CreateObject("o");
  o.SetEulerAngles({0, 0, 90});  // rolled onto its side
  o.Rotate({0, 90, 0});          // own y is now world -x
  // An own-axis turn is applied before the existing roll: yaw takes +z to +x, then the roll takes
  // that to +y.
  EXPECT_TRUE(Near(o.Forward(), Quaternion::Euler(0, 0, 90) * Vector3::Right(), 1e-5f));
  o.SetEulerAngles({0, 0, 90});
  o.Rotate({0, 90, 0}, true);    // world y
  // A world-axis turn comes after the roll, which left +z where it was, so yaw alone takes it to
  // +x.
  EXPECT_TRUE(Near(o.Forward(), Vector3::Right(), 1e-5f));

  o.SetEulerAngles({0, 0, 0});
  o.SetPosition({1, 0, 1});
  o.LookAt({1, 0, 5});
  EXPECT_TRUE(Near(o.Forward(), Vector3::Forward(), 1e-5f));
  o.RotateAround({0, 0, 0}, Vector3::Up(), 90);
  // A quarter turn about up maps (x, z) to (z, -x), so (1, 1) becomes (1, -1); the object's
  // heading turns with it.
  EXPECT_TRUE(Near(o.Position(), {1, 0, -1}, 1e-4f));
  EXPECT_TRUE(Near(o.Forward(), Vector3::Right(), 1e-5f));

  SceneObject& list = engine.CreateObject("list");
  SceneObject& a = engine.CreateObject("a", &list);
  SceneObject& b = engine.CreateObject("b", &list);
  b.SetSiblingIndex(0);
  EXPECT_EQ(list.Child(0), &b);
  EXPECT_EQ(a.SiblingIndex(), 1);
}

// The world rotation and scale are kept with the world matrix: read, then changed anywhere up the chain,
// a grandchild reads the new ones, exactly as worked out afresh from its parents.
TEST(TransformTest, KeptWorldRotationAndScaleFollowEveryChangeUpTheChain) {
  Engine engine;
  SceneObject& root = engine.CreateObject("root");
  SceneObject& middle = engine.CreateObject("middle", &root);
  SceneObject& leaf = engine.CreateObject("leaf", &middle);
  middle.SetLocalEulerAngles({0, 30, 0});
  leaf.SetLocalEulerAngles({10, 0, 0});
  leaf.SetLocalScale({1, 2, 3});
  auto fresh = [&] {  // the world rotation and scale worked out from the local values alone
    return std::pair{(root.LocalRotation() * middle.LocalRotation()).Normalized() * leaf.LocalRotation(),
                     Scale(Scale(root.LocalScale(), middle.LocalScale()), leaf.LocalScale())};
  };
  // The changes add up: each one starts from the state the previous ones left.
  const std::function<void()> changes[] = {
      [&] { root.SetLocalEulerAngles({0, 0, 45}); },
      [&] { middle.SetLocalScale({2, 2, 2}); },
      [&] { root.SetLocalScale({0.5f, 1, 1}); },
      [&] { middle.SetRotation(Quaternion::Euler(90, 0, 0)); },
      [&] { leaf.SetLocalRotation(Quaternion::Euler(0, 0, 20)); },
  };
  for (const auto& change : changes) {
    (void)leaf.Rotation(), (void)leaf.LossyScale();  // read: now kept
    change();
    auto [rotation, scale] = fresh();
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_GT(std::fabs(Dot(leaf.Rotation(), rotation.Normalized())), 1.0f - 1e-6f);
    EXPECT_TRUE(Near(leaf.LossyScale(), scale, 1e-6f));
  }
}

// The placement stamp grows with a change of the object, a parent or the layer, and with nothing else.
TEST(TransformTest, PlacementStampTellsWhetherAPlacementMayHaveChanged) {
  Engine engine;
  SceneObject& parent = engine.CreateObject("parent");
  SceneObject& child = engine.CreateObject("child", &parent);
  SceneObject& other = engine.CreateObject("other");
  SceneObject& elsewhere = engine.CreateObject("elsewhere");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool childChanges;
  };
  // The order of the rows matters: after the re-parenting row, moving the old parent must no
  // longer count for the child, while moving the new one must.
  const Case cases[] = {
      {"the child moved", [&] { child.SetLocalPosition({1, 0, 0}); }, true},
      {"the parent turned", [&] { parent.SetRotation(Quaternion::Euler(0, 10, 0)); }, true},
      {"the parent scaled", [&] { parent.SetLocalScale({2, 1, 1}); }, true},
      {"the child's layer", [&] { child.SetLayer(5); }, true},
      {"the child re-parented", [&] { child.SetParent(&other); }, true},
      {"its old parent moved", [&] { parent.SetPosition({0, 3, 0}); }, false},
      {"its new parent moved", [&] { other.SetPosition({0, 3, 0}); }, true},
      {"an unrelated object moved", [&] { elsewhere.SetPosition({9, 9, 9}); }, false},
      {"read only", [&] { (void)child.Position(), (void)child.Rotation(), (void)parent.LossyScale(); }, false},
  };
  for (const Case& c : cases) {
    // The latest stamp is static, shared by all objects, so a child stamp above it can only have
    // been given by the change that follows.
    uint64_t seen = SceneObject::LatestPlacementStamp();
    c.change();
    EXPECT_EQ(child.PlacementStamp() > seen, c.childChanges) << c.what;
  }
}

}  // namespace
}  // namespace shackle
