// The rope component: a ball on a 3-unit rope behind a prisoner moved at 12 units per second follows
// him within the rope's length and swings round a sharp turn; ends released at the escape, and an end
// whose object gets a body of its own stays with it.
#include <algorithm>

#include "SceneFixture.h"

namespace shackle {
namespace {

using testing::Mover;

constexpr float kRope = 3.0f;
constexpr float kTolerance = 0.05f;

class RopeScene : public testing::SceneTest {
 protected:
  SceneObject* prisoner_ = nullptr;
  SceneObject* shackle_ = nullptr;  // the prisoner's end piece, a child without a body
  SceneObject* ball_ = nullptr;
  PhysicsRope* rope_ = nullptr;

  void SetUp() override {
    Ground();
    prisoner_ = &engine_.CreateObject("Prisoner");
    prisoner_->SetPosition({0, 1, 0});
    auto& capsule = prisoner_->AddComponent<CapsuleCollider>();
    capsule.Radius = 0.3f;
    capsule.Height = 2.0f;
    Body& body = prisoner_->AddComponent<Body>();
    body.Kinematic = true;
    prisoner_->AddComponent<Mover>();
    shackle_ = &engine_.CreateObject("Connect", prisoner_);
    shackle_->SetLocalPosition({0, -0.5f, 0});
    ball_ = &Ball("Ball", {0, 0.5f, -2.0f}, 2.0f);
    BodyOf(*ball_).Constraints = Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ;
    SceneObject& ropeObject = engine_.CreateObject("Rope");
    rope_ = &ropeObject.AddComponent<PhysicsRope>();
    rope_->EndA = shackle_;
    rope_->EndB = ball_;
    rope_->Length = kRope;
  }
  void Steer(Vector3 velocity) { prisoner_->GetComponent<Mover>()->velocity = velocity; }
  float Span() const { return Distance(shackle_->Position(), ball_->Position()); }
};

TEST_F(RopeScene, TheBallFollowsARunningPrisonerWithinTheRopeAndSwingsOnATurn) {
  EXPECT_FALSE(rope_->IsTied());
  Steer({0, 0, 12});
  float longest = 0;
  for (int i = 0; i < 75; ++i) {
    Run(kFixedStep);
    longest = std::max(longest, Span());
  }
  EXPECT_TRUE(rope_->IsTied());
  EXPECT_LE(longest, kRope + kTolerance);
  EXPECT_NEAR(BodyOf(*ball_).Velocity().z, 12.0f, 0.5f);  // dragged along at running speed
  EXPECT_LT(ball_->Position().z, prisoner_->Position().z - 2.5f);
  EXPECT_NEAR(ball_->Position().y, 0.5f, 1e-4f);
  ASSERT_EQ(rope_->Points().size(), 13u);
  EXPECT_LT(Distance(rope_->Points().front(), shackle_->Position()), 0.01f);
  EXPECT_LT(Distance(rope_->Points().back(), ball_->Position()), 0.01f);

  Steer({12, 0, 0});
  bool swinging = false;
  for (int i = 0; i < 40; ++i) {
    Run(kFixedStep);
    Vector3 v = BodyOf(*ball_).Velocity();
    if (v.x > 3.0f && v.z > 3.0f) swinging = true;  // forward and sideways at once: an arc
    longest = std::max(longest, Span());
  }
  EXPECT_TRUE(swinging);
  EXPECT_LE(longest, kRope + kTolerance);
  EXPECT_GT(ball_->Position().x, 3.0f);
}

TEST_F(RopeScene, AtTheEscapeTheEndsLetGo) {
  Steer({0, 0, 12});
  Run(1.0f);
  // The ball's end released and the ball stopped where it is.
  rope_->ReleaseEnd(RopeEnd::B);
  BodyOf(*ball_).Kinematic = true;
  Vector3 ball = ball_->Position();
  Run(1.0f);
  EXPECT_FALSE(rope_->IsEndAttached(RopeEnd::B));
  EXPECT_TRUE(rope_->IsEndAttached(RopeEnd::A));
  EXPECT_LT(Distance(ball_->Position(), ball), 1e-4f);
  EXPECT_GT(Span(), kRope + 5.0f);
}

TEST_F(RopeScene, AnEndWhosePieceGetsItsOwnBodyStaysWithIt) {
  Steer({0, 0, 12});
  Run(0.5f);
  // The prisoner's end piece gets a kinematic body and is left behind as he runs to the car.
  Body& piece = shackle_->AddComponent<Body>();
  piece.Kinematic = true;
  shackle_->SetParent(nullptr);
  Vector3 left = shackle_->Position();
  Steer({12, 0, 0});
  Run(1.0f);
  EXPECT_GT(Distance(prisoner_->Position(), left), 10.0f);
  EXPECT_LT(Distance(rope_->Points().front(), left), 0.01f);
  EXPECT_LE(Span(), kRope + kTolerance);
}

}  // namespace
}  // namespace shackle
