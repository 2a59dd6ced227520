// The two-ball rig in a small fixture scene with the shipped prisoner and the shipped rig: spinning up
// only in play, swinging the balls out and in, knocking officers out only while pressed, breaking walls
// with one sound and haptic per half second, and resuming from where the spin-down left it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PowersFixture.h"
#include "player/ModeRotationBall.h"

namespace shackle::balltest {
namespace {

class RigScene : public PowerScene {
 protected:
  // The shipped prisoner at the origin with the shipped rig on him, as the loadout places it.
  ModeRotationBall& Rig(bool started) {
    ShippedPrisoner();
    hub->StartGame = started;
    SceneObject& rig = Make("level/BallsRotation", {});
    return *rig.GetComponent<ModeRotationBall>();
  }

  // A narrow wall the balls sweep through.
  SceneObject& Post(Vector3 at) { return Wall(at, {0.6f, 2, 0.6f}); }

  // How far ball i stands out from the rig's middle.
  static float Reach(const ModeRotationBall& rig, size_t i) { return std::fabs(rig.AllBall[i]->LocalPosition().z); }
};

TEST_F(RigScene, APressSpinsTheRigUpAndSwingsTheBallsOutOnlyInPlay) {
  for (bool started : {false, true}) {
    SCOPED_TRACE(started);
    ModeRotationBall& rig = Rig(started);
    ASSERT_EQ(rig.SC.size(), 2u);
    ASSERT_EQ(rig.AllBall.size(), 2u);
    Frames(kFrame);
    const float closed = Reach(rig, 0);
    Press(true);
    Frames(0.2);
    EXPECT_TRUE(rig.Drag);
    if (!started) {
      EXPECT_EQ(rig.OffSetSpeed, 0.0f);
      EXPECT_EQ(Reach(rig, 0), closed);
      EXPECT_NEAR(rig.RB->AngularVelocity().y, 0.0f, 1e-4f);
    } else {
      // 1250 a second toward Speed x 5; the balls swing out at 2 units a second.
      EXPECT_NEAR(rig.OffSetSpeed, 1250.0f * 0.2f, 25.0f);
      EXPECT_NEAR(Reach(rig, 0), closed + 0.4f, 0.05f);
      EXPECT_NEAR(Reach(rig, 1), closed + 0.4f, 0.05f);
      Frames(1.0);
      EXPECT_EQ(rig.OffSetSpeed, rig.Speed * 5.0f);
      EXPECT_NEAR(rig.RB->AngularVelocity().y, rig.Speed * 5.0f * 0.02f, 1e-3f);
      EXPECT_NEAR(Reach(rig, 0), std::fabs(rig.PointOpen[0]->LocalPosition().z), 1e-3f);
      // Released, it winds down twice as fast and the balls come back in; pressed again mid-way, it
      // spins up from where it had got to.
      Press(false);
      Frames(0.1);
      const float midway = rig.OffSetSpeed;
      EXPECT_NEAR(midway, rig.Speed * 5.0f - 250.0f, 25.0f);
      Press(true);
      Frames(kFrame);
      EXPECT_GT(rig.OffSetSpeed, midway);
      Press(false);
      Frames(1.0);
      EXPECT_EQ(rig.OffSetSpeed, 0.0f);
      // The balls pull in only while the spin winds down, which is over first.
      const float open = std::fabs(rig.PointOpen[0]->LocalPosition().z);
      EXPECT_LT(Reach(rig, 0), open - 0.5f);
      EXPECT_GE(Reach(rig, 0), closed);
      EXPECT_NEAR(rig.RB->AngularVelocity().y, 0.0f, 1e-4f);
    }
    Reset();
  }
}

// Officers all round him, reached only by the swung-out balls: spinning knocks them out; the spin-down
// after the press ends still sweeps (a wall among them bursts) but knocks no one out.
TEST_F(RigScene, OnlyARigBeingSpunKnocksOfficersOut) {
  for (bool pressed : {true, false}) {
    SCOPED_TRACE(pressed);
    ModeRotationBall& rig = Rig(true);
    Press(true);
    Frames(0.6);  // full spin, balls out
    if (!pressed) {
      Press(false);
      Frames(kFrame);
    }
    std::vector<Police*> officers;
    for (float a : {0.0f, 1.57f, 3.14f, 4.71f})
      officers.push_back(&Officer({2.2f * std::cos(a), 0, 2.2f * std::sin(a)}, false, /*carried=*/true));
    SceneObject& wall = Post({1.6f, 0, 1.6f});
    Frames(pressed ? 1.0 : 0.4);
    int down = 0;
    for (Police* officer : officers) down += officer->DeathPolice ? 1 : 0;
    EXPECT_EQ(down, pressed ? 4 : 0);
    EXPECT_EQ(wall.ChildCount(), 0) << "the wall bursts either way";
    EXPECT_EQ(rig.Drag, pressed);
    Reset();
  }
}

TEST_F(RigScene, WallsBrokenWithinHalfASecondGiveOneSoundAndOneHaptic) {
  ModeRotationBall& rig = Rig(true);
  Press(true);
  Frames(0.6);
  SceneObject& first = Post({1.6f, 0, 1.6f});
  SceneObject& second = Post({-1.6f, 0, -1.6f});
  Frames(0.3);
  EXPECT_EQ(first.ChildCount(), 0);
  EXPECT_EQ(second.ChildCount(), 0);
  EXPECT_EQ(haptics.Count("Medium"), 1);
  EXPECT_TRUE(rig.AS->IsPlaying());
  // Later walls are heard again.
  Frames(0.5);
  SceneObject& third = Post({-1.6f, 0, 1.6f});
  Frames(0.4);
  EXPECT_EQ(third.ChildCount(), 0);
  EXPECT_EQ(haptics.Count("Medium"), 2);
}

}  // namespace
}  // namespace shackle::balltest
