// The autoplay bot against the diver, the armoured officer and the ghosts, in the bot's small level:
// it opens a prison while one of those officers chases him or hunting ghosts close in, uncaught.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BotFixture.h"
#include "enemies/Ghost.h"

namespace shackle::bottest {
namespace {

class BossBotScene : public BotScene {
 protected:
  // Plays until the prison opens or he is caught; the nearest any `watched` object came to him.
  float OpenPrisonWatching(Prison& prison, const std::vector<const SceneObject*>& watched, double seconds) {
    float nearest = 1e30f;
    RunUntil(seconds, [&] {
      // Untagged once he runs for the car: the watch is over then.
      if (const SceneObject* prisoner = Prisoner()) {
        const Vector3 here = prisoner->Position();
        for (const SceneObject* o : watched)
          nearest = std::min(nearest, Distance(Vector3{o->Position().x, 0, o->Position().z}, Vector3{here.x, 0, here.z}));
      }
      return prison.IsOpen || hub->Lose;
    });
    return nearest;
  }
};

TEST_F(BossBotScene, OpensAPrisonWhileADiverOrAnArmouredOfficerChasesHim) {
  for (const char* kind : {"police/PoliceDiver", "police/PoliceSwat"}) {
    SCOPED_TRACE(kind);
    Build(5);
    Prison& prison = *Make("prison/Prison", {3, 0, 9}).GetComponent<Prison>();
    Police& boss = *Make(kind, {-6, 0, 4}).GetComponent<Police>();
    StartLevel();
    ASSERT_TRUE(RunUntil(2, [&] { return hub->StartGame; }));
    boss.ChaseCharacter();
    const float nearest = OpenPrisonWatching(prison, {&boss.Object()}, 30);
    EXPECT_TRUE(prison.IsOpen) << "30 s and the prison is still closed";
    EXPECT_FALSE(hub->Lose) << "caught at t = " << Now();
    EXPECT_LT(nearest, 6.0f) << "the officer never came near: nothing was dodged";
  }
}

TEST_F(BossBotScene, OpensAPrisonWhileThreeGhostsHuntHim) {
  // The prison far off, the ghosts risen round him and hunting before he takes a step.
  Prison& prison = *Make("prison/Prison", {-4, 0, 16}).GetComponent<Prison>();
  StartLevel();
  ASSERT_TRUE(RunUntil(2, [&] { return hub->StartGame; }));
  bot->SetEnabled(false);
  std::vector<const Ghost*> ghosts;
  const Vector3 here = Prisoner()->Position();
  for (Vector3 off : {Vector3{-4, 0, 3}, Vector3{4, 0, 3}, Vector3{0, 0, -4}}) {
    Ghost& ghost = *Make("police/Ghost", here + off).GetComponent<Ghost>();
    ghost.Character = ObjectRef(Prisoner());
    ghost.FollowCharacter = true;
    ghosts.push_back(&ghost);
  }
  ASSERT_TRUE(RunUntil(2.5, [&] { return ghosts.back()->Chase; }));
  ASSERT_FALSE(hub->Lose);
  bot->SetEnabled(true);
  std::vector<const SceneObject*> watched;
  for (const Ghost* ghost : ghosts) watched.push_back(&ghost->Object());
  const float nearest = OpenPrisonWatching(prison, watched, 40);
  EXPECT_TRUE(prison.IsOpen) << "40 s and the prison is still closed";
  EXPECT_FALSE(hub->Lose) << "caught at t = " << Now();
  EXPECT_LT(nearest, 4.0f) << "the ghosts never came near: nothing was dodged";
}

}  // namespace
}  // namespace shackle::bottest
