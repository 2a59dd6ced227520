// The net shooter as shipped (police/PoliceTrawl with its launcher, police/Trawl, police/TrawlOpen): the
// launcher's hand positions, the stop at 5 units, the aim and the shot, the reload and the ordinary
// catch meanwhile; the net's flight, growth and what it passes through or stops on; the open net round
// a caught prisoner and its end at the revive.
#include <gtest/gtest.h>

#include <ostream>

#include "BossNetsFixture.h"
#include "CaseNames.h"
#include "enemies/RPG.h"
#include "enemies/Trawl.h"

namespace shackle::bosstest {
namespace {

// Follows the net shooter from patrol to catch: alarmed, he runs in, stops to aim, fires a net and
// reloads, and a net that reaches a free, visible prisoner is replaced by an open one wrapped
// round him. Tests of the officer start him alarmed and wait on his flags, while tests of the
// flight launch a net by hand so that his timing plays no part. Flying and open nets share one
// component and are told apart by its type. Nets that may vanish are tracked by object id, since a
// reference would not outlive them.
class NetShooter : public BossYard {
 protected:
  // The launcher is an object of its own that the officer refers to; its component is fetched from
  // there.
  RPG& Launcher(Police& officer) {
    EXPECT_TRUE(officer.RPG);
    return *officer.RPG->GetComponent<RPG>();
  }
  // The one flying net, or null.
  Trawl* FlyingNet() const {
    // Skips nets already marked for destruction, so a net that has just been spent does not count
    // as flying.
    for (Trawl* net : engine->FindComponents<Trawl>())
      if (!net->Object().IsDestroying() && net->TrawlType == Trawl::Type::Close) return net;
    return nullptr;
  }
  Trawl* OpenNet() const {
    for (Trawl* net : engine->FindComponents<Trawl>())
      if (!net->Object().IsDestroying() && net->TrawlType == Trawl::Type::Open) return net;
    return nullptr;
  }
  // A net fired by hand from `from` towards `goal`, for the flight cases.
  Trawl& Fire(Vector3 from, SceneObject* goal, SceneObject* shooter = nullptr) {
    // The goal is handed over before the net's first frame. With a null goal it flies the way it
    // is facing; the shooter matters to the test where he cheers.
    Trawl& net = *Spawn("police/Trawl", from).GetComponent<Trawl>();
    net.Go(goal, shooter);
    return net;
  }
};

TEST_F(NetShooter, CarriesItsLauncherAtTheHandOfEachPose) {
  Prisoner({0, 0, 30});
  Police& officer = *Spawn("police/PoliceTrawl", {0, 0, 0}).GetComponent<Police>();
  // One frame lets the start-up code run before the launcher's references are read.
  Run(kFrame);
  RPG& launcher = Launcher(officer);
  // The checks below follow these references, so a missing one must end the test here.
  ASSERT_TRUE(launcher.Point_RPG_Walking && launcher.Point_RPG_Running && launcher.Point_RPG_Shot);
  ASSERT_TRUE(launcher.Point_Shot && launcher.Trawl);
  EXPECT_EQ(officer.Types, Police::Type::Boss_Trawl);
  EXPECT_TRUE(officer.Trawl_Reloaded) << "a net is loaded at start";

  // A pointer to the attaching method and a reference to the hand it should choose, so one loop
  // body can check all three poses.
  struct Hand {
    void (RPG::*attach)();
    const ObjectRef& point;
  };
  for (const Hand& hand : {Hand{&RPG::RPG_Running, launcher.Point_RPG_Running},
                           Hand{&RPG::RPG_Shot, launcher.Point_RPG_Shot},
                           Hand{&RPG::RPG_Walking, launcher.Point_RPG_Walking}}) {
    (launcher.*hand.attach)();
    EXPECT_EQ(launcher.Object().Parent(), hand.point.Get()) << hand.point->Name();
    // A zero local position puts the launcher exactly on the hand point, so it moves with the
    // pose's hand.
    EXPECT_EQ(launcher.Object().LocalPosition(), Vector3::Zero());
    EXPECT_TRUE(Near(launcher.Object().Position(), hand.point->Position()));
  }

  // Patrolling he walks with it; alarmed he runs with it on the shoulder.
  OfficerDuty& duty = officer;
  duty.BeginPatrol(ObjectRef(&prisoner->Object()));
  EXPECT_TRUE(officer.AM->GetBool("Walking With RPG"));
  EXPECT_FALSE(officer.AM->GetBool("Walking")) << "the net shooter uses the launcher's pose pair";
  EXPECT_EQ(launcher.Object().Parent(), launcher.Point_RPG_Walking.Get());
  officer.ChaseCharacter();
  EXPECT_TRUE(officer.AM->GetBool("Running With RPG"));
  EXPECT_EQ(launcher.Object().Parent(), launcher.Point_RPG_Running.Get());
  EXPECT_TRUE(Shown(officer.RPG));
}

// He has 4 units to run before the flat distance falls from 9 to 5. The aim is timed from the stop
// and the reload from the shot, so the two spans are measured separately.
TEST_F(NetShooter, StopsAtFiveUnitsAimsForASecondFiresAndReloadsInFive) {
  Character& him = Prisoner({0, 0, 9});
  Police& officer = Alarmed("police/PoliceTrawl", {0, 0, 0});
  RPG& launcher = Launcher(officer);
  // He runs in until the flat distance is 5.
  ASSERT_TRUE(Until(5.0, [&] { return officer.TrackRPG; }));
  const double aimed = engine->Time().time;
  EXPECT_LE(Flat(officer.Object().Position(), him.Object().Position()), Police::kNetShotDistance + 1e-3f);
  // He stops on the first frame inside the limit, so he can be nearer by no more than a frame's
  // step; 0.3 leaves room for it.
  EXPECT_GT(Flat(officer.Object().Position(), him.Object().Position()), Police::kNetShotDistance - 0.3f);
  EXPECT_TRUE(officer.StopSearch);
  // The net counts as used from the moment he starts to aim, not from the shot.
  EXPECT_FALSE(officer.Trawl_Reloaded);
  EXPECT_FALSE(officer.AM->GetBool("Running With RPG"));
  EXPECT_EQ(launcher.Object().Parent(), launcher.Point_RPG_Shot.Get());
  for (const auto& c : officer.VerticalCapsule) EXPECT_FALSE(c->Enabled()) << "aiming, his standing colliders are off";
  EXPECT_EQ(FlyingNet(), nullptr);

  // He steps aside while the shooter aims: the shooter turns after him.
  him.Object().SetPosition({3, 0, 9});
  Run(0.5);
  const Vector3 facing = officer.Object().Forward();
  Vector3 toHim = him.Object().Position() - officer.Object().Position();
  // Levels the direction, so a height difference cannot spoil the comparison with his facing. A
  // dot product above 0.99 means he is within about 8 degrees of the prisoner.
  toHim.y = 0.0f;
  EXPECT_GT(Dot(facing, toHim.Normalized()), 0.99f) << "still facing where he stood it would read 0.83";
  EXPECT_EQ(FlyingNet(), nullptr) << "no net before the second is up";

  // Half a second of aiming has passed, so this wait can end no later than 1.1 seconds after the
  // stop.
  ASSERT_TRUE(Until(0.6, [&] { return FlyingNet() != nullptr; }));
  EXPECT_NEAR(engine->Time().time - aimed, Police::kAimSeconds, 2 * kFrame);
  EXPECT_TRUE(officer.AS->IsPlaying()) << "the shot sounds";
  EXPECT_FALSE(officer.TrackRPG);
  EXPECT_FALSE(officer.StopSearch);
  EXPECT_TRUE(officer.AM->GetBool("Running With RPG"));
  EXPECT_EQ(launcher.Object().Parent(), launcher.Point_RPG_Running.Get());
  // The shot undoes the aim: the standing colliders come back on and the launcher returns to the
  // running hand.
  EXPECT_TRUE(CollidersOn(officer.VerticalCapsule));
  const double shot = engine->Time().time;
  ASSERT_TRUE(Until(6.0, [&] { return officer.Trawl_Reloaded; }));
  EXPECT_NEAR(engine->Time().time - shot, Police::kReloadSeconds, 2 * kFrame);
}

TEST_F(NetShooter, ReloadingHeRunsInAndCatchesLikeAnOrdinaryOfficer) {
  Prisoner({0, 0, 4});
  Police& officer = Alarmed("police/PoliceTrawl", {0, 0, 0});
  // The prisoner is 4 units away, inside the shooting distance, so with a net loaded he would stop
  // to aim at once. Clearing the flag is what sends him on to an ordinary catch.
  officer.Trawl_Reloaded = false;  // just fired
  EXPECT_TRUE(CatchesAtArmsLength(officer, 3.0));
  EXPECT_FALSE(officer.TrackRPG) << "he never stopped to aim";
  EXPECT_EQ(FlyingNet(), nullptr);
  EXPECT_TRUE(Shown(officer.Matraque_Electrique)) << "the ordinary catch, with the baton";
}

TEST_F(NetShooter, NoNetLeavesWhenThePrisonerIsHiddenOrCaughtAtTheShot) {
  for (int hiddenNotCaught : {1, 0}) {
    SCOPED_TRACE(hiddenNotCaught ? "hidden" : "caught");
    // gtest has already called SetUp once; calling it again gives each pass a fresh scene, with
    // nothing left of the first officer or prisoner.
    SetUp();
    Character& him = Prisoner({0, 0, 4.5f});
    Police& officer = Alarmed("police/PoliceTrawl", {0, 0, 0});
    ASSERT_TRUE(Until(1.0, [&] { return officer.TrackRPG; }));
    // Changed while the aim is running, so it is the state at the shot that counts, not the one
    // when he stopped.
    if (hiddenNotCaught) him.InvisibleFromPolice = true;
    else him.IsWasted = true;
    Run(1.1);
    EXPECT_EQ(FlyingNet(), nullptr);
    EXPECT_FALSE(officer.TrackRPG) << "the aim ends as a shot would";
    EXPECT_TRUE(officer.AS->IsPlaying()) << "the launcher still goes off";
    // 6.1 seconds after the stop, just past one of aiming and five of reloading: a shot without a
    // net still starts the reload.
    Run(5.0);
    EXPECT_TRUE(officer.Trawl_Reloaded);
  }
}

TEST_F(NetShooter, KnockedOutWhileAimingHeFiresNothingAndStaysDown) {
  Prisoner({0, 0, 4.5f});
  Police& officer = Alarmed("police/PoliceTrawl", {0, 0, 0});
  ASSERT_TRUE(Until(1.0, [&] { return officer.TrackRPG; }));
  officer.Death(nullptr);  // a blast reaches him
  ASSERT_TRUE(officer.DeathPolice);
  // Runs past the end of the one-second aim, where a shot would otherwise leave and he would start
  // running again.
  Run(1.2);
  EXPECT_EQ(FlyingNet(), nullptr);
  EXPECT_TRUE(officer.DeathPolice);
  EXPECT_TRUE(officer.StopSearch) << "still lying: the end of the aim does not stand him up";
  EXPECT_FALSE(officer.TrackRPG);
  EXPECT_TRUE(CollidersOn(officer.HorizontalCapsule));
  // A finished aim switches the standing colliders back on; for an officer lying down they must
  // stay off.
  for (const auto& c : officer.VerticalCapsule) EXPECT_FALSE(c->Enabled());
}

// The prisoner's origin is at height 0 and the net leaves at 1.5, so a net aimed straight at him
// would sink; holding 1.5 shows that the flight is level.
TEST_F(NetShooter, TheNetFliesAtTwentyToWhereHeStoodAndOpensToFullSize) {
  Character& him = Prisoner({0, 0, 30});
  Trawl& net = Fire({0, 1.5f, 0}, &him.Object());
  const Vector3 start = net.Object().Position();
  EXPECT_TRUE(net.Shot && net.Scaling);
  // Read before any frame has run, so this is the size the net is launched at.
  EXPECT_LT(net.Object().LocalScale().x, 0.5f) << "it leaves the muzzle small";
  // He runs sideways once it has left: it keeps to where he was.
  him.Object().SetPosition({6, 0, 30});
  Run(0.5);
  const Vector3 at = net.Object().Position();
  EXPECT_NEAR(at.x, 0.0f, 0.05f);
  EXPECT_NEAR(at.y, 1.5f, 0.05f) << "flat, at its own height";
  // Half a second at 20 units a second is 10 units; the margin allows for about a frame or two of
  // travel.
  EXPECT_NEAR(at.z - start.z, 10.0f, 0.6f) << "20 units a second";
  EXPECT_EQ(net.Object().LocalScale(), Vector3::One()) << "fully open after a fifth of a second";
  EXPECT_FALSE(him.IsWasted);
}

// What the flying net meets on its way: officers and balls are passed through, anything else ends it.
struct MeetCase {
  const char* name;
  const char* tag;
  bool passes;
};
// gtest finds this by argument-dependent lookup and prints the row's name instead of its bytes.
void PrintTo(const MeetCase& c, std::ostream* os) { *os << c.name; }
class NetMeetsTable : public NetShooter, public ::testing::WithParamInterface<MeetCase> {};

// The prisoner waits at 12 and the net covers 8 units, so it cannot reach him and whatever ends it
// is the thing in the way.
TEST_P(NetMeetsTable, PassesOfficersAndBallsStopsOnTheRest) {
  const MeetCase& c = GetParam();
  Character& him = Prisoner({0, 0, 12});
  SceneObject& thing = engine->CreateObject("In the way");
  thing.SetTag(c.tag);
  thing.SetPosition({0, 0, 5});
  thing.AddComponent<BoxCollider>().Size = {2, 3, 0.5f};
  // A kinematic body is not pushed by the net, so the thing stays at 5.
  thing.AddComponent<Body>().Kinematic = true;
  Trawl& net = Fire({0, 1.5f, 0}, &him.Object());
  // The id stays usable after the net is gone, when resolving it gives null.
  const ObjectId id = net.Object().Id();
  Run(0.4);  // 8 units: past the thing at 5
  EXPECT_EQ(engine->Resolve(id) != nullptr, c.passes);
  // The net may be read just in the rows where it survives. The thing's far face is at 5.25, so
  // beyond 6 it is clearly through.
  if (c.passes) EXPECT_GT(net.Object().Position().z, 6.0f);
  EXPECT_FALSE(him.IsWasted);
  EXPECT_EQ(OpenNet(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, NetMeetsTable,
                         ::testing::Values(MeetCase{"an officer", "Police", true}, MeetCase{"a ball", "Bomb", true},
                                           MeetCase{"a wall", "Bricks", false},
                                           MeetCase{"a prop", "Prison_Accessories", false},
                                           MeetCase{"an untagged thing", "Untagged", false}),
                         ::shackle::testing::PrintedName{});

// Unlike the things in the table, this wall has no Body, so it covers colliders that do not move.
// Its near face at 4.8 is reached in about 0.24 seconds.
TEST_F(NetShooter, AStaticWallEndsTheNetAndNothingEndsItAfterTenSeconds) {
  Character& him = Prisoner({0, 0, 60});
  SceneObject& wall = engine->CreateObject("Wall");
  wall.SetPosition({0, 1, 5});
  wall.AddComponent<BoxCollider>().Size = {4, 2, 0.4f};
  const ObjectId stopped = Fire({0, 1.5f, 0}, &him.Object()).Object().Id();
  // The other flies off the other way, into nothing.
  const ObjectId lost = Fire({0, 1.5f, -1}, nullptr).Object().Id();
  // Turned after Go, so with no goal to steer by it flies off along -z, away from the wall.
  engine->Resolve(lost)->SetEulerAngles({0, 180, 0});
  Run(0.5);
  EXPECT_EQ(engine->Resolve(stopped), nullptr) << "removed on the wall";
  ASSERT_NE(engine->Resolve(lost), nullptr);
  // 9.9 seconds after firing the net must still be there; the next 0.2 takes it to 10.1, past its
  // lifetime.
  Run(9.4);
  EXPECT_NE(engine->Resolve(lost), nullptr);
  Run(0.2);
  EXPECT_EQ(engine->Resolve(lost), nullptr) << "removed 10 s after it was fired";
}

TEST_F(NetShooter, ANetOnAStandingPrisonerWrapsHimAndTheShooterCheers) {
  Character& him = Prisoner({0, 0, 6});
  // He is 46 units from the prisoner, and is passed to the net just so that it knows whose catch
  // it was.
  Police& shooter = Alarmed("police/PoliceTrawl", {0, 0, -40});  // far off: no aim of its own
  Trawl& net = Fire({0, 1.5f, 0}, &him.Object(), &shooter.Object());
  const ObjectId flying = net.Object().Id();
  ASSERT_TRUE(Until(1.0, [&] { return him.IsWasted; }));
  // One more frame lets the spent net be removed and the open one be found in its place.
  Run(kFrame);
  EXPECT_EQ(engine->Resolve(flying), nullptr) << "the flying net is gone";
  Trawl* open = OpenNet();
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(Near(open->Object().Position(), him.Object().Position() - Vector3{0, 0, Trawl::kWrapBehind}));
  EXPECT_TRUE(Near(open->Object().Rotation(), Quaternion::Euler({-90, 0, 0}), 0.1f)) << "turned -90 degrees about x";
  EXPECT_EQ(open->Character.Get(), &him.Object());
  EXPECT_TRUE(him.AM->GetBool("Wasted")) << "caught without baton or cage";
  EXPECT_FALSE(him.AM->GetBool("Wasted With Trawl"));
  EXPECT_FALSE(Shown(him.CageCharacter));
  EXPECT_FALSE(shooter.Chase) << "the shooter cheers";
  EXPECT_TRUE(shooter.StopSearch);

  // The revive: he turns invisible and the wrapping falls away at once.
  const ObjectId wrap = open->Object().Id();
  Run(1.0);
  ASSERT_NE(engine->Resolve(wrap), nullptr) << "it lasts while he lies caught";
  him.Revived();
  // Nothing removes the wrapping by hand: it watches the prisoner and goes within two frames of
  // his revive.
  Run(2 * kFrame);
  EXPECT_EQ(engine->Resolve(wrap), nullptr);
}

TEST_F(NetShooter, ANetReachingAHiddenOrCaughtPrisonerLeavesHimAlone) {
  for (int hidden : {1, 0}) {
    SCOPED_TRACE(hidden ? "hidden" : "caught");
    // Rebuilds the scene for each pass, so the first pass's prisoner and net cannot touch the
    // second.
    SetUp();
    Character& him = Prisoner({0, 0, 5});
    if (hidden) him.InvisibleFromPolice = true;
    else him.IsWasted = true;
    const ObjectId id = Fire({0, 1.5f, 0}, &him.Object()).Object().Id();
    // The net needs about 0.25 seconds for the 5 units, so it has met him by now.
    Run(0.5);
    EXPECT_EQ(engine->Resolve(id), nullptr) << "the net is spent on him all the same";
    EXPECT_EQ(OpenNet(), nullptr);
    // Hidden, he must still be free; caught, he keeps the flag the test gave him.
    EXPECT_EQ(him.IsWasted, !hidden);
    // The caught pass set the flag directly, without the animation, so a net that caught him again
    // would show up here.
    EXPECT_FALSE(him.AM->GetBool("Wasted"));
  }
}

}  // namespace
}  // namespace shackle::bosstest
