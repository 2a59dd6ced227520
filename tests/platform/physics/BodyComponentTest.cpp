// Bodies on scene objects: falling and settling with the object following, frozen axes under hits,
// explosion forces, kinematic bodies following their objects, compounds, bodies added and removed.
#include <cmath>

#include "SceneFixture.h"

namespace shackle {
namespace {

using testing::EventLog;
using testing::Mover;

class BodyScene : public testing::SceneTest {};

TEST_F(BodyScene, AFallingBallSettlesOnTheGroundAndItsObjectFollows) {
  struct Case {
    const char* name;
    bool parented;  // under a turned, displaced parent: the world pose is what is written
  };
  for (Case c : {Case{"loose", false}, Case{"parented", true}}) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.Service<PhysicsService>();
    SceneObject& ground = engine.CreateObject("Ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().Size = {100, 1, 100};
    SceneObject* parent = nullptr;
    if (c.parented) {
      parent = &engine.CreateObject("Holder");
      parent->SetPosition({10, 2, 0});
      parent->SetEulerAngles({0, 90, 0});
    }
    SceneObject& ball = engine.CreateObject("Ball", parent);
    ball.SetPosition({10, 5, 0});
    ball.AddComponent<SphereCollider>();
    Body& body = ball.AddComponent<Body>();
    for (int i = 0; i < 25; ++i) engine.Frame(kFixedStep);
    // Half a second in, it is falling and the object is where the body is.
    EXPECT_LT(ball.Position().y, 4.0f);
    EXPECT_LT(body.Velocity().y, -3.0f);
    EXPECT_NEAR(Distance(ball.Position(), engine.Service<PhysicsService>().World().Position(body.Handle())), 0, 1e-4f);
    for (int i = 0; i < 150; ++i) engine.Frame(kFixedStep);
    EXPECT_NEAR(ball.Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(ball.Position().x, 10.0f, 0.01f);
    EXPECT_LT(body.Speed(), 0.05f);
    if (parent) {
      EXPECT_EQ(ball.Parent(), parent);
    }
  }
}

TEST_F(BodyScene, FrozenAxesStayFrozenUnderHits) {
  struct Case {
    const char* name;
    Freeze constraints;
    bool heightKept, xzTurnKept, allTurnKept;
  };
  const Case cases[] = {
      {"ball slides at a locked height", Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ, true, true, false},
      {"no rotation at all", Freeze::Rotation, false, true, true},
      {"free (control)", Freeze::None, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.Service<PhysicsService>();
    SceneObject& target = engine.CreateObject("Target");
    target.SetPosition({0, 1, 0});
    target.AddComponent<BoxCollider>();
    Body& body = target.AddComponent<Body>();
    body.UseGravity = false;
    body.Constraints = c.constraints;
    // A heavy ball strikes it high and off-centre, from the side and from above: it must shove and twist.
    SceneObject& striker = engine.CreateObject("Striker");
    striker.SetPosition({-3, 1.6f, 0.3f});
    striker.AddComponent<SphereCollider>().Radius = 0.3f;
    Body& strikerBody = striker.AddComponent<Body>();
    strikerBody.UseGravity = false;
    strikerBody.Mass = 5;
    strikerBody.SetVelocity({15, -4, 0});
    for (int i = 0; i < 50; ++i) engine.Frame(kFixedStep);
    Vector3 position = target.Position();
    Quaternion rotation = target.Rotation();
    EXPECT_GT(position.x, 0.5f);  // it was hit
    Vector3 turnedUp = rotation * Vector3::Up();
    Vector3 turnedForward = rotation * Vector3::Forward();
    if (c.heightKept) {
      EXPECT_NEAR(position.y, 1.0f, 1e-4f);
    } else {
      EXPECT_GT(std::fabs(position.y - 1.0f), 0.01f);
    }
    if (c.xzTurnKept) {
      EXPECT_NEAR(turnedUp.y, 1.0f, 1e-4f);  // still upright: no turn about x or z
    } else {
      EXPECT_LT(turnedUp.y, 0.9999f);
    }
    if (c.allTurnKept) {
      EXPECT_NEAR(turnedForward.z, 1.0f, 1e-4f);
    }
  }
}

TEST_F(BodyScene, AnExplosionOfRadiusZeroPushesFarAndNearAlike) {
  struct Case {
    float radius;
    bool farPushed;
  };
  for (Case c : {Case{0.0f, true}, Case{10.0f, false}}) {
    SCOPED_TRACE(c.radius);
    Engine engine;
    engine.Service<PhysicsService>();
    auto debris = [&](const char* name, Vector3 at) -> Body& {
      SceneObject& o = engine.CreateObject(name);
      o.SetPosition(at);
      o.AddComponent<BoxCollider>().Size = {0.2f, 0.2f, 0.2f};
      Body& b = o.AddComponent<Body>();
      b.Mass = 0.01f;
      b.UseGravity = false;
      return b;
    };
    Body& near = debris("Near", {1.1f, 0, 0});  // its near face 1 unit from the blast
    Body& far = debris("Far", {0, 0, 30.1f});
    near.AddExplosionForce(2.0f, {}, c.radius);
    far.AddExplosionForce(2.0f, {}, c.radius);
    engine.Frame(kFixedStep);
    EXPECT_GT(near.Velocity().x, 1.0f);
    if (c.farPushed) {
      EXPECT_NEAR(far.Speed(), near.Speed(), near.Speed() * 1e-3f);
      EXPECT_GT(far.Velocity().z, 1.0f);  // away from the centre
    } else {
      EXPECT_EQ(far.Speed(), 0.0f);
    }
  }
}

TEST_F(BodyScene, AForceLastsOneStepAndAnImpulseActsAtOnce) {
  SceneObject& o = Ball("Barrel", {0, 5, 0}, 2.0f, false);
  Body& body = BodyOf(o);
  body.AddForce({10, 0, 0});  // 5 units/s^2 for one 0.02 s step
  Run(0.2f);
  EXPECT_NEAR(body.Velocity().x, 0.1f, 1e-4f);
  body.AddForce({0, 0, 4}, ForceMode::Impulse);
  EXPECT_NEAR(body.Velocity().z, 2.0f, 1e-4f);
}

TEST_F(BodyScene, AKinematicBodyFollowsItsObjectAndPushes) {
  Ground();
  SceneObject& pusher = StaticBox("Pusher", {0, 0.5f, 0}, {1, 1, 1});
  Body& kinematic = pusher.AddComponent<Body>();
  kinematic.Kinematic = true;
  pusher.AddComponent<Mover>().velocity = {0, 0, 5};
  SceneObject& ball = Ball("Ball", {0, 0.5f, 3});
  Run(1.0f);
  Vector3 world = physics_.World().Position(kinematic.Handle());
  EXPECT_NEAR(pusher.Position().z, 5.0f, 1e-3f);
  EXPECT_NEAR(Distance(world, pusher.Position()), 0.0f, 1e-4f);
  EXPECT_GT(ball.Position().z, 5.5f);  // shoved along ahead of it
  // MovePosition: the body travels there in the next step and the object is placed there after it.
  pusher.GetComponent<Mover>()->SetEnabled(false);
  kinematic.MovePosition({4, 0.5f, 5});
  EXPECT_NEAR(pusher.Position().x, 0.0f, 1e-5f);
  Run(kFixedStep);
  EXPECT_NEAR(pusher.Position().x, 4.0f, 1e-5f);
  EXPECT_NEAR(physics_.World().Position(kinematic.Handle()).x, 4.0f, 1e-5f);
}

TEST_F(BodyScene, ChildCollidersMakeACompoundBodyAndStayStaticWhenItGoes) {
  Ground();
  SceneObject& cart = engine_.CreateObject("Cart");
  cart.SetPosition({0, 3, 0});
  Body& body = cart.AddComponent<Body>();
  SceneObject& wheel = engine_.CreateObject("Wheel", &cart);
  wheel.SetLocalPosition({0, -1, 0});
  wheel.AddComponent<BoxCollider>();
  Run(2.0f);
  // The child's box rests on the ground; the body's object is a unit above it.
  EXPECT_NEAR(wheel.Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(cart.Position().y, 1.5f, 0.03f);
  EXPECT_EQ(wheel.GetComponent<BoxCollider>()->AttachedBody(), &body);
  // The body removed at run time (the prisoner's at the escape): its colliders stay where they were.
  engine_.Destroy(&body);
  Run(0.2f);
  Physics::RayHit hit;
  ASSERT_TRUE(Physics::Raycast(engine_, {0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.object, &wheel);
  EXPECT_EQ(hit.body, nullptr);
  EXPECT_NEAR(hit.point.y, 1.0f, 0.03f);
  // A body added at run time takes them back (a brick of a burst wall).
  Body& again = wheel.AddComponent<Body>();
  EXPECT_EQ(wheel.GetComponent<BoxCollider>()->AttachedBody(), &again);
  wheel.SetParent(nullptr);
  wheel.SetPosition({0, 4, 0});
  Run(1.5f);
  EXPECT_NEAR(wheel.Position().y, 0.5f, 0.03f);
}

}  // namespace
}  // namespace shackle
