// Contact begin and trigger enter as components get them: once per touching pair, on both objects,
// with points, normal and a relative velocity that tells a gentle touch from a hard hit; an object
// destroyed by an earlier handler gets no later event of the same step.
#include "SceneFixture.h"

namespace shackle {
namespace {

using testing::EventLog;

class EventScene : public testing::SceneTest {};

TEST_F(EventScene, ContactBeginFiresOncePerPairOnBothObjects) {
  struct Case {
    float fallSpeed;
    bool hard;  // a relative speed of 5 or more, as a cage's ring needs
  };
  for (Case c : {Case{1.0f, false}, Case{12.0f, true}}) {
    SCOPED_TRACE(c.fallSpeed);
    Engine engine;
    engine.Service<PhysicsService>();
    SceneObject& ground = engine.CreateObject("Ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().Size = {100, 1, 100};
    auto& groundLog = ground.AddComponent<EventLog>();
    SceneObject& ball = engine.CreateObject("Ball");
    ball.SetPosition({0, 0.7f, 0});
    ball.AddComponent<SphereCollider>();
    Body& body = ball.AddComponent<Body>();
    body.SetVelocity({0, -c.fallSpeed, 0});
    auto& ballLog = ball.AddComponent<EventLog>();
    for (int i = 0; i < 100; ++i) engine.Frame(kFixedStep);  // it lands and rests: still one contact

    ASSERT_EQ(ballLog.contacts.size(), 1u);
    ASSERT_EQ(groundLog.contacts.size(), 1u);
    const ContactEvent& mine = ballLog.contacts[0];
    const ContactEvent& theirs = groundLog.contacts[0];
    EXPECT_EQ(mine.other.Get(), &ground);
    EXPECT_EQ(theirs.other.Get(), &ball);
    EXPECT_EQ(mine.ownCollider, ball.GetComponent<SphereCollider>());
    EXPECT_EQ(mine.otherCollider, ground.GetComponent<BoxCollider>());
    EXPECT_EQ(theirs.ownCollider, ground.GetComponent<BoxCollider>());
    ASSERT_GE(mine.pointCount, 1);
    EXPECT_NEAR(mine.points[0].y, 0.0f, 0.05f);
    EXPECT_GT(mine.normal.y, 0.99f);  // from the ground towards the ball
    EXPECT_LT(theirs.normal.y, -0.99f);
    float speed = mine.relativeVelocity.Length();
    if (c.hard) {
      EXPECT_GE(speed, 5.0f);
    } else {
      EXPECT_LT(speed, 5.0f);
    }
    EXPECT_LT(mine.relativeVelocity.y, 0.0f);  // the ball's velocity minus the ground's
    EXPECT_NEAR(theirs.relativeVelocity.y, -mine.relativeVelocity.y, 1e-5f);
  }
}

TEST_F(EventScene, TriggerEnterReachesTheTriggerAndWhatEnteredIt) {
  SceneObject& zone = StaticBox("Zone", {5, 0, 0}, {1, 3, 3});
  zone.GetComponent<BoxCollider>()->IsTrigger = true;
  auto& zoneLog = zone.AddComponent<EventLog>();
  SceneObject& ball = Ball("Ball", {0, 0, 0}, 1.0f, false);
  auto& ballLog = ball.AddComponent<EventLog>();
  BodyOf(ball).SetVelocity({10, 0, 0});
  Run(1.0f);
  EXPECT_GT(ball.Position().x, 8.0f);  // straight through
  ASSERT_EQ(zoneLog.triggers.size(), 1u);
  ASSERT_EQ(ballLog.triggers.size(), 1u);
  EXPECT_EQ(zoneLog.triggers[0].other.Get(), &ball);
  EXPECT_EQ(zoneLog.triggers[0].ownCollider, zone.GetComponent<BoxCollider>());
  EXPECT_EQ(ballLog.triggers[0].other.Get(), &zone);
  EXPECT_EQ(ballLog.triggers[0].otherCollider, zone.GetComponent<BoxCollider>());
  EXPECT_TRUE(zoneLog.contacts.empty());
  EXPECT_TRUE(ballLog.contacts.empty());
}

TEST_F(EventScene, AHandlerThatDestroysTheOtherObjectStopsItsLaterEvents) {
  // A ball wedged between two posts touches both in the first step: two events in one step.
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    Engine engine;
    engine.Service<PhysicsService>();
    auto post = [&](const char* name, float x) -> EventLog& {
      SceneObject& o = engine.CreateObject(name);
      o.SetPosition({x, 0, 0});
      o.AddComponent<BoxCollider>();
      auto& log = o.AddComponent<EventLog>();
      if (destroy) log.onContact = [&engine](EventLog&, const ContactEvent& c) { engine.Destroy(c.other.Get()); };
      return log;
    };
    EventLog& left = post("Left", -0.95f);
    EventLog& right = post("Right", 0.95f);
    SceneObject& ball = engine.CreateObject("Ball");
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Body>().UseGravity = false;
    EventLog& ballLog = ball.AddComponent<EventLog>();
    // Counted outside the ball: once destroyed, its log is gone with it.
    int ballHeard = 0;
    ballLog.onContact = [&ballHeard](EventLog&, const ContactEvent&) { ++ballHeard; };
    engine.Frame(kFixedStep);
    if (!destroy) {
      EXPECT_EQ(left.contacts.size(), 1u);
      EXPECT_EQ(right.contacts.size(), 1u);
      EXPECT_EQ(ballLog.contacts.size(), 2u);
    } else {
      // Whichever post went first destroyed the ball: neither the ball nor the other post hears more.
      EXPECT_EQ(left.contacts.size() + right.contacts.size(), 1u);
      EXPECT_EQ(ballHeard, 0);
    }
  }
}

}  // namespace
}  // namespace shackle
