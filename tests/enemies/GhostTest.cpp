// The ghost in the police fixture scene, made from its shipped template: the rise, the straight drift
// between patrol points, the hunt and the catch with the baton, the catch of a patrolling ghost only
// within reach, the disguise fooling it every 4.5 s, and patrol again after a revive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PoliceFixture.h"
#include "enemies/Ghost.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"
#include "player/Character.h"

namespace shackle {
namespace {

using testing::kFrame;

class GhostScene : public testing::PoliceScene {
 protected:
  // A ghost as its caller releases it: the prisoner given, hunting or not, before its first frame.
  Ghost& MakeGhost(Vector3 at, bool hunts) {
    std::string error;
    SceneObject* tpl = engine_->FindTemplate("police/Ghost", error);
    EXPECT_NE(tpl, nullptr) << error;
    Ghost& ghost = *engine_->Instantiate(*tpl, at, Quaternion()).GetComponent<Ghost>();
    ghost.Character = ObjectRef(&prisoner_->Object());
    ghost.FollowCharacter = hunts;
    return ghost;
  }
};

TEST_F(GhostScene, ItRisesForTwoSecondsThenDriftsStraightBetweenPatrolPoints) {
  PatrolPoints({{8, 0, 0}, {-8, 0, 0}, {0, 0, 8}});
  Prisoner({0, 0, -28});
  Ghost& ghost = MakeGhost({0, 0, 0}, false);
  EXPECT_EQ(ghost.Object().GetComponent<Body>() != nullptr, true);
  engine_->Frame(kFrame);
  engine_->Frame(kFrame);
  EXPECT_TRUE(ghost.AM->IsInState("Ghost Rise"));
  Run(1.8);
  EXPECT_FALSE(ghost.StartWalking);
  EXPECT_LT(Distance(ghost.Object().Position(), Vector3{}), 1e-4f);
  ASSERT_TRUE(RunUntil(0.3, [&] { return ghost.StartWalking; }));
  EXPECT_FALSE(ghost.Chase);
  EXPECT_TRUE(ghost.AM->GetBool("Ghost Walking"));
  for (const auto& radar : ghost.RadarCollider) EXPECT_FALSE(radar->Enabled());  // only a hunt looks out

  // Each second it drifts its speed along the straight line to its point, at its own height, and
  // takes a new point only once within a quarter unit of the last.
  int changes = 0;
  Vector3 point = ghost.CurrentPoint, last = ghost.Object().Position();
  for (int frame = 0; frame < 12 * 60; ++frame) {
    engine_->Frame(kFrame);
    const Vector3 now = ghost.Object().Position();
    EXPECT_NEAR(now.y, 0.0f, 1e-4f);
    if (!Near(ghost.CurrentPoint, point)) {
      EXPECT_LE(Flat(last, point), Ghost::kPointReached + ghost.WalkingSpeed * kFrame + 1e-3f);
      point = ghost.CurrentPoint;
      ++changes;
    } else {
      EXPECT_LE(Distance(now, last), ghost.WalkingSpeed * kFrame + 1e-4f);
      // Nearer its point each frame, by the whole step unless it arrived.
      EXPECT_LE(Flat(now, point), Flat(last, point) + 1e-4f);
    }
    last = now;
  }
  EXPECT_GE(changes, 2);
  EXPECT_EQ(losses_->losses, 0);
}

TEST_F(GhostScene, AHuntingGhostDriftsAtThePrisonerAndCatchesHimWithTheBaton) {
  PatrolPoints({{20, 0, 20}});
  Character& prisoner = Prisoner({0, 0, 6});
  Ghost& ghost = MakeGhost({0, 0, 0}, true);
  ASSERT_TRUE(RunUntil(2.2, [&] { return ghost.Chase; }));
  EXPECT_TRUE(ghost.StartWalking);
  for (const auto& radar : ghost.RadarCollider) EXPECT_TRUE(radar->Enabled());
  // 4.5 units to cover at its speed before it is within reach.
  const double due = (6.0 - Ghost::kCatchDistance) / ghost.WalkingSpeed;
  Run(due - 0.1);
  EXPECT_FALSE(prisoner.IsWasted);
  EXPECT_NEAR(ghost.Object().Position().x, 0.0f, 1e-3f);  // straight at him
  ASSERT_TRUE(RunUntil(0.2, [&] { return prisoner.IsWasted; }));
  EXPECT_EQ(losses_->losses, 1);
  EXPECT_TRUE(ghost.StopSearch);
  EXPECT_TRUE(prisoner.IsInvoking("ShowAnimationWasted"));  // the baton's flash
  EXPECT_TRUE(Active(ghost.Matraque_Electrique));
  // The zap 0.3 s later, on the ghost's own source (the figure's baton has none).
  auto* source = ghost.Object().GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->IsPlaying());
  Run(Ghost::kBatonSoundDelay + 0.05);
  EXPECT_TRUE(source->IsPlaying());
  const Vector3 caughtAt = ghost.Object().Position();
  Run(1.0);
  EXPECT_LT(Distance(ghost.Object().Position(), caughtAt), 1e-4f);  // it waits over him
  EXPECT_EQ(losses_->losses, 1);

  // Revived: the ghost lets him be and patrols again, away towards its point.
  prisoner.Revived();
  engine_->Frame(kFrame);
  EXPECT_FALSE(ghost.StopSearch);
  EXPECT_FALSE(ghost.Chase);
  EXPECT_FALSE(Active(ghost.Matraque_Electrique));
  Run(1.0);
  EXPECT_GT(Flat(ghost.Object().Position(), caughtAt), 0.9f * ghost.WalkingSpeed);
  EXPECT_LT(Flat(ghost.Object().Position(), {20, 0, 20}), Flat(caughtAt, {20, 0, 20}));
}

TEST_F(GhostScene, APatrollingGhostCatchesOnlyAVisiblePrisonerWithinReach) {
  struct Case {
    float offset;  // from the ghost's straight way to its point
    bool hidden;
    bool caught;
  };
  const Case cases[] = {{1.2f, false, true}, {1.2f, true, false}, {2.0f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + (c.hidden ? " hidden" : ""));
    Reset();
    PatrolPoints({{0, 0, 20}});
    Character& prisoner = Prisoner({c.offset, 0, 8});
    prisoner.InvisibleFromPolice = c.hidden;
    Ghost& ghost = MakeGhost({0, 0, 0}, false);
    Run(2.0 + 12.0 / ghost.WalkingSpeed);  // past him
    EXPECT_FALSE(ghost.Chase);  // a touch does not make a patrolling ghost hunt
    EXPECT_EQ(prisoner.IsWasted, c.caught);
    EXPECT_EQ(losses_->losses, c.caught ? 1 : 0);
  }
}

TEST_F(GhostScene, TheDisguiseStopsAHuntingGhostEveryFourAndAHalfSeconds) {
  PatrolPoints({{20, 0, 20}});
  Character& prisoner = Prisoner({0, 0, 12});
  Ghost& ghost = MakeGhost({0, 0, 0}, true);
  ASSERT_TRUE(RunUntil(2.2, [&] { return ghost.Chase; }));
  Run(0.5);
  prisoner.ModePolice = true;
  prisoner.InvisibleFromPolice = true;
  const Vector3 fooledAt = ghost.Object().Position();
  // The mark comes up at once, and again each time the 4.5 s run out while he stays disguised.
  std::vector<double> marks;
  bool shown = false;
  for (int frame = 0; frame < 11 * 60; ++frame) {
    engine_->Frame(kFrame);
    const bool now = Active(ghost.ExclamationMark);
    if (now && !shown) marks.push_back((frame + 1) * double(kFrame));
    shown = now;
    EXPECT_TRUE(ghost.Chase);
  }
  ASSERT_EQ(marks.size(), 3u);
  for (size_t i = 0; i < marks.size(); ++i) EXPECT_NEAR(marks[i], kFrame + i * Ghost::kConfusedSeconds, 0.05) << i;
  EXPECT_LT(Distance(ghost.Object().Position(), fooledAt), 1e-4f);  // fooled, it held still

  // The disguise off: the hunt goes on.
  prisoner.ModePolice = false;
  prisoner.InvisibleFromPolice = false;
  Run(0.5);
  EXPECT_LT(Flat(ghost.Object().Position(), prisoner.Object().Position()),
            Flat(fooledAt, prisoner.Object().Position()) - 0.4f * ghost.WalkingSpeed);
}

TEST_F(GhostScene, HiddenWithoutTheDisguiseHeIsLostUntilTheGhostSeesHimAgain) {
  PatrolPoints({{25, 0, 0}});
  Character& prisoner = Prisoner({0, 0, 10});
  Ghost& ghost = MakeGhost({0, 0, 0}, true);
  ASSERT_TRUE(RunUntil(2.2, [&] { return ghost.Chase; }));
  prisoner.InvisibleFromPolice = true;
  engine_->Frame(kFrame);
  EXPECT_FALSE(ghost.Chase);
  EXPECT_FALSE(ghost.Confused);
  Run(1.0);  // drifting off towards its point, along +x
  prisoner.InvisibleFromPolice = false;
  // Visible again behind it, out of reach: still lost.
  Vector3 at = ghost.Object().Position();
  prisoner.Object().SetPosition({at.x - 3.0f, 0, at.z});
  Run(0.2);
  EXPECT_FALSE(ghost.Chase);
  // Ahead of it, in the sight box its hunt switched on: hunted again.
  at = ghost.Object().Position();
  prisoner.Object().SetPosition({at.x + 3.0f, 0, at.z});
  ASSERT_TRUE(RunUntil(0.2, [&] { return ghost.Chase; }));
  EXPECT_FALSE(prisoner.IsWasted);
}

}  // namespace
}  // namespace shackle
