// Overlap spheres, ray casts and sphere sweeps: layer masks, triggers, nearest hits, lengths and compound bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PhysicsScene.h"

namespace shackle {
namespace {

using testing::AddBall;
using testing::AddStaticBox;

// One row of the Overlap suite. `expected` holds positions in creation order rather than ids,
// because the ids exist only once the test has built its world. `name` becomes the test's suffix,
// so it must be unique and made of letters, digits or underscores, as GoogleTest demands.
struct MaskCase {
  const char* name;
  uint32_t mask;
  bool triggers;
  std::vector<int> expected;  // indices into the scene's colliders
};

class Overlap : public ::testing::TestWithParam<MaskCase> {};

// Colliders around the origin: [0] layer 0, [1] layer 3, [2] layer 12 on a body, [3] layer 13,
// [4] a layer 0 trigger (a coin), [5] layer 0 but out of reach, [6] layer 0 but switched off.
TEST_P(Overlap, SphereFindsTheMaskedLayersWithinReach) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  std::vector<ColliderId> ids;
  ids.push_back(AddStaticBox(world, {2, 0, 0}, {1, 1, 1}, 0));
  ids.push_back(AddStaticBox(world, {-2, 0, 0}, {1, 1, 1}, 3));
  ids.push_back(AddBall(world, {0, 0, 2.5f}, 0.5f, 1.0f, false, 12).collider);
  ids.push_back(AddStaticBox(world, {0, 0, -3.4f}, {1, 1, 1}, 13));  // its near face at 2.9
  ids.push_back(AddStaticBox(world, {0, 2, 0}, {0.5f, 0.5f, 0.5f}, 0, true));
  ids.push_back(AddStaticBox(world, {0, 0, 4.0f}, {1, 1, 1}, 0));  // near face at 3.5
  // The corner nearest the origin is (0.5, 0.5, 0.5), about 0.87 away, so this box lies well
  // within the radius of 3. Being switched off is the one thing that keeps it out of the results.
  ids.push_back(AddStaticBox(world, {1, 1, 1}, {1, 1, 1}, 0));
  world.SetColliderEnabled(ids[6], false);

  // Turns the row's indices into ids and sorts them. The vectors are compared element by element,
  // so the test also requires OverlapSphere to return its ids in ascending order.
  std::vector<ColliderId> expected;
  for (int i : GetParam().expected) expected.push_back(ids[i]);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 3.0f, GetParam().mask, GetParam().triggers), expected);
}

// Indices 5 and 6 appear in no row. In "Default" they share layer 0 with the two colliders found,
// yet one is out of reach and the other is off. The lambda at the end builds each test's suffix
// from the row's name.
INSTANTIATE_TEST_SUITE_P(
    Masks, Overlap,
    ::testing::Values(MaskCase{"All", kAllLayers, true, {0, 1, 2, 3, 4}},
                      MaskCase{"AllButTriggers", kAllLayers, false, {0, 1, 2, 3}},
                      MaskCase{"Default", LayerBit(0), true, {0, 4}},
                      MaskCase{"Officers", LayerBit(12) | LayerBit(13), true, {2, 3}},
                      MaskCase{"StandingOfficers", LayerBit(13), true, {3}},
                      MaskCase{"Nothing", 0, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three colliders share one body, spread along x with gaps between them. Each must be matched by
// its own shape and layer, not by the body as a whole. The sphere is placed through its shape's
// centre and the boxes through `offsetPosition`, so both ways of shifting a collider are covered.
TEST(Queries, MatchEachColliderOfACompoundBodyOnItsOwnLayer) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  BodyId body = world.CreateBody({});
  ColliderDesc sphere;
  sphere.body = body;
  // Spans x = 0.5 to 1.5, in front of the box for a ray coming from -x.
  sphere.shape = ColliderShape::Sphere({1, 0, 0}, 0.5f);
  sphere.layer = 3;
  ColliderId sphereId = world.CreateCollider(sphere);
  ColliderDesc box;
  box.body = body;
  box.shape = ColliderShape::Box({}, {1, 1, 1});
  box.offsetPosition = {2.5f, 0, 0};  // its near face at x = 2
  box.layer = 5;
  ColliderId boxId = world.CreateCollider(box);
  ColliderDesc far;
  far.body = body;
  far.shape = ColliderShape::Box({}, {1, 1, 1});
  // Spans x = 7.5 to 8.5, so a query that tested the bounds of the whole body would wrongly report
  // it near the origin.
  far.offsetPosition = {8, 0, 0};
  far.layer = 5;
  ColliderId farId = world.CreateCollider(far);

  // A radius of 2.2 passes the box's near face at 2 but stops far short of 7.5. Masking by layer 3
  // or 5 then picks out one child of the same body.
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 2.2f), (std::vector<ColliderId>{sphereId, boxId}));
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 2.2f, LayerBit(3)), std::vector<ColliderId>{sphereId});
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 2.2f, LayerBit(5)), std::vector<ColliderId>{boxId});
  // Reaches from x = 6.4 to 7.6: just over the far box's face at 7.5, and clear of the nearer box,
  // which ends at 3.
  EXPECT_EQ(world.OverlapSphere({7, 0, 0}, 0.6f), std::vector<ColliderId>{farId});
  EXPECT_EQ(world.ColliderBody(farId), body);

  // The sphere's surface is at x = 0.5, which is 5.5 from the start. With layer 5 alone the ray
  // passes through the sphere and stops at the box's face at x = 2, 7 units away.
  auto all = world.Raycast({-5, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->collider, sphereId);
  EXPECT_EQ(all->body, body);
  EXPECT_NEAR(all->distance, 5.5f, 1e-3f);
  auto behind = world.Raycast({-5, 0, 0}, {1, 0, 0}, kInfinity, LayerBit(5));
  ASSERT_TRUE(behind.has_value());
  EXPECT_EQ(behind->collider, boxId);
  EXPECT_NEAR(behind->distance, 7.0f, 1e-3f);
}

// A shape and the ray that measures it: `distance` runs from `origin` to the first surface met.
// The directions in the table are unit vectors.
struct ShapeCase {
  const char* name;
  ColliderShape shape;
  Vector3 scale;
  Quaternion rotation;
  Vector3 origin, direction;
  float distance;
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

// Each shape, with its centre, axis, scale and rotation, stands where a ray says it does.
TEST_P(Shapes, AreWhereTheirDimensionsPutThem) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  ColliderDesc desc;
  desc.shape = GetParam().shape;
  desc.scale = GetParam().scale;
  desc.objectRotation = GetParam().rotation;
  world.CreateCollider(desc);
  auto hit = world.Raycast(GetParam().origin, GetParam().direction);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, GetParam().distance, 0.02f);
}

// The eight corners of a unit cube about the origin. Bits 0, 1 and 2 of `i` choose the sign of x,
// y and z, so i = 5 gives (0.5, -0.5, 0.5).
std::vector<Vector3> Cube() {
  std::vector<Vector3> points;
  for (int i = 0; i < 8; ++i) points.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  return points;
}

// Neutral scale and rotation, so a row that departs from one of them tests that effect alone.
const Vector3 kOne = Vector3::One();
const Quaternion kNoTurn = Quaternion::Identity();
// Each distance is 5 minus how far the surface stands out towards the ray's start. A capsule's
// height includes its caps: height 3 ends at 1.5, giving 3.5. A sphere takes the largest scale
// factor: 0.5 * 3 = 1.5 about x = 1 puts the surface at -0.5, giving 4.5, where the x factor alone
// would give 5.5. The turned box brings its length of 3 onto x, giving 3.5.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Shapes,
    ::testing::Values(
        ShapeCase{"BoxX", ColliderShape::Box({}, {1, 2, 3}), kOne, kNoTurn, {-5, 0, 0}, {1, 0, 0}, 4.5f},
        ShapeCase{"BoxY", ColliderShape::Box({}, {1, 2, 3}), kOne, kNoTurn, {0, -5, 0}, {0, 1, 0}, 4.0f},
        ShapeCase{"BoxZ", ColliderShape::Box({}, {1, 2, 3}), kOne, kNoTurn, {0, 0, -5}, {0, 0, 1}, 3.5f},
        ShapeCase{"BoxCentre", ColliderShape::Box({0, 0, 1}, {1, 1, 1}), kOne, kNoTurn, {0, 0, -5}, {0, 0, 1}, 5.5f},
        ShapeCase{"BoxScaled", ColliderShape::Box({}, {1, 1, 1}), {2, 1, 1}, kNoTurn, {-5, 0, 0}, {1, 0, 0}, 4.0f},
        ShapeCase{"BoxTurned", ColliderShape::Box({}, {1, 1, 3}), kOne, Quaternion::Euler(0, 90, 0), {-5, 0, 0},
                  {1, 0, 0}, 3.5f},
        ShapeCase{"Sphere", ColliderShape::Sphere({1, 0, 0}, 0.5f), kOne, kNoTurn, {-5, 0, 0}, {1, 0, 0}, 5.5f},
        ShapeCase{"SphereScaled", ColliderShape::Sphere({1, 0, 0}, 0.5f), {1, 3, 1}, kNoTurn, {-5, 0, 0}, {1, 0, 0},
                  4.5f},
        ShapeCase{"CapsuleXEnd", ColliderShape::Capsule({}, 0.5f, 3, Axis::X), kOne, kNoTurn, {-5, 0, 0},
                  {1, 0, 0}, 3.5f},
        ShapeCase{"CapsuleXSide", ColliderShape::Capsule({}, 0.5f, 3, Axis::X), kOne, kNoTurn, {0, -5, 0},
                  {0, 1, 0}, 4.5f},
        ShapeCase{"CapsuleZEnd", ColliderShape::Capsule({}, 0.5f, 3, Axis::Z), kOne, kNoTurn, {0, 0, -5},
                  {0, 0, 1}, 3.5f},
        ShapeCase{"CapsuleYScaled", ColliderShape::Capsule({}, 0.5f, 2, Axis::Y), {1, 2, 1}, kNoTurn, {0, -5, 0},
                  {0, 1, 0}, 3.0f},
        ShapeCase{"ConvexCube", ColliderShape::ConvexMesh(Cube()), {2, 2, 2}, kNoTurn, {-5, 0, 0}, {1, 0, 0},
                  4.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Colliders, AttachedColliderKeepsItsPlaceThenRidesWithTheBody) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  ColliderId piece = AddStaticBox(world, {2, 3, 0}, {1, 1, 1});
  BodyDesc desc;
  desc.position = {0, 3, 0};
  desc.rotation = Quaternion::Euler(0, 90, 0);
  BodyId body = world.CreateBody(desc);
  // Attaching must keep the piece's place in the world, although the body is turned by 90 degrees
  // and stands elsewhere. The near face stays at x = 1.5, so the ray from x = -5 still measures
  // 6.5.
  world.AttachCollider(piece, body);
  EXPECT_EQ(world.ColliderBody(piece), body);
  auto hit = world.Raycast({-5, 3, 0}, {1, 0, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->body, body);
  EXPECT_NEAR(hit->distance, 6.5f, 1e-3f);
  // The rotation is unchanged, so the piece is carried 4 units along z and nothing else. The same
  // ray at z = 4 must read 6.5 again.
  world.SetPose(body, {0, 3, 4}, desc.rotation);
  hit = world.Raycast({-5, 3, 4}, {1, 0, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 6.5f, 1e-3f);
  // Let go again, it stays static where it is.
  world.AttachCollider(piece, {});
  // The piece was detached first, so destroying its former body must not take it along. It is
  // looked for at z = 4, where the body carried it, not at z = 0, where it was created.
  world.DestroyBody(body);
  EXPECT_NEAR(world.Raycast({-5, 3, 4}, {1, 0, 0})->distance, 6.5f, 1e-3f);
}

TEST(Raycast, FindsTheNearestHitWithPointNormalAndDistance) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  // The row's near faces are at x = 2.5, 5.5 and 8.5, with the thin trigger's at 0.9 in front of
  // them.
  ColliderId first = AddStaticBox(world, {3, 0, 0}, {1, 1, 1}, 0);
  ColliderId second = AddStaticBox(world, {6, 0, 0}, {1, 1, 1}, 5);
  ColliderId third = AddStaticBox(world, {9, 0, 0}, {1, 1, 1}, 0);
  ColliderId gate = AddStaticBox(world, {1, 0, 0}, {0.2f, 2, 2}, 0, true);
  world.SetColliderUserData(first, 42);

  struct Case {
    float maxDistance;
    uint32_t mask;
    bool triggers;
    ColliderId expected;  // none: a miss
    float distance;
  };
  // The limits 2.0 and 2.6 lie on either side of the first face at 2.5. Leaving out layer 0
  // removes the gate and both outer boxes at once, so the middle box answers.
  const Case cases[] = {
      {kInfinity, kAllLayers, false, first, 2.5f},
      {kInfinity, kAllLayers, true, gate, 0.9f},
      {kInfinity, LayerBit(5), true, second, 5.5f},
      {kInfinity, ~LayerBit(0), true, second, 5.5f},
      {2.0f, kAllLayers, false, {}, 0},
      {2.6f, kAllLayers, false, first, 2.5f},
      {kInfinity, LayerBit(7), true, {}, 0},
  };
  for (const Case& c : cases) {
    auto hit = world.Raycast({0, 0, 0}, {1, 0, 0}, c.maxDistance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit.has_value()) << "max " << c.maxDistance;
      continue;
    }
    ASSERT_TRUE(hit.has_value()) << "max " << c.maxDistance << " mask " << c.mask;
    EXPECT_EQ(hit->collider, c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along +x, so the hit's x equals its distance.
    EXPECT_TRUE(Near(hit->point, {c.distance, 0, 0}, 1e-3f));
    EXPECT_TRUE(Near(hit->normal, {-1, 0, 0}, 1e-3f));
  }
  // Triggers are left out here, as otherwise the gate would be the nearest hit and its user data
  // would be read.
  EXPECT_EQ(world.Raycast({0, 0, 0}, {1, 0, 0}, kInfinity, kAllLayers, false)->userData, 42u);
  // From the far side the other end of the row is nearest; the direction need not be unit length.
  auto back = world.Raycast({20, 0, 0}, {-3, 0, 0});
  // The last box ends at x = 9.5, so the distance is 20 - 9.5 = 10.5 in world units. Counted in
  // lengths of the direction vector it would be 3.5.
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->collider, third);
  EXPECT_NEAR(back->distance, 10.5f, 1e-3f);
}

TEST(Raycast, IgnoresTheColliderItStartsInAndNamesTheBodyHit) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  testing::AddGround(world);
  auto prisoner = AddBall(world, {0, 1, 0}, 0.5f, 1.0f, false);
  // The ground probe starts inside the prisoner and goes straight down with no length limit.
  auto down = world.Raycast({0, 1, 0}, {0, -1, 0});
  // The ball around the start is passed over and the ground's top at y = 0 is hit, 1 unit down.
  // The ground is static, so the hit names no body.
  ASSERT_TRUE(down.has_value());
  EXPECT_FALSE(down->body);
  EXPECT_NEAR(down->distance, 1.0f, 1e-3f);
  EXPECT_TRUE(Near(down->normal, {0, 1, 0}, 1e-3f));
  // From outside, the same ball does stop a ray, at 5 - 0.5 = 4.5.
  auto side = world.Raycast({-5, 1, 0}, {1, 0, 0});
  ASSERT_TRUE(side.has_value());
  EXPECT_EQ(side->collider, prisoner.collider);
  EXPECT_EQ(side->body, prisoner.body);
  EXPECT_NEAR(side->distance, 4.5f, 1e-3f);
  // A zero direction gives no line to follow and must count as a miss.
  EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 0}).has_value());
}

// A sphere of radius 0.5 swept along +x from the origin, past a trigger gate, a ball on a body and a
// row of static boxes: the distance is how far its centre travels before it touches.
TEST(SphereCast, StopsAtTheFirstSolidColliderTheSphereTouches) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  world.SetGravity({0, 0, 0});
  AddStaticBox(world, {1.5f, 0, 0}, {0.2f, 2, 2}, 0, true);  // a trigger: never stops a sweep
  // The two radii add up to 1 and the ball is 0.8 off the axis, so they touch when the centres are
  // 0.6 apart along x, after 2.4 units of travel.
  auto ball = AddBall(world, {3, 0.8f, 0}, 0.5f, 1.0f, false);  // off the axis: the sphere's side meets it
  ColliderId wall = AddStaticBox(world, {6, 0, 0}, {1, 4, 4}, 0);
  ColliderId far = AddStaticBox(world, {9, 0, 0}, {1, 4, 4}, 5);
  // The ball's row leaves `expected` empty, just as a miss does, and `hitsBall` tells the two
  // apart.
  struct Case {
    const char* name;
    float maxDistance;
    uint32_t mask;
    bool staticOnly;
    bool hitsBall;
    ColliderId expected;  // none, and not the ball: a miss
    float distance;
  };
  // The wall's face is at 5.5 and the far box's at 8.5. Taking off the sphere's radius of 0.5
  // leaves 5.0 and 8.0 for its centre, and the limits 4.9 and 5.1 fall on either side of the
  // first.
  const Case cases[] = {
      {"the ball on its body first", kInfinity, kAllLayers, false, true, {}, 0},
      {"static only: the wall behind it", kInfinity, kAllLayers, true, false, wall, 5.0f},
      {"masked to the far box's layer", kInfinity, LayerBit(5), true, false, far, 8.0f},
      {"too short to reach the wall", 4.9f, kAllLayers, true, false, {}, 0},
      {"just long enough", 5.1f, kAllLayers, true, false, wall, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The direction has length 2 on purpose of the check: `maxDistance` and the returned distance
    // must still be in world units, so the wall is at 5.0 and not 2.5.
    auto hit = world.SphereCast({0, 0, 0}, 0.5f, {2, 0, 0}, c.maxDistance, c.mask, c.staticOnly);
    // Must come before the test for an empty `expected`, or the ball's row would be taken for a
    // miss.
    if (c.hitsBall) {
      ASSERT_TRUE(hit.has_value());
      EXPECT_EQ(hit->collider, ball.collider);
      EXPECT_EQ(hit->body, ball.body);
      EXPECT_LT(hit->distance, 3.0f);
      continue;
    }
    if (!c.expected) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, c.expected);
    EXPECT_FALSE(hit->body);
    EXPECT_NEAR(hit->distance, c.distance, 0.02f);
    // The contact point lies one radius ahead of the centre: 5.0 + 0.5 = 5.5 for the wall.
    EXPECT_NEAR(hit->point.x, c.distance + 0.5f, 0.02f);
    EXPECT_TRUE(Near(hit->normal, {-1, 0, 0}, 1e-2f));
  }
  // Moving away from the wall it already touches, nothing is in the way.
  EXPECT_FALSE(world.SphereCast({5.0f, 0, 0}, 0.5f, {-1, 0, 0}, 0.5f, kAllLayers, true).has_value());
  // As with a ray, a sweep without a direction finds nothing, whatever its length limit.
  EXPECT_FALSE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 0}, 10.0f).has_value());
}

}  // namespace
}  // namespace shackle
