// Queries on the scene (overlap sphere with layer masks, ray casts) and colliders that stop blocking
// when switched off, hidden or destroyed mid-level, or that move to another layer.
#include <algorithm>
#include <functional>
#include <set>

#include "SceneFixture.h"

namespace shackle {
namespace {

class QueryScene : public testing::SceneTest {
 protected:
  std::set<std::string> Around(Vector3 center, float radius, uint32_t mask) {
    std::set<std::string> names;
    for (Collider* c : Physics::OverlapSphere(engine_, center, radius, mask)) names.insert(c->Object().Name());
    return names;
  }
};

constexpr int kDown = 12, kStanding = 13;

TEST_F(QueryScene, OverlapSphereHonoursMasksAndFollowsLayerChanges) {
  StaticBox("Wall", {1, 0, 0}, {1, 1, 1});
  SceneObject& officer = StaticBox("Officer", {0, 0, 1}, {1, 1, 1}, kStanding);
  StaticBox("Officer2", {-1, 0, 0}, {1, 1, 1}, kStanding);
  StaticBox("Lying", {0, 0, -1}, {1, 1, 1}, kDown);
  StaticBox("FarOfficer", {20, 0, 0}, {1, 1, 1}, kStanding);
  struct Case {
    uint32_t mask;
    std::set<std::string> found;
  };
  const Case cases[] = {
      {Physics::Layers({kStanding}), {"Officer", "Officer2"}},
      {Physics::Layers({kStanding, kDown}), {"Officer", "Officer2", "Lying"}},
      {Physics::AllLayersBut({kStanding, kDown}), {"Wall"}},
      {kAllLayers, {"Wall", "Officer", "Officer2", "Lying"}},
      {0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Around({}, 1.2f, c.mask), c.found) << c.mask;

  officer.SetLayer(kDown);  // knocked out
  EXPECT_EQ(Around({}, 1.2f, Physics::Layers({kStanding})), (std::set<std::string>{"Officer2"}));
  EXPECT_EQ(Around({}, 1.2f, Physics::Layers({kDown})), (std::set<std::string>{"Officer", "Lying"}));
  auto objects = Physics::OverlapSphereObjects(engine_, {}, 1.2f, Physics::Layers({kDown}));
  EXPECT_EQ(objects.size(), 2u);
  EXPECT_NE(std::find(objects.begin(), objects.end(), &officer), objects.end());
}

TEST_F(QueryScene, ARayFindsTheNearestHit) {
  StaticBox("Near", {0, 0, 5}, {1, 1, 1}, 3);
  SceneObject& middle = StaticBox("Middle", {0, 0, 10}, {1, 1, 1});
  middle.AddComponent<Body>().Kinematic = true;
  StaticBox("Far", {0, 0, 15}, {1, 1, 1});
  struct Case {
    float maxDistance;
    uint32_t mask;
    const char* hit;  // null: nothing
    float distance;
  };
  const Case cases[] = {
      {kInfinity, kAllLayers, "Near", 4.5f},
      {kInfinity, Physics::AllLayersBut({3}), "Middle", 9.5f},
      {4.0f, kAllLayers, nullptr, 0},
      {12.0f, Physics::AllLayersBut({0}), "Near", 4.5f},
  };
  for (const Case& c : cases) {
    Physics::RayHit hit;
    bool found = Physics::Raycast(engine_, {0, 0, 0}, {0, 0, 1}, c.maxDistance, c.mask, hit);
    ASSERT_EQ(found, c.hit != nullptr) << c.maxDistance;
    if (!found) continue;
    EXPECT_EQ(hit.object->Name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.collider, hit.object->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.body, hit.object->GetComponent<Body>());  // null for the static one
  }
}

TEST_F(QueryScene, AColliderSwitchedOffHiddenOrDestroyedNoLongerBlocks) {
  enum class How { Kept, Disabled, Hidden, Destroyed };
  for (How how : {How::Kept, How::Disabled, How::Hidden, How::Destroyed}) {
    SCOPED_TRACE(int(how));
    Engine engine;
    engine.Service<PhysicsService>();
    SceneObject& wall = engine.CreateObject("Wall");
    wall.SetPosition({5, 0, 0});
    auto& box = wall.AddComponent<BoxCollider>();
    box.Size = {1, 3, 3};
    SceneObject& ball = engine.CreateObject("Ball");
    ball.AddComponent<SphereCollider>();
    Body& body = ball.AddComponent<Body>();
    body.UseGravity = false;
    body.SetVelocity({8, 0, 0});
    for (int i = 0; i < 10; ++i) engine.Frame(kFixedStep);
    // Mid-level, between two steps (a burst wall loses its box at once).
    if (how == How::Disabled) box.SetEnabled(false);
    if (how == How::Hidden) wall.SetActive(false);
    if (how == How::Destroyed) engine.Destroy(&box);
    Physics::RayHit hit;
    EXPECT_EQ(Physics::Raycast(engine, {0, 1.2f, 0}, {1, 0, 0}, hit), how == How::Kept);  // over the ball
    for (int i = 0; i < 90; ++i) engine.Frame(kFixedStep);
    if (how == How::Kept) {
      EXPECT_LT(ball.Position().x, 4.6f);
    } else {
      EXPECT_GT(ball.Position().x, 10.0f);
    }
  }
}

TEST_F(QueryScene, AStaticColliderFollowsItsObjectWhenMoved) {
  SceneObject& door = StaticBox("Door", {0, 0, 5}, {2, 2, 0.2f});
  door.SetPosition({0, 0, 8});
  Physics::RayHit hit;
  ASSERT_TRUE(Physics::Raycast(engine_, {0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.9f, 1e-3f);
  door.SetLocalScale({1, 1, 10});  // two units thick now
  ASSERT_TRUE(Physics::Raycast(engine_, {0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
}

// Queries between two steps see every kind of change to the scene, the second query as well as the
// first: an object moved, its parent moved, turned or scaled, a body's child moved, a kinematic or a
// dynamic body moved by hand, a box resized, a collider made a trigger. Each case is set up, queried
// once where it stands (which brings the world up to date), changed, and queried again.
TEST_F(QueryScene, EachQuerySeesTheSceneAsItStandsNow) {
  struct Case {
    const char* what;
    Vector3 before, after;  // where the box's middle is found before and after the change
    std::function<void(SceneObject& box, SceneObject& holder)> change;
    bool onBody = false;       // the box sits on a child of a kinematic body
    bool kinematic = false;    // the box's own object carries a kinematic body
    bool dynamic = false;      // the box's own object carries a dynamic body without gravity
    bool underParent = false;  // the box's object is a child of "holder"
  };
  const Case cases[] = {
      {"moved", {0, 0, 5}, {0, 0, 9}, [](SceneObject& b, SceneObject&) { b.SetPosition({0, 0, 9}); }},
      {"its parent moved", {0, 0, 5}, {3, 0, 5}, [](SceneObject&, SceneObject& h) { h.SetPosition({3, 0, 0}); },
       false, false, false, true},
      {"its parent turned", {0, 0, 5}, {5, 0, 0},
       [](SceneObject&, SceneObject& h) { h.SetRotation(Quaternion::Euler(0, 90, 0)); }, false, false, false, true},
      {"its parent scaled", {0, 0, 5}, {0, 0, 10}, [](SceneObject&, SceneObject& h) { h.SetLocalScale({2, 2, 2}); },
       false, false, false, true},
      {"a body's child moved", {0, 0, 5}, {0, 0, 7}, [](SceneObject& b, SceneObject&) { b.SetLocalPosition({0, 0, 7}); },
       true, false, false, true},
      {"the body under it moved", {0, 0, 5}, {-4, 0, 5},
       [](SceneObject&, SceneObject& h) { h.SetPosition({-4, 0, 0}); }, true, false, false, true},
      {"a kinematic body moved", {0, 0, 5}, {2, 0, 5}, [](SceneObject& b, SceneObject&) { b.SetPosition({2, 0, 5}); },
       false, true},
      {"a dynamic body moved", {0, 0, 5}, {0, 0, -6}, [](SceneObject& b, SceneObject&) { b.SetPosition({0, 0, -6}); },
       false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    engine.Service<PhysicsService>();
    SceneObject& holder = engine.CreateObject("Holder");
    if (c.onBody) holder.AddComponent<Body>().Kinematic = true;
    SceneObject& box = engine.CreateObject("Box", c.underParent ? &holder : nullptr);
    box.SetLocalPosition({0, 0, 5});
    box.AddComponent<BoxCollider>().Size = {0.5f, 0.5f, 0.5f};
    if (c.kinematic) box.AddComponent<Body>().Kinematic = true;
    if (c.dynamic) box.AddComponent<Body>().UseGravity = false;
    auto found = [&](Vector3 at) { return Physics::CheckSphere(engine, at, 0.1f); };
    ASSERT_TRUE(found(c.before));
    c.change(box, holder);
    EXPECT_TRUE(found(c.after));
    EXPECT_FALSE(found(c.before));
    EXPECT_EQ(Physics::OverlapSphereObjects(engine, c.after, 0.1f).size(), 1u);
    engine.Frame(kFixedStep);
    EXPECT_TRUE(found(c.after)) << "after a step";
  }
}

// Changes to a collider's own fields reach the next query too.
TEST_F(QueryScene, AResizedBoxOrANewTriggerIsSeenByTheNextQuery) {
  SceneObject& box = StaticBox("Box", {0, 0, 5}, {0.5f, 0.5f, 0.5f});
  auto& collider = *box.GetComponent<BoxCollider>();
  ASSERT_FALSE(Physics::CheckSphere(engine_, {0, 0, 6}, 0.1f));
  collider.Size = {3, 3, 3};
  EXPECT_TRUE(Physics::CheckSphere(engine_, {0, 0, 6}, 0.1f));
  collider.IsTrigger = true;
  EXPECT_FALSE(Physics::CheckSphere(engine_, {0, 0, 6}, 0.1f, kAllLayers, /*includeTriggers=*/false));
  EXPECT_TRUE(Physics::CheckSphere(engine_, {0, 0, 6}, 0.1f, kAllLayers, /*includeTriggers=*/true));
}

// The forms that fill the caller's list answer what the forms that return one do, and clear the list.
TEST_F(QueryScene, TheListFillingFormsAnswerAsTheReturningOnes) {
  SceneObject& compound = engine_.CreateObject("Compound");
  compound.AddComponent<Body>().Kinematic = true;
  for (float x : {-0.5f, 0.5f}) {
    SceneObject& part = engine_.CreateObject("Part", &compound);
    part.SetLocalPosition({x, 0, 0});
    part.AddComponent<BoxCollider>().Size = {0.4f, 0.4f, 0.4f};
  }
  StaticBox("Wall", {0, 0, 1}, {1, 1, 1}, 3);
  std::vector<Collider*> colliders{nullptr, nullptr, nullptr, nullptr, nullptr};
  std::vector<SceneObject*> objects{nullptr};
  for (uint32_t mask : {kAllLayers, Physics::Layers({3}), Physics::Layers({5})}) {
    Physics::OverlapSphere(engine_, {}, 1.5f, mask, true, colliders);
    EXPECT_EQ(colliders, Physics::OverlapSphere(engine_, {}, 1.5f, mask)) << mask;
    Physics::OverlapSphereObjects(engine_, {}, 1.5f, mask, true, objects);
    EXPECT_EQ(objects, Physics::OverlapSphereObjects(engine_, {}, 1.5f, mask)) << mask;
    EXPECT_EQ(Physics::CheckSphere(engine_, {}, 1.5f, mask), !colliders.empty()) << mask;
  }
  Physics::OverlapSphere(engine_, {}, 1.5f, kAllLayers, true, colliders);
  EXPECT_EQ(colliders.size(), 3u) << "both parts and the wall";
}

}  // namespace
}  // namespace shackle
