// The bot against the net shooter: how it reads an aiming shooter and a net in flight (standing or
// running along the line is dangerous, crossing it is not), and the bot in a small level keeping out
// of the nets of a shooter that chases it.
#include <gtest/gtest.h>

#include "BotFixture.h"
#include "app/AutoplayNets.h"
#include "enemies/Trawl.h"

namespace shackle::bottest {
namespace {

class NetsView : public BotScene {
 protected:
  // A net shooter standing at `at`, aiming (as it does for the second before a shot).
  Police& AimingShooter(Vector3 at) {
    Police& shooter = *Make("police/PoliceTrawl", at).GetComponent<Police>();
    shooter.TrackRPG = true;
    return shooter;
  }
  float DangerOf(Vector3 here, Vector3 way, float speed = 10.0f) const {
    return NetDanger(SceneView(*engine), here, way, speed, 0.6);
  }
};

TEST_F(NetsView, AnAimingShooterIsEscapedOnlyByCrossingItsLine) {
  const Vector3 here{0, 0, 0};
  EXPECT_EQ(DangerOf(here, {}, 0.0f), 0.0f) << "nobody aims yet";
  Police& shooter = AimingShooter({0, 0, 5});
  EXPECT_GT(DangerOf(here, {}, 0.0f), 0.0f) << "standing still";
  EXPECT_GT(DangerOf(here, {0, 0, -1}), 0.0f) << "running straight away: the net still reaches him";
  EXPECT_GT(DangerOf(here, {0, 0, 1}), 0.0f) << "running at the shooter";
  EXPECT_EQ(DangerOf(here, {1, 0, 0}), 0.0f) << "crossing the line at full speed";
  EXPECT_GT(DangerOf(here, {1, 0, 0}, 2.0f), 0.0f) << "crossing it too slowly";
  // Once the shot has left the shooter stops aiming; knocked out it aims at nothing.
  shooter.TrackRPG = false;
  EXPECT_EQ(DangerOf(here, {}, 0.0f), 0.0f);
  shooter.TrackRPG = true;
  shooter.DeathPolice = true;
  EXPECT_EQ(DangerOf(here, {}, 0.0f), 0.0f);
}

TEST_F(NetsView, ANetInFlightIsDangerousOnlyOnItsPath) {
  const Vector3 here{0, 0, 0};
  Trawl& net = *Make("police/Trawl", {0, 1.5f, 6}, 180.0f).GetComponent<Trawl>();
  EXPECT_EQ(DangerOf(here, {}, 0.0f), 0.0f) << "a net not yet fired";
  net.Shot = true;
  EXPECT_GT(DangerOf(here, {}, 0.0f), 0.0f) << "it flies at him";
  EXPECT_EQ(DangerOf(here, {1, 0, 0}), 0.0f) << "a sidestep at full speed clears it";
  EXPECT_EQ(DangerOf({5, 0, 0}, {}, 0.0f), 0.0f) << "well off its path";
  net.TrawlType = Trawl::Type::Open;
  EXPECT_EQ(DangerOf(here, {}, 0.0f), 0.0f) << "an open net catches no one";
}

// A shooter running after him that no hit knocks down: it fires at him again and again, and every net
// misses the bot, which never stops moving across the shooter's line (its circling alone mostly does
// that; the reading above makes it a rule).
TEST_F(BotScene, SidestepsTheNetsOfAShooterChasingHim) {
  Police& shooter = *Make("police/PoliceTrawl", {0, 0, 10}).GetComponent<Police>();
  shooter.Health = 1000;
  StartLevel();
  ASSERT_TRUE(RunUntil(2, [&] { return hub->StartGame; }));
  shooter.ChaseCharacter();
  int shots = 0;
  bool aiming = false;
  RunUntil(30, [&] {
    if (aiming && !shooter.TrackRPG) ++shots;  // an aim ends in a shot
    aiming = shooter.TrackRPG;
    return hub->Lose || shots >= 4;
  });
  RunUntil(1.0, [] { return false; });  // the last net's flight
  EXPECT_FALSE(hub->Lose) << "caught at t = " << Now() << " after " << shots << " shots";
  EXPECT_GE(shots, 3) << "the shooter hardly fired";
}

}  // namespace
}  // namespace shackle::bottest
