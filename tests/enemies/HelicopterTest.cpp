// The helicopter boss as shipped (police/Helicopter, police/Rocket, police/SignRocket): its wander and
// circling beam, what the beam finds, the chase from above, the lock-on's timing, the three-rocket
// attack and its break, the rocket's flight and blast, and the warning sign.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <type_traits>

#include "CaseNames.h"
#include "PropsFixture.h"
#include "enemies/BreakSteps.h"
#include "enemies/Helicopter.h"
#include "enemies/Police.h"
#include "enemies/Rocket.h"
#include "enemies/SignRocket.h"
#include "enemies/TNT.h"
#include "player/Character.h"

namespace shackle::propstest {
namespace {

// Runs the helicopter, its rocket and the warning sign frame by frame and checks positions, timers
// and flags after a set span of game time. A test lays the patrol points, then the prisoner, then
// the helicopter, and Play sets the hub flag that lets them act. The helicopter takes its chase
// from the beam, a blast or a direct call; a lock-on puts a sign under the prisoner, and the shot
// that follows sends a rocket to a fixed spot. RocketScene adds a way to launch a rocket with no
// helicopter, so flight and blast are measured alone. The tables change one condition per row and
// share one body.
class HelicopterScene : public PropsScene {
 protected:
  void SetUp() override {
    PropsScene::SetUp();
    // An ASSERT returns from SetUp alone, but gtest then skips the test body, so no test runs with
    // the hub still null.
    ASSERT_TRUE(UseShippedAssets());
    hub = &MakeHub(3);
  }

  // The patrol points the helicopter wanders between.
  void PatrolPoints(std::initializer_list<Vector3> points) {
    SceneObject& parent = engine.CreateObject("All Point Patrol");
    for (Vector3 p : points) engine.CreateObject("Point", &parent).SetPosition(p);
  }

  // The hub's prisoner: the shipped figure (tagged "Character") on the prisoner's layer, standing in
  // a capsule half a unit round.
  shackle::Character& Prisoner(Vector3 at) {
    // The layer, the collider and the hub's reference are in place before the Character component
    // goes on, so the caller gets a figure that is already complete. A second call would point the
    // hub at the newer figure.
    SceneObject& figure = FromTemplate("characters/prisoner", at);
    figure.SetLayer(8);
    figure.AddComponent<CapsuleCollider>().Center = {0, 1, 0};
    hub->Character = figure;
    return figure.AddComponent<shackle::Character>();
  }

  // Finds the template by name and places a copy at the given position. The lookup's error text is
  // printed with the failure, so a wrong or missing template names its own cause.
  SceneObject& FromTemplate(const std::string& name, Vector3 at) {
    std::string error;
    SceneObject* root = engine.FindTemplate(name, error);
    EXPECT_NE(root, nullptr) << error;
    return *engine.Instantiate(TemplateRef{ObjectRef(*root), name}, at, Quaternion());
  }

  Helicopter& MakeHelicopter(Vector3 at) { return *FromTemplate("police/Helicopter", at).GetComponent<Helicopter>(); }

  void Play() { hub->StartGame = true; }

  // Runs frames until `done` holds (true) or `seconds` pass (false).
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    // The limit counts game time, not wall-clock time. The condition is tested after each frame,
    // so one that already holds still costs a frame before it is noticed.
    const double end = engine.Time().time + seconds;
    while (engine.Time().time < end) {
      engine.Frame(kFrame);
      if (done()) return true;
    }
    return false;
  }

  template <class T>
  int Live() const {
    // Objects marked for destruction can still be found for a while, so they are left out of the
    // count. A spent rocket therefore stops counting as soon as it is marked.
    int n = 0;
    for (T* component : engine.FindComponents<T>())
      if (!component->Object().IsDestroying()) ++n;
    return n;
  }

  // Drops the height, because the helicopter's lock-on is measured on the ground plane.
  static float FlatDistance(Vector3 a, Vector3 b) { return Distance(Vector3{a.x, 0, a.z}, Vector3{b.x, 0, b.z}); }

  MainGame* hub = nullptr;
};

// A table of cases run on a fixture: each case names itself.
template <class Fixture, class Case>
class CaseTable : public Fixture, public ::testing::WithParamInterface<Case> {};
// Makes gtest print a row by its name instead of its raw bytes. The constraint limits this to
// types whose `name` is a const char*, so the template does not compete for other streamed types.
template <class Case>
  requires std::is_same_v<decltype(Case::name), const char*>
std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.name;
}

TEST_F(HelicopterScene, WaitsForPlayThenWandersWithItsBeamCircling) {
  PatrolPoints({{20, 0, 0}});
  // 40 units off, he is far outside the beam's 5-unit circle, so the wander is not cut short by a
  // chase.
  Prisoner({0, 0, -40});
  Helicopter& helicopter = MakeHelicopter({0, 8, 0});
  RunFor(0.5);
  EXPECT_EQ(helicopter.Object().Position(), (Vector3{0, 8, 0})) << "nothing moves before play";
  ASSERT_TRUE(helicopter.AS);
  EXPECT_FALSE(helicopter.AS->IsPlaying());

  Play();
  // Taken before the first frame of play and relative to the helicopter, so that its own travel
  // drops out of the angle measured below.
  const Vector3 beamBefore = helicopter.BeamSpot() - helicopter.Object().Position();
  RunFor(1.0);
  const Vector3 at = helicopter.Object().Position();
  EXPECT_NEAR(at.x, 2.0f, 0.05f) << "2 units a second towards the patrol point";
  // The patrol point lies at height 0, so an unchanged 8 shows that the wander ignores the point's
  // height.
  EXPECT_FLOAT_EQ(at.y, 8.0f) << "at its own height";
  EXPECT_TRUE(helicopter.AS->IsPlaying()) << "the rotor sounds once play starts";
  EXPECT_TRUE(helicopter.AS->Clip == helicopter.ClipHelicopter);
  // The beam's end swings round the helicopter at 80 degrees a second, 5 units out.
  const Vector3 beamAfter = helicopter.BeamSpot() - at;
  EXPECT_NEAR(beamAfter.Length(), 5.0f, 1e-3f);
  // Both arms are 5 long, so their dot product over 25 is the cosine of the angle between them.
  // The clamp stops rounding such as 1.0000001 from turning acos into NaN, and 57.29578 converts
  // radians to degrees. The result has no sign, so this checks how far the beam turned, not which
  // way.
  const float turned = std::acos(Clamp(Dot(beamBefore, beamAfter) / 25.0f, -1.0f, 1.0f)) * 57.29578f;
  EXPECT_NEAR(turned, 80.0f, 2.0f);
  EXPECT_FALSE(helicopter.Chase);
}

// The first fields set the scene: hidden and caught go to the prisoner, and rocketsFired goes into
// the helicopter's rocket count. The last is the expected result.
struct BeamCase {
  const char* name;
  bool hidden, caught;
  int rocketsFired;
  bool chases;
};
using BeamFinds = CaseTable<HelicopterScene, BeamCase>;

TEST_P(BeamFinds, OnlyAFreeVisiblePrisoner) {
  const BeamCase& c = GetParam();
  PatrolPoints({{0, 0, 0}});
  // He stands where the beam starts, 5 units ahead of the helicopter.
  shackle::Character& prisoner = Prisoner({0, 0, 5});
  // The prisoner's state and the rocket count are set before Play, so the first frame that
  // searches already sees them.
  prisoner.InvisibleFromPolice = c.hidden;
  prisoner.IsWasted = c.caught;
  Helicopter& helicopter = MakeHelicopter({0, 8, 0});
  helicopter.LengthOfRocket = c.rocketsFired;
  Play();
  // Two frames let the beam act while it has barely turned from its starting place, where he
  // stands.
  RunFor(2 * kFrame);
  EXPECT_EQ(helicopter.Chase, c.chases);
}

// Each refusing row differs from the first in a single field, so a failure points at the condition
// that was ignored.
INSTANTIATE_TEST_SUITE_P(Table, BeamFinds,
                         ::testing::Values(BeamCase{"in the beam", false, false, 0, true},
                                           BeamCase{"hidden by a power", true, false, 0, false},
                                           BeamCase{"already caught", false, true, 0, false},
                                           BeamCase{"the attack's third rocket fired", false, false, 3, false}),
                         ::shackle::testing::PrintedName{});

// Starts the chase by a direct call, so the beam's search plays no part. From 20 units out, one
// second at 8 units a second leaves 12, still too far for a lock-on. The remaining 8 units to the
// lock-on distance take about another second, inside the 2-second limit.
TEST_F(HelicopterScene, ChasesFromAboveAndLocksOnAtAFlatFourUnits) {
  PatrolPoints({{0, 0, 0}});
  Prisoner({0, 0, 0});
  Helicopter& helicopter = MakeHelicopter({0, 8, -20});
  Play();
  helicopter.ChaseCharacter();
  RunFor(1.0);
  const Vector3 at = helicopter.Object().Position();
  EXPECT_NEAR(at.z, -12.0f, 0.2f) << "8 units a second towards him";
  EXPECT_FLOAT_EQ(at.y, 8.0f) << "from above, at its own height";
  ASSERT_TRUE(helicopter.SpotLight);
  // The beam starts 5 units out, so at 10 units a second it is home after half a second, well
  // before this check.
  EXPECT_EQ(helicopter.SpotLight->LocalPosition(), Vector3()) << "the beam gathers under it at 10 units a second";
  EXPECT_FALSE(helicopter.Object_Sign);

  // The height does not count: it locks on when the flat distance is 4, 9 units away in space.
  ASSERT_TRUE(RunUntil([&] { return bool(helicopter.Object_Sign); }, 2.0));
  const Vector3 locked = helicopter.Object().Position();
  EXPECT_LE(FlatDistance(locked, {0, 0, 0}), Helicopter::kLockOnDistance);
  // The wait ends on the first frame that has a sign, so the helicopter can be past the limit by
  // no more than one frame's step; 0.2 leaves room for that.
  EXPECT_GT(FlatDistance(locked, {0, 0, 0}), Helicopter::kLockOnDistance - 0.2f);
  // With 8 units of height and about 4 on the ground the true distance is near 8.9, so a lock-on
  // measured in space could not have happened here.
  EXPECT_GT(Distance(locked, Vector3{0, 0, 0}), 8.0f);
  EXPECT_NEAR(helicopter.SecondsToShot(), helicopter.ClipHoming.Length(), 0.02);
  EXPECT_EQ(helicopter.Object_Sign->Position(), Vector3()) << "the sign appears under him";
}

TEST_F(HelicopterScene, AnAttackIsThreeRocketsTwoSecondsAfterEachLockOnThenABreak) {
  PatrolPoints({{30, 0, 30}});
  shackle::Character& prisoner = Prisoner({0, 0, 0});
  // Three units away on the ground is already inside the lock-on distance, so the first lock-on
  // needs no approach.
  Helicopter& helicopter = MakeHelicopter({0, 8, -3});
  // The waits below are written for a 2-second tone and a 3-second timer. If either value changes,
  // the test stops here instead of failing later with a misleading message.
  ASSERT_DOUBLE_EQ(helicopter.ClipHoming.Length(), 2.0);
  ASSERT_FLOAT_EQ(helicopter.Timer, 3.0f);
  Play();
  helicopter.ChaseCharacter();
  ObjectRef sign;
  double lockedAt = -1;
  for (int rocket = 1; rocket <= Helicopter::kRocketsPerAttack; ++rocket) {
    SCOPED_TRACE(rocket);
    // Each lock-on makes a new sign, so the wait is for a sign that differs from the last one.
    // Testing just for a sign could pass on the previous rocket's.
    ASSERT_TRUE(RunUntil([&] { return helicopter.Object_Sign && helicopter.Object_Sign != sign; }, 3.5));
    sign = helicopter.Object_Sign;
    const double now = engine.Time().time;
    // lockedAt starts at -1, so the interval is checked from the second rocket on.
    if (lockedAt >= 0) EXPECT_NEAR(now - lockedAt, helicopter.Timer, 0.05) << "one lock-on every 3 s";
    lockedAt = now;
    // The rocket leaves when the 2 s tone ends, not before.
    RunFor(1.9);
    EXPECT_EQ(Live<shackle::Rocket>(), 0);
    // After 1.9 quiet seconds the rocket has 0.2 more to appear, which pins the launch between 1.9
    // and 2.1 seconds after the lock-on.
    ASSERT_TRUE(RunUntil([&] { return Live<shackle::Rocket>() == 1; }, 0.2));
    EXPECT_EQ(helicopter.LengthOfRocket, rocket);
    // He steps out of the blast's reach; the rocket lands where he stood.
    prisoner.Object().SetPosition(prisoner.Object().Position() + Vector3{3.5f, 0, 0});
    EXPECT_TRUE(RunUntil([&] { return Live<shackle::Rocket>() == 0; }, 1.0));
    EXPECT_FALSE(prisoner.IsWasted);
  }
  // The third rocket ends the attack: no chase, no search, until the break is over.
  EXPECT_FALSE(helicopter.Chase);
  EXPECT_FALSE(helicopter.Searching());
  EXPECT_TRUE(helicopter.IsInvoking("ResetRocket"));
  // The break began when the third rocket left, and its flight has already used some of it, so
  // waiting the full length again is certain to pass its end.
  RunFor(Helicopter::kBreakSeconds);
  EXPECT_EQ(helicopter.LengthOfRocket, 0);
}

TEST_F(HelicopterScene, AnAlarmDuringTheBreakRestartsTheChaseAtOnce) {
  PatrolPoints({{30, 0, 30}});
  Prisoner({0, 0, 0});
  Helicopter& helicopter = MakeHelicopter({0, 8, 10});
  Play();
  RunFor(kFrame);
  // With the count already at its limit, one direct shot ends the attack without playing through
  // three lock-ons. The shot adds one more, which is why the last check expects the limit plus
  // one.
  helicopter.LengthOfRocket = Helicopter::kRocketsPerAttack;
  helicopter.ShotRocket();  // the last of an attack: the break starts
  ASSERT_FALSE(helicopter.Chase);
  // A wall broken by the ball alerts it.
  SceneObject& wall = Cube("Wall", {0, 0.5f, 20}, nullptr, "Bricks");
  // The helicopter is 10 units from the prisoner on the ground, too far to lock on, so the wall is
  // what sets off the chase.
  wall.AddComponent<BoxCollider>();
  BreakHit ball;
  BurstWall(wall, ball);
  // No frame runs between the burst and this check: the alarm reaches the helicopter within the
  // call itself.
  EXPECT_TRUE(helicopter.Chase);
  // The alarm restarts the chase but does not clear the count; that is left to the end of the
  // break.
  EXPECT_EQ(helicopter.LengthOfRocket, Helicopter::kRocketsPerAttack + 1) << "still in the attack's count";
}

TEST_F(HelicopterScene, TheChaseBreaksOffWhenThePrisonerHidesAndNoRocketLeaves) {
  PatrolPoints({{30, 0, 30}});
  shackle::Character& prisoner = Prisoner({0, 0, 0});
  Helicopter& helicopter = MakeHelicopter({0, 8, -2});
  Play();
  helicopter.ChaseCharacter();
  ASSERT_TRUE(RunUntil([&] { return bool(helicopter.Object_Sign); }, 1.0));
  // Keeps its own reference to the sign, which can be asked whether the object still exists
  // whatever the helicopter does with its field.
  ObjectRef sign = helicopter.Object_Sign;
  prisoner.InvisibleFromPolice = true;
  RunFor(3 * kFrame);
  EXPECT_FALSE(helicopter.Chase);
  EXPECT_FALSE(helicopter.IsInvoking("ShotRocket"));
  // A negative time means that no shot is pending.
  EXPECT_LT(helicopter.SecondsToShot(), 0.0);
  EXPECT_EQ(helicopter.Rate, 0.0);
  EXPECT_FALSE(sign) << "the sign goes with the lock-on";
  EXPECT_TRUE(helicopter.AS->IsPlaying()) << "the rotor goes on";
  // Longer than the 2-second tone, so a shot that had outlived the cancelled lock-on would have
  // left by now.
  RunFor(2.5);
  EXPECT_EQ(Live<shackle::Rocket>(), 0);
  EXPECT_EQ(helicopter.LengthOfRocket, 0);
}

// ---- The rocket ---------------------------------------------------------------------------------

class RocketScene : public HelicopterScene {
 protected:
  // The target is given before the rocket's first frame. No sign is attached; a test that needs
  // one sets it on the returned rocket.
  shackle::Rocket& Fire(Vector3 from, Vector3 target) {
    SceneObject& object = FromTemplate("police/Rocket", from);
    auto& rocket = *object.GetComponent<shackle::Rocket>();
    rocket.Target = target;
    return rocket;
  }
};

// The way from (0, 8, 0) to (6, 1, 0) is about 9.2 units long, or 0.46 seconds at 20 units a
// second. The checks fall at 0.1 seconds, 2 units along, and at 0.3, 6 units along, both before
// the blast.
TEST_F(RocketScene, FliesStraightAtTwentyUnitsASecondAndNeverTurnsAfterHim) {
  shackle::Character& prisoner = Prisoner({6, 0, 0});
  Play();
  shackle::Rocket& rocket = Fire({0, 8, 0}, {6, 1, 0});
  // Once the object is gone the component reference may not be used, so its end is read through
  // this ObjectRef.
  ObjectRef object(rocket.Object());
  RunFor(0.1);
  const Vector3 way = Vector3{6, -7, 0}.Normalized();
  const Vector3 at = rocket.Object().Position();
  EXPECT_NEAR(Distance(at, Vector3{0, 8, 0} + way * 2.0f), 0.0f, 0.05f);
  prisoner.Object().SetPosition({-6, 0, 0});  // he runs off; the rocket keeps to its line
  RunFor(0.2);
  const Vector3 later = rocket.Object().Position();
  EXPECT_NEAR(Dot((later - Vector3{0, 8, 0}).Normalized(), way), 1.0f, 1e-4f);
  EXPECT_TRUE(RunUntil([&] { return rocket.GrowUPRadius; }, 0.3)) << "it explodes at its target";
  // Exact equality: the rocket stops on its target and does not overshoot by part of a frame's
  // step.
  EXPECT_EQ(rocket.Object().Position(), (Vector3{6, 1, 0}));
  EXPECT_TRUE(RunUntil([&] { return !object; }, 0.5)) << "gone once the blast is full size";
  EXPECT_FALSE(prisoner.IsWasted);
}

struct ReachCase {
  const char* name;
  float distance;
  bool caught;
};
using RocketReach = CaseTable<RocketScene, ReachCase>;

// The rocket falls 7 units in 0.35 seconds, which leaves 0.65 of the second for the blast to grow
// and reach him.
TEST_P(RocketReach, ItsBlastCatchesAPrisonerWithinReachOnly) {
  const ReachCase& c = GetParam();
  shackle::Character& prisoner = Prisoner({c.distance, 0, 0});
  Play();
  Fire({0, 8, 0}, {0, 1, 0});
  RunFor(1.0);
  EXPECT_EQ(prisoner.IsWasted, c.caught);
  EXPECT_EQ(hub->Lose, c.caught);
  // The blast spreads over several frames, yet a catch must give a single pulse.
  EXPECT_EQ(haptics.Count("Medium"), c.caught ? 1 : 0);
}

// The edge of the blast's reach lies between 2 and 3.5 units; the rows do not fix it more closely.
INSTANTIATE_TEST_SUITE_P(Table, RocketReach,
                         ::testing::Values(ReachCase{"standing still under it", 0.0f, true},
                                           ReachCase{"a step away", 2.0f, true},
                                           ReachCase{"out of reach", 3.5f, false}),
                         ::shackle::testing::PrintedName{});

struct AlarmCase {
  const char* name;
  bool rocket, alerts;  // whose blast; whether the helicopter hears it
};
using BlastAlarm = CaseTable<RocketScene, AlarmCase>;

// The prisoner stands about 28 units from the blast and 56 from the helicopter, so neither he nor
// the beam can start the chase. The ball's wall alerted the helicopter in an earlier test; here a
// rocket bursts the wall too, and the helicopter must still stay calm.
TEST_P(BlastAlarm, ABarrelsBlastAlertsTheHelicopterAndARocketsDoesNot) {
  const AlarmCase& c = GetParam();
  PatrolPoints({{30, 0, 30}});
  Prisoner({20, 0, 20});
  Helicopter& helicopter = MakeHelicopter({-20, 8, -20});
  SceneObject& officer = FromTemplate("police/Police", {8, 0, 0});
  SceneObject& wall = Cube("Wall", {0, 0.5f, 1}, nullptr, "Bricks");
  wall.AddComponent<BoxCollider>();
  // One child gives the burst something to remove: the count falls from 1 to 0.
  Cube("Brick", {0, 0, 0}, &wall);
  Play();
  RunFor(kFrame);
  if (c.rocket) Fire({0, 8, 0}, {0, 1, 0});
  else FromTemplate("props/TNT", {0, 1, 0});
  // Long enough for the rocket's 0.35-second fall and its blast, and for the TNT, which goes off
  // without being lit here.
  RunFor(0.6);
  EXPECT_EQ(wall.ChildCount(), 0) << "the wall bursts either way";
  EXPECT_TRUE(officer.GetComponent<Police>()->Chase) << "and the officers hear it";
  EXPECT_EQ(helicopter.Chase, c.alerts);
}

INSTANTIATE_TEST_SUITE_P(Table, BlastAlarm,
                         ::testing::Values(AlarmCase{"TNT blast", false, true}, AlarmCase{"rocket", true, false}),
                         ::shackle::testing::PrintedName{});

// The event is a plain function pointer, so the rows can use lambdas as long as they capture
// nothing.
struct GoneCase {
  const char* name;
  void (*happen)(shackle::Character&, MainGame&);
};
using RocketCalledOff = CaseTable<RocketScene, GoneCase>;

TEST_P(RocketCalledOff, TheRocketAndItsSignGoAtOnce) {
  const GoneCase& c = GetParam();
  shackle::Character& prisoner = Prisoner({0, 0, 0});
  Play();
  SceneObject& sign = FromTemplate("police/SignRocket", {0, 0, 0});
  shackle::Rocket& rocket = Fire({0, 8, 0}, {0, 1, 0});
  // Tying the sign to the rocket is what lets the rocket mark it on landing duty and take it along
  // when called off.
  rocket.Sign = sign;
  ObjectRef rocketRef(rocket.Object()), signRef(sign);
  RunFor(kFrame);
  // Both must exist before the event, or finding them gone afterwards would prove nothing.
  ASSERT_TRUE(rocketRef && signRef);
  EXPECT_TRUE(sign.GetComponent<SignRocket>()->Remarque) << "the fired rocket marks its landing";
  c.happen(prisoner, *hub);
  // About three frames of flight cover a small part of the 7 units to the target, so the rocket is
  // called off in the air and has not simply exploded.
  RunFor(2 * kFrame);
  EXPECT_FALSE(rocketRef);
  EXPECT_FALSE(signRef);
  EXPECT_FALSE(prisoner.IsWasted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RocketCalledOff,
    ::testing::Values(GoneCase{"he hides", [](shackle::Character& p, MainGame&) { p.InvisibleFromPolice = true; }},
                      GoneCase{"he escaped", [](shackle::Character& p, MainGame&) { p.Win = true; }},
                      GoneCase{"the level is lost", [](shackle::Character&, MainGame& h) { h.Lose = true; }}),
    ::shackle::testing::PrintedName{});

// ---- The warning sign -----------------------------------------------------------------------------

struct ColourCase {
  const char* name;
  std::vector<Color> colours;
  int lastIndex;
  bool grows;
};
using SignColours = CaseTable<HelicopterScene, ColourCase>;

// The checks fall at 1.4, 1.6 and 4.6 seconds, round the steps due at 1.5, 3 and 4.5. With three
// colours the last index, 2, is reached at 3 seconds, so the one due at 4.5 must leave it alone.
// With one colour the index stays 0 and the sign keeps its size.
TEST_P(SignColours, StepEveryOneAndAHalfSecondsAndTheSignGrows) {
  const ColourCase& c = GetParam();
  Prisoner({0, 0, 0});
  SceneObject& object = FromTemplate("police/SignRocket", {0, 0, 0});
  auto& sign = *object.GetComponent<SignRocket>();
  // Replaces the template's colours before the first frame, so the sign starts on the row's own
  // list.
  sign.ColorSign = c.colours;
  RunFor(1.4);
  EXPECT_EQ(sign.LengthColor, 0);
  EXPECT_TRUE(sign.Sign->Color() == c.colours[0]);
  RunFor(0.2);
  EXPECT_EQ(sign.LengthColor, std::min(1, c.lastIndex));
  RunFor(3.0);
  EXPECT_EQ(sign.LengthColor, c.lastIndex) << "and it stops at the last colour";
  EXPECT_TRUE(sign.Sign->Color() == c.colours[size_t(c.lastIndex)]);
  EXPECT_EQ(sign.Scaling, c.grows);
  EXPECT_FLOAT_EQ(object.LocalScale().x, c.grows ? SignRocket::kGrownScale : 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, SignColours,
                         ::testing::Values(ColourCase{"three colours", {{1, 1, 0, 1}, {1, 0.5f, 0, 1}, {1, 0, 0, 1}}, 2, true},
                                           ColourCase{"one colour", {{1, 0, 0, 1}}, 0, false}),
                         ::shackle::testing::PrintedName{});

TEST_F(HelicopterScene, TheSignFollowsAndSpinsUntilFiredThenStaysAndFades) {
  shackle::Character& prisoner = Prisoner({0, 0, 0});
  SceneObject& object = FromTemplate("police/SignRocket", {0, 0, 0});
  auto& sign = *object.GetComponent<SignRocket>();
  RunFor(kFrame);
  prisoner.Object().SetPosition({3, 0, 2});
  const float before = object.LocalEulerAngles().y;
  RunFor(0.1);
  EXPECT_EQ(object.Position(), (Vector3{3, 0, 2})) << "it follows him";
  // 0.1 seconds at 200 degrees a second is 20 degrees; the absolute value accepts a spin either
  // way.
  EXPECT_NEAR(std::fabs(MoveTowardsAngle(before, object.LocalEulerAngles().y, 360) - before), 20.0f, 0.5f)
      << "200 degrees a second";

  // Target and prisoner get different heights, 1 and 0.5, so the final position tells which one
  // the sign uses: x and z come from the target, y from him.
  sign.Target = {3, 1, 2};
  sign.Remarque = true;
  const float alpha = sign.Sign->Color().a;
  prisoner.Object().SetPosition({-4, 0.5f, 6});
  RunFor(0.5);
  EXPECT_EQ(object.Position(), (Vector3{3, 0.5f, 2})) << "fired: at the target, at his height";
  // Half a second at 0.7 a second takes 0.35 off the alpha read just before.
  EXPECT_NEAR(sign.Sign->Color().a, alpha - 0.35f, 0.02f) << "fading at 0.7 a second";
}

}  // namespace
}  // namespace shackle::propstest
