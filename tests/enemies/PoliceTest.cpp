// The police officer in small fixture scenes: a walkable ground, the shared patrol points, the prisoner
// and a hub that counts losses, with officers made from the real template and stepped at 60 frames a
// second: patrol, sensing and the sight cone, the catch, the disguise, knock-out and getting up, and the
// car chase; and the display officer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GameAssets.h"
#include "PoliceFixture.h"
#include "enemies/Police.h"
#include "enemies/SwitchPolice.h"
#include "level/SavedKeys.h"
#include "level/faces/PrisonerHub.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/store/SavedProgress.h"
#include "player/Character.h"

namespace shackle {

// LossCounter is defined in the fixture header that the allocation tests share, but this line
// stands in the source of each test program, here and in theirs. SetUp adds the component to the
// hub for every case below.
SHACKLE_COMPONENT(LossCounter)

namespace {

using testing::kFrame;
using testing::PoliceScene;

// Play is not called and no prisoner is made, so this sees the officer between spawning and the
// start of play. Run(0.1) is six frames, enough for his parts to start and for him to gather the
// patrol points.
TEST_F(PoliceScene, TemplateStandsOnLayer13WithItsPartsWired) {
  PatrolPoints({{0, 0, 10}});
  Police& police = Officer({0, 0, 0});
  Run(0.1);
  SceneObject& o = police.Object();
  EXPECT_EQ(o.Tag(), "Police");
  EXPECT_EQ(o.Layer(), Police::kLayerStanding);
  // These are ASSERTs because the checks after them follow the references; a part left unwired
  // ends the test here instead of crashing it.
  ASSERT_TRUE(police.Radar);
  ASSERT_TRUE(police.FX_StarStunned);
  ASSERT_TRUE(police.ExclamationMark);
  ASSERT_TRUE(police.Matraque_Electrique);
  EXPECT_TRUE(police.Radar->IsChildOf(o));
  EXPECT_FALSE(Active(police.FX_StarStunned));
  EXPECT_FALSE(Active(police.ExclamationMark));
  // AllEnabled is false for an empty list or a null entry, so these two lines also prove that the
  // template fills both lists. The layer loop below would pass without a word on an empty one.
  EXPECT_TRUE(AllEnabled(police.VerticalCapsule, true));
  EXPECT_TRUE(AllEnabled(police.HorizontalCapsule, false));
  for (const auto& c : police.VerticalCapsule) EXPECT_EQ(c->Object().Layer(), Police::kLayerStanding);
  ASSERT_TRUE(police.AM);
  EXPECT_EQ(police.AM->Controller, "officer");
  ASSERT_TRUE(police.NMA);
  ASSERT_NE(o.GetComponent<Body>(), nullptr);
  EXPECT_TRUE(o.GetComponent<Body>()->Kinematic);
  EXPECT_EQ(police.ClipHurt.size(), 4u);
  ASSERT_EQ(police.PointPatrol.size(), 1u);
  // Waiting for play: no prisoner, no decisions.
  EXPECT_FALSE(police.Character);
  EXPECT_TRUE(police.StopSearch);
}

// The three points lie more than 9 units apart, so standing within a unit of one can't be mistaken
// for standing at another. The prisoner is needed even though he plays no part, since Play hands
// his object to the officer.
TEST_F(PoliceScene, PatrolTakesThePointsInChildOrderAndReachesEachBeforeChoosingAgain) {
  std::vector<Vector3> points = {{6, 0, 0}, {-6, 0, 4}, {0, 0, -7}};
  PatrolPoints(points);
  Prisoner({25, 0, 25});  // far outside the sensing sphere
  Police& police = Officer({0, 0, 0});
  Run(0.1);
  ASSERT_EQ(police.PointPatrol.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(Near(police.PointPatrol[i]->Position(), points[i]));

  Play(police);
  EXPECT_FALSE(police.StopSearch);
  EXPECT_TRUE(police.AM->GetBool("Walking"));
  EXPECT_FALSE(police.AM->GetBool("IsRunning"));
  EXPECT_FLOAT_EQ(police.NMA->Speed, police.WalkingSpeed);
  EXPECT_TRUE(Active(police.Radar));
  EXPECT_FALSE(Active(police.Matraque_Electrique));

  // A point counts as visited only when it is chosen inside the loop. The one already chosen when
  // play began is not marked, so it has to come round again.
  std::vector<bool> visited(points.size(), false);
  int choices = 0;
  Vector3 current = police.CurrentPoint;
  // At most a minute of frames, cut short after eight choices. A frame on which the point hasn't
  // changed is skipped, so picking the same point twice running would not count as a choice.
  for (int frame = 0; frame < 60 * 60 && choices < 8; ++frame) {
    engine_->Frame(kFrame);
    if (Near(police.CurrentPoint, current)) continue;
    // A new point is chosen only once the officer stands within a unit of the last one.
    EXPECT_LE(Flat(police.Object().Position(), current), 1.0f) << "choice " << choices;
    // Up to here current still holds the point being left, which the distance check above needs.
    // Moving this line up would measure the way to the new point instead.
    current = police.CurrentPoint;
    ++choices;
    bool onePoint = false;
    for (size_t i = 0; i < points.size(); ++i)
      if (Flat(current, points[i]) < 1e-3f) visited[i] = onePoint = true;
    EXPECT_TRUE(onePoint);
    // The officer's own height is put into the point, which is why the comparisons with the
    // fixture's points use Flat and leave y out.
    EXPECT_NEAR(current.y, police.Object().Position().y, 1e-3f);  // at the officer's own height
  }
  EXPECT_GE(choices, 4);
  for (size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(visited[i]) << "point " << i;
  EXPECT_EQ(losses_->losses, 0);
}

// The hub keeps the siren going while any officer is on the trail and sends them all after the
// prisoner when something breaks; it sees officers only as OfficerDuty.
TEST_F(PoliceScene, TheHubSeesTheOfficersTrailThroughItsDuty) {
  PatrolPoints({{6, 0, 0}, {-6, 0, 4}});
  Prisoner({25, 0, 25});
  Police& police = Officer({0, 0, 0});
  Run(0.1);
  Play(police);
  // Taken as the base the hub knows, so that Alert and the two questions go through the same face
  // as in the level. Only the flag below is set on the officer himself.
  OfficerDuty& duty = police;
  EXPECT_EQ(police.Character.Get(), &prisoner_->Object());
  EXPECT_FALSE(duty.IsPursuing()) << "patrolling, far from the prisoner";
  duty.Alert();
  Run(0.1);
  EXPECT_TRUE(duty.IsPursuing()) << "a break sends him after the prisoner";
  EXPECT_FALSE(duty.IsOutOfAction());
  // The flag is set by hand rather than through Death, so that the answer of IsOutOfAction is
  // tested without the fall, the layers or the saved count.
  police.DeathPolice = true;
  EXPECT_TRUE(duty.IsOutOfAction());
}

// The cases tell two senses apart. At 5.5 units ahead he is seen but not felt, so the cone reaches
// further than the sphere; at 2.5 units behind he is felt but not seen; at (0.5, 2) both hold at
// once.
TEST_F(PoliceScene, SensingAndTheSightCone) {
  struct Case {
    const char* name;
    Vector3 prisoner;    // the officer stands at the origin facing +z, patrolling towards +z
    bool invisible;
    bool suspicious;     // right after the first steps
    bool chasing;        // right after the first steps
  };
  const Case cases[] = {
      {"in the cone, beyond the sensing sphere", {0, 0, 5.5f}, false, false, true},
      {"in the cone and the sphere", {0.5f, 0, 2.0f}, false, true, true},
      {"behind, inside the sphere", {0, 0, -2.5f}, false, true, false},
      {"behind, out of reach", {0, 0, -8.0f}, false, false, false},
      {"in the cone but invisible", {0, 0, 2.0f}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // The only point lies straight ahead, so the patrol keeps the officer facing +z and the
    // positions in the table keep their meaning.
    PatrolPoints({{0, 0, 20}});
    Character& prisoner = Prisoner({30, 0, 30});
    prisoner.InvisibleFromPolice = c.invisible;
    Police& police = Officer({0, 0, 0});
    // Walls, props and freed prisoners stand close to officers everywhere; only the prisoner is sensed.
    SceneObject& wall = engine_->CreateObject("Wall");
    // The wall's centre is 1.5 units to the officer's side, nearer than the 2.5 at which the
    // prisoner is felt. Were it sensed, the cases that expect no suspicion would fail.
    wall.SetPosition({-1.5f, 1, 0});
    wall.AddComponent<BoxCollider>().Size = {0.5f, 2, 4};
    Run(0.05);
    Play(police);
    prisoner.Object().SetPosition(c.prisoner);  // he steps up once play has begun
    // Six frames only. A suspicious officer turns towards the point where he felt something, and
    // with more time the case from behind would become a chase, as the test of suspicion below
    // shows.
    Run(0.1);
    EXPECT_EQ(police.Suspicion, c.suspicious);
    EXPECT_EQ(police.Chase, c.chasing);
    if (c.suspicious) {
      EXPECT_TRUE(Near(police.CurrentSuspicionPoint, {c.prisoner.x, police.Object().Position().y, c.prisoner.z}, 0.05f));
    }
    if (c.chasing) {
      EXPECT_TRUE(police.AM->GetBool("IsRunning"));
      EXPECT_FALSE(police.AM->GetBool("Walking"));
      EXPECT_FLOAT_EQ(police.NMA->Speed, police.RunningSpeed);
      EXPECT_FALSE(Active(police.Radar));
    }
    // Two more seconds of patrol rule out a late notice. The invisible prisoner stands at z = 2,
    // on the officer's way to the point at z = 20.
    if (!c.suspicious && !c.chasing) {
      Run(2.0);  // a prisoner out of reach or unseen stays unnoticed
      EXPECT_FALSE(police.Suspicion);
      EXPECT_FALSE(police.Chase);
    }
  }
}

// The freed man has a capsule and a frozen body like the prisoner's, but another tag, and he is
// not put on the prisoner's layer. He stands at z = 4, inside the 5.5 units at which the cone
// raises a chase.
TEST_F(PoliceScene, OnlyThePrisonerInTheConeAlarmsTheOfficer) {
  PatrolPoints({{0, 0, 20}});
  Character& prisoner = Prisoner({30, 0, 30});
  SceneObject& freed = engine_->CreateObject("Freed");
  freed.SetTag("Prisonnier");
  freed.SetPosition({30, 0, -30});
  freed.AddComponent<CapsuleCollider>().Center = {0, 1, 0};
  Body& body = freed.AddComponent<Body>();
  body.UseGravity = false;
  body.Constraints = Freeze::All;
  Police& police = Officer({0, 0, 0});
  Run(0.05);
  Play(police);
  freed.SetPosition({0, 0, 4});
  Run(0.3);
  EXPECT_FALSE(police.Chase);
  // The second half is the control: the prisoner, half a unit beside the freed man, is noticed
  // within six frames. So the quiet before was due to who stood there and not to the place.
  prisoner.Object().SetPosition({0.5f, 0, 4});
  Run(0.1);
  EXPECT_TRUE(police.Chase);
}

// The prisoner stands behind from the outset, so the sphere feels him on the first frames of play
// while the cone still points away. Three frames are short enough to find the officer suspicious
// but not yet chasing.
TEST_F(PoliceScene, SuspicionWalksToWhereHeWasFeltAndTurnsIntoAChase) {
  PatrolPoints({{0, 0, 20}});
  Prisoner({0, 0, -2.5f});
  Police& police = Officer({0, 0, 0});
  Run(0.05);
  Play(police);
  Run(0.05);
  ASSERT_TRUE(police.Suspicion);
  ASSERT_FALSE(police.Chase);
  EXPECT_TRUE(police.AM->GetBool("Walking"));
  EXPECT_FLOAT_EQ(police.NMA->Speed, police.WalkingSpeed);
  // Turning towards the point brings the prisoner into the cone.
  EXPECT_TRUE(RunUntil(3.0, [&] { return police.Chase; }));
  EXPECT_TRUE(police.AM->GetBool("IsRunning"));
}

TEST_F(PoliceScene, SuspicionEndsAtThePointOrWhenThePrisonerVanishes) {
  for (bool vanish : {false, true}) {
    SCOPED_TRACE(vanish ? "prisoner turns invisible" : "point reached");
    Reset();
    // With a single patrol point, the place the officer must return to is known exactly, and both
    // cases can check CurrentPoint against it at the end.
    PatrolPoints({{0, 0, 20}});
    Character& prisoner = Prisoner({0, 0, -2.5f});
    Police& police = Officer({0, 0, 0});
    Run(0.05);
    Play(police);
    Run(0.05);
    ASSERT_TRUE(police.Suspicion);
    if (vanish) {
      prisoner.InvisibleFromPolice = true;
      Run(0.05);
    } else {
      // He slips away: the officer still walks to where he was felt, then patrols.
      prisoner.Object().SetPosition({20, 0, -20});
      // RunUntil stops on the very frame the suspicion ends, so the distance below is taken where
      // he gave up, before the patrol leads him off. CurrentSuspicionPoint must still hold the old
      // place then.
      ASSERT_TRUE(RunUntil(5.0, [&] { return !police.Suspicion; }));
      EXPECT_LE(Flat(police.Object().Position(), police.CurrentSuspicionPoint), 0.25f);
    }
    EXPECT_FALSE(police.Suspicion);
    EXPECT_FALSE(police.Chase);
    EXPECT_TRUE(Near(police.CurrentPoint, {0, police.Object().Position().y, 20}, 1e-3f));
  }
}

// With two officers, one comes from each side at the same 7 units, so both reach the prisoner at
// about the same time. Even so the hub may be told of just one loss.
TEST_F(PoliceScene, AChaseEndsInOneCatchAtOneAndAHalfUnits) {
  for (int officers : {1, 2}) {
    SCOPED_TRACE(officers);
    Reset();
    PatrolPoints({{0, 0, 20}});
    Character& prisoner = Prisoner({0, 0, 0});
    // The cage is the prisoner's child and starts switched off, so finding it on after the catch
    // shows that the catch opened it.
    SceneObject& cage = engine_->CreateObject("Cage", &prisoner.Object());
    cage.SetActive(false);
    prisoner.CageCharacter = &cage;
    std::vector<Police*> police;
    police.push_back(&Officer({-7, 0, 0}, 90));
    if (officers == 2) police.push_back(&Officer({7, 0, 0}, -90));
    Run(0.05);
    for (Police* p : police) {
      Play(*p);
      // The chase is ordered instead of left to the sight cone, so both officers set off on the
      // same frame.
      p->ChaseCharacter();
    }
    ASSERT_TRUE(RunUntil(6.0, [&] { return prisoner.IsWasted; }));
    Run(0.1);
    EXPECT_EQ(losses_->losses, 1);
    EXPECT_TRUE(cage.ActiveSelf()) << "an ordinary officer cages the prisoner with the baton";
    int catchers = 0;
    for (Police* p : police) {
      float d = Flat(p->Object().Position(), prisoner.Object().Position());
      // StopSearch picks out an officer who made the catch, as it is set on him while he stands
      // over the prisoner. His distance must be over 1 unit and at most kCatchDistance plus a
      // margin of 0.1.
      if (p->StopSearch) {
        ++catchers;
        EXPECT_LE(d, Police::kCatchDistance + 0.1f);  // caught from where it stood, not by walking into him
        EXPECT_GT(d, 1.0f);
        EXPECT_TRUE(p->NMA->IsStopped());
        EXPECT_TRUE(Active(p->Matraque_Electrique));  // the baton comes out
      }
    }
    EXPECT_GE(catchers, 1);
    Run(2.0);  // the cheer 2 s after the catch, patrol 3.5 s after that
    for (Police* p : police) {
      if (p->StopSearch) {
        EXPECT_FALSE(p->Chase);
      }
    }
    // The patrol is due 2 + 3.5 = 5.5 s after the catch. The runs so far make 0.1 + 2 = 2.1 s,
    // when a catcher is still standing; these four seconds bring it to 6.1 s, when he must have
    // left.
    Run(4.0);
    int patrolling = 0;
    for (Police* p : police) {
      EXPECT_FALSE(p->StopSearch);
      if (!p->Chase) {
        // A catcher patrols again; another officer stays on the caught prisoner until the level is lost.
        ++patrolling;
        EXPECT_TRUE(p->AM->GetBool("Walking"));
      }
    }
    EXPECT_EQ(patrolling, catchers);
    // Checked again after 6.1 s, since LossCounter keeps answering that the level is not lost and
    // an officer still chasing has had all that time to report a second catch.
    EXPECT_EQ(losses_->losses, 1);
  }
}

TEST_F(PoliceScene, ACaughtOrWinningPrisonerIsNotCaughtAgain) {
  for (bool won : {false, true}) {
    SCOPED_TRACE(won ? "won" : "already caught");
    Reset();
    PatrolPoints({{0, 0, 20}});
    Character& prisoner = Prisoner({0, 0, 0});
    if (won) prisoner.Win = true;
    else prisoner.IsWasted = true;
    Police& police = Officer({-3, 0, 0}, 90);
    Run(0.05);
    Play(police);
    police.ChaseCharacter();
    Run(3.0);
    // The chase from 3 units away has had three seconds to end in a catch by itself. Calling
    // Wasted directly then tests that the catch itself refuses, whatever led to it.
    police.Wasted();
    EXPECT_EQ(losses_->losses, 0);
    EXPECT_FALSE(Active(police.Matraque_Electrique));
  }
}

TEST_F(PoliceScene, TheDisguiseConfusesAChasingOfficerForFourAndAHalfSeconds) {
  PatrolPoints({{0, 0, 20}});
  Character& prisoner = Prisoner({0, 0, 0});
  Police& police = Officer({-9, 0, 0}, 90);
  Run(0.05);
  Play(police);
  police.ChaseCharacter();
  Run(0.5);
  ASSERT_TRUE(police.Chase);
  // Both flags are set before the next frame, because together they confuse the officer.
  // Invisibility alone sends him back to patrol with no pause, which has a test of its own below.
  prisoner.ModePolice = true;
  prisoner.InvisibleFromPolice = true;
  Run(0.05);
  EXPECT_TRUE(police.Confused);
  EXPECT_TRUE(Active(police.ExclamationMark));
  EXPECT_FLOAT_EQ(police.NMA->Speed, 0.0f);
  EXPECT_FALSE(police.AM->GetBool("Walking"));
  EXPECT_FALSE(police.AM->GetBool("IsRunning"));
  // The wait is bracketed: 0.05 + 4 = 4.05 s is still inside the four and a half seconds, and the
  // 0.6 s below bring it to 4.65 s, just past them.
  Run(4.0);
  EXPECT_TRUE(police.Confused);
  EXPECT_TRUE(Active(police.ExclamationMark));
  Run(0.6);
  EXPECT_FALSE(police.Confused);
  EXPECT_FALSE(police.Chase);
  EXPECT_FALSE(Active(police.ExclamationMark));
  EXPECT_TRUE(police.AM->GetBool("Walking"));  // back on patrol
  EXPECT_FLOAT_EQ(police.NMA->Speed, police.WalkingSpeed);
  EXPECT_EQ(losses_->losses, 0);
}

// The officer starts 40 units away and the whole test lasts about 5.4 s. What could go wrong is
// the confusion's timer, still running when the chase resumes, which must not send him on patrol
// when it ends.
TEST_F(PoliceScene, AnAlarmDuringConfusionResumesTheChaseAndTheTimerLetsItBe) {
  PatrolPoints({{0, 0, 20}});
  Character& prisoner = Prisoner({12, 0, 0});
  Police& police = Officer({-28, 0, 0}, 90);  // far enough not to catch him meanwhile
  Run(0.05);
  Play(police);
  police.ChaseCharacter();
  Run(0.3);
  prisoner.ModePolice = true;
  prisoner.InvisibleFromPolice = true;
  Run(0.05);
  ASSERT_TRUE(police.Confused);
  Run(1.0);
  // Only the invisibility is lifted, and before the alarm; ModePolice stays on. A chasing officer
  // drops the trail of an invisible prisoner, so the resumed chase could not last otherwise.
  prisoner.InvisibleFromPolice = false;  // the disguise wears off; a wall bursts somewhere
  police.ChaseCharacter();
  // No frame has run since the alarm: ChaseCharacter itself must end the confusion and hide the
  // mark.
  EXPECT_FALSE(police.Confused);
  EXPECT_TRUE(police.Chase);
  EXPECT_FALSE(Active(police.ExclamationMark));
  // Counted from the start of the confusion this makes 0.05 + 1 + 4 = 5.05 s, beyond its four and
  // a half.
  Run(4.0);  // past the end of the confusion timer
  EXPECT_FALSE(prisoner.IsWasted);
  EXPECT_TRUE(police.Chase);
  EXPECT_TRUE(police.AM->GetBool("IsRunning"));
  EXPECT_FLOAT_EQ(police.NMA->Speed, police.RunningSpeed);
}

TEST_F(PoliceScene, InvisibilityWithoutTheDisguiseSendsTheOfficerBackToPatrol) {
  PatrolPoints({{0, 0, 20}});
  Character& prisoner = Prisoner({0, 0, 0});
  Police& police = Officer({-9, 0, 0}, 90);
  Run(0.05);
  Play(police);
  police.ChaseCharacter();
  Run(0.3);
  // ModePolice is left alone here, which is the one difference from the disguise. The officer must
  // be walking again within three frames, with no confusion between.
  prisoner.InvisibleFromPolice = true;
  Run(0.05);
  EXPECT_FALSE(police.Chase);
  EXPECT_FALSE(police.Confused);
  EXPECT_TRUE(police.AM->GetBool("Walking"));
  EXPECT_TRUE(Active(police.Radar));
}

TEST_F(PoliceScene, AKnockOutLaysTheOfficerDownUntilTheLyingAnimationEnds) {
  PatrolPoints({{0, 0, 20}});
  Prisoner({0, 0, -6});
  Police& police = Officer({0, 0, 0});
  Police& second = Officer({8, 0, 0});
  Run(0.05);
  Play(police);
  Play(second);
  Run(0.2);
  ProgressStore& saved = Saved(*engine_);
  // The saved count is compared with its value before the blow, so the test doesn't depend on
  // where the store starts. Two officers are struck to show that each knock-out adds one.
  int before = saved.GetInt(keys::kLengthMissionPanel02);

  police.Death(&prisoner_->Object());
  // Everything down to the second blow is checked before another frame runs, so Death must change
  // the flags, layers, capsules and agent within the call.
  EXPECT_TRUE(police.DeathPolice);
  EXPECT_TRUE(police.StopSearch);
  EXPECT_FALSE(police.Chase);
  EXPECT_EQ(police.Object().Layer(), Police::kLayerKnockedOut);
  for (const auto& c : police.HorizontalCapsule) EXPECT_EQ(c->Object().Layer(), Police::kLayerKnockedOut);
  EXPECT_TRUE(AllEnabled(police.VerticalCapsule, false));
  EXPECT_TRUE(AllEnabled(police.HorizontalCapsule, true));
  // The navigation agent goes off and the body stops being kinematic together: a kinematic body
  // ignores forces, so physics could not throw the officer, and an enabled agent would go on
  // steering him.
  EXPECT_FALSE(police.NMA->Enabled());
  EXPECT_FALSE(police.Object().GetComponent<Body>()->Kinematic);
  EXPECT_TRUE(Active(police.FX_StarStunned));
  EXPECT_FALSE(Active(police.Radar));
  EXPECT_EQ(saved.GetInt(keys::kLengthMissionPanel02), before + 1);
  second.Death(&prisoner_->Object());
  EXPECT_EQ(saved.GetInt(keys::kLengthMissionPanel02), before + 2);

  Run(0.3);
  // Pushed away from the prisoner's side and up.
  EXPECT_GT(police.Object().Position().z, 0.0f);
  EXPECT_TRUE(police.AM->IsInState("RagDoll"));
  police.ChaseCharacter();  // an alarm does not wake him
  EXPECT_FALSE(police.Chase);

  // With the 0.3 s above he has lain 2.8 s, short of the animation's three, and must still be
  // down. The wait below then has up to a second to find him rising.
  Run(2.5);  // the lying animation lasts 3 s
  EXPECT_TRUE(police.DeathPolice);
  EXPECT_EQ(police.Object().Layer(), Police::kLayerKnockedOut);
  ASSERT_TRUE(RunUntil(1.0, [&] { return police.AM->IsInState("Getting Up"); }));
  // He comes back in two steps. On rising, the body and capsules are as they were when he stood
  // and the stars are gone, but DeathPolice stays set; the checks on layer, agent, radar and
  // walking wait until it clears.
  EXPECT_TRUE(police.Object().GetComponent<Body>()->Kinematic);
  EXPECT_TRUE(AllEnabled(police.VerticalCapsule, true));
  EXPECT_TRUE(AllEnabled(police.HorizontalCapsule, false));
  EXPECT_NEAR(police.Object().Position().y, 0.0f, 1e-4f);
  EXPECT_FALSE(Active(police.FX_StarStunned));
  EXPECT_TRUE(police.DeathPolice);  // on duty again 2 s after rising

  // 2.2 s leaves twelve frames of margin over the two seconds after rising. The checks below hold
  // on the very frame the flag clears.
  ASSERT_TRUE(RunUntil(2.2, [&] { return !police.DeathPolice; }));
  EXPECT_EQ(police.Object().Layer(), Police::kLayerStanding);
  for (const auto& c : police.VerticalCapsule) EXPECT_EQ(c->Object().Layer(), Police::kLayerStanding);
  EXPECT_TRUE(police.NMA->Enabled());
  EXPECT_FALSE(police.StopSearch);
  EXPECT_TRUE(Active(police.Radar));
  EXPECT_TRUE(police.AM->GetBool("Walking"));
  // The same call that did nothing while he lay must work now.
  police.ChaseCharacter();
  EXPECT_TRUE(police.Chase);
}

TEST_F(PoliceScene, HealthAbsorbsHitsBeforeTheKnockOut) {
  PatrolPoints({{0, 0, 20}});
  Prisoner({0, 0, -6});
  Police& police = Officer({0, 0, 0});
  police.Health = 2;
  Run(0.05);
  Play(police);
  ProgressStore& saved = Saved(*engine_);
  int before = saved.GetInt(keys::kLengthMissionPanel02);
  // Health is the number of hits taken without falling, not the number needed to fall. From 2 the
  // first hit leaves 1, the second leaves 0 with the officer still up, and the third knocks him
  // out with Health staying at 0.
  const int expectedHealth[] = {1, 0, 0};
  const bool expectedDown[] = {false, false, true};
  for (int hit = 0; hit < 3; ++hit) {
    SCOPED_TRACE(hit);
    police.Death(&prisoner_->Object());
    EXPECT_EQ(police.Health, expectedHealth[hit]);
    EXPECT_EQ(police.DeathPolice, expectedDown[hit]);
    EXPECT_EQ(police.Object().Layer(), expectedDown[hit] ? Police::kLayerKnockedOut : Police::kLayerStanding);
    // An absorbed hit must leave the saved count alone; only the third adds to it.
    EXPECT_EQ(saved.GetInt(keys::kLengthMissionPanel02), before + (expectedDown[hit] ? 1 : 0));
  }
}

TEST_F(PoliceScene, OfficersRunAfterTheCarAndCannotCatchOrBeStruck) {
  PatrolPoints({{0, 0, 20}});
  Character& prisoner = Prisoner({0, 0, 0});
  Police& police = Officer({-8, 0, 0}, 90);
  Run(0.05);
  Play(police);
  police.ChaseCharacter();
  // Called during a chase, so the change from one pursuit to the other is tested: Chase goes off
  // while the running pace and animation stay.
  police.FollowVehicles();
  EXPECT_TRUE(police.FollowVehicle);
  EXPECT_FALSE(police.Chase);
  EXPECT_FALSE(Active(police.Radar));
  // Both sets of capsules are off, unlike standing or lying, when one of the two is on. That
  // leaves none of his listed colliders to be struck.
  EXPECT_TRUE(AllEnabled(police.VerticalCapsule, false));
  EXPECT_TRUE(AllEnabled(police.HorizontalCapsule, false));
  EXPECT_FLOAT_EQ(police.NMA->Speed, police.RunningSpeed);
  EXPECT_TRUE(police.AM->GetBool("IsRunning"));

  float start = Flat(police.Object().Position(), prisoner.Object().Position());
  Run(4.0);
  // He comes closer than the distance at which a chase ends in a catch, so the later checks for no
  // loss and no caught prisoner mean something.
  EXPECT_LT(Flat(police.Object().Position(), prisoner.Object().Position()), Police::kCatchDistance);
  EXPECT_LT(Flat(police.Object().Position(), prisoner.Object().Position()), start);
  // The prisoner moves on: the officer follows him, every frame.
  prisoner.Object().SetPosition({0, 0, 10});
  Run(4.0);
  EXPECT_LT(Flat(police.Object().Position(), prisoner.Object().Position()), 2.0f);
  EXPECT_FALSE(prisoner.IsWasted);
  EXPECT_EQ(losses_->losses, 0);
  EXPECT_FALSE(police.Suspicion);
  // Back from a knock-out the officer keeps to the car chase.
  police.ResetPolice();
  EXPECT_TRUE(police.FollowVehicle);
  EXPECT_FALSE(Active(police.Radar));
}

TEST_F(PoliceScene, TheOfficersSourceFollowsTheSoundSetting) {
  PatrolPoints({{0, 0, 20}});
  Police& police = Officer({0, 0, 0});
  Run(0.05);
  ASSERT_TRUE(police.AS);
  // The setting goes off, on and off again while the officer exists, so reading it once at start
  // would not be enough. Zero means muted, and he follows it even before play begins.
  for (int sound : {0, 1, 0}) {
    SCOPED_TRACE(sound);
    Saved(*engine_).SetInt(keys::kSound, sound);
    Run(0.05);
    EXPECT_EQ(police.AS->Mute, sound == 0);
  }
}

TEST_F(PoliceScene, EachKindSetsItselfUpAtStart) {
  const Color blue{0.2f, 0.4f, 0.7f, 1};
  struct Case {
    Police::Type type;
    Color uniform;
    bool netReady;
    bool armourPicked;
  };
  const Case cases[] = {
      {Police::Type::Normal, blue, false, false},
      {Police::Type::Boss_Dive, Color{0, 0, 0, 1}, false, false},
      {Police::Type::Boss_Swat, blue, false, true},
      {Police::Type::Boss_Ghost, Color{1, 0, 0, 1}, false, false},
      {Police::Type::Boss_Trawl, blue, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Reset();
    PatrolPoints({{0, 0, 20}});
    // The kind, colour and armour lists are filled in before the first frame, because the officer
    // sets himself up when that frame runs. A Run placed earlier would start him as the template's
    // own kind.
    Police& police = Officer({0, 0, 0});
    police.Types = c.type;
    // A known colour first, so that the kinds that keep their clothes can be told from those that
    // change them: blue stays for Normal, Boss_Swat and Boss_Trawl, while Boss_Dive turns black
    // and Boss_Ghost red.
    police.Clothes[0]->SetColor(blue);
    SceneObject& worn = engine_->CreateObject("Helmet", &police.Object());
    SceneObject& spare = engine_->CreateObject("Visor", &police.Object());
    // One worn piece and one spare leave no doubt about the pick: if the armoured kind takes an
    // accessory, Swat_Props[0] can only become the visor.
    police.Swat_Props = {ObjectRef(worn)};
    police.Swat_Accessories = {ObjectRef(spare)};
    Run(0.05);
    Color color = police.Clothes[0]->Color();
    EXPECT_FLOAT_EQ(color.r, c.uniform.r);
    EXPECT_FLOAT_EQ(color.g, c.uniform.g);
    EXPECT_FLOAT_EQ(color.b, c.uniform.b);
    EXPECT_EQ(police.Trawl_Reloaded, c.netReady);
    EXPECT_EQ(police.Swat_Props[0] == ObjectRef(spare), c.armourPicked);
  }
}

class SwitchPoliceScene : public PoliceScene {
 protected:
  // Builds a display officer on the plain character template and returns him inactive, so that the
  // caller decides when his time starts by switching him on.
  SwitchPolice& Display(SwitchPolice::Type type, Color original) {
    std::string error;
    SceneObject* tpl = engine_->FindTemplate("characters/officer", error);
    EXPECT_NE(tpl, nullptr) << error;
    SceneObject& o = engine_->Instantiate(*tpl, Vector3{}, Quaternion{});
    // Switched off before the component is added, so that its kind and clothes are in place by the
    // time it first becomes active.
    o.SetActive(false);
    auto& display = o.AddComponent<SwitchPolice>();
    display.Types = type;
    auto* body = o.FindChild("Hips/Body")->GetComponent<MeshRenderer>();
    body->SetColor(original);
    display.Clothes.emplace_back(body);
    return display;
  }
};

TEST_F(SwitchPoliceScene, DressedByKindAndSmokingUnlessArmouredOrArmed) {
  const Color blue{0.2f, 0.4f, 0.7f, 1};
  struct Case {
    SwitchPolice::Type type;
    Color uniform;
    bool smokes;
  };
  const Case cases[] = {
      {SwitchPolice::Type::Normal, blue, true},
      {SwitchPolice::Type::Dive, Color{0, 0, 0, 1}, true},
      {SwitchPolice::Type::Swat, blue, false},
      {SwitchPolice::Type::Ghost, Color{1, 0, 0, 1}, true},
      {SwitchPolice::Type::Trawl, blue, false},
      {SwitchPolice::Type::Summons, blue, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    SwitchPolice& display = Display(c.type, blue);
    display.Object().SetActive(true);
    // The smoking is due two seconds after he is shown. At 1.5 s nobody smokes yet, whatever his
    // kind; with the 0.6 s below it is 2.1 s, and all but Swat and Trawl must have begun.
    Run(1.5);
    Color worn = display.Clothes[0]->Color();
    EXPECT_FLOAT_EQ(worn.r, c.uniform.r);
    EXPECT_FLOAT_EQ(worn.g, c.uniform.g);
    EXPECT_FLOAT_EQ(worn.b, c.uniform.b);
    ASSERT_TRUE(display.AM);
    EXPECT_FALSE(display.AM->IsInState("Smoking"));
    Run(0.6);
    EXPECT_EQ(display.AM->IsInState("Smoking"), c.smokes);
    // The cases share one scene with no Reset, and each display officer stands at the origin, so
    // the last one is removed and given three frames to go before the next appears.
    engine_->Destroy(&display.Object());
    Run(0.05);
  }
}

// Here the finished template is used as it is, with the prisoner 1.5 units behind it, nearer than
// the 2.5 at which a real officer feels him. Play is never called, as there is no Police component
// to give it.
TEST_F(SwitchPoliceScene, TheShippedDisplayOfficerIsNoOfficerToTheLevel) {
  PatrolPoints({{0, 0, 10}});
  Prisoner({0, 0, -1.5f});  // well inside an officer's sensing reach
  std::string error;
  SceneObject* tpl = engine_->FindTemplate("police/DisplayPolice", error);
  ASSERT_NE(tpl, nullptr) << error;
  SceneObject& shown = engine_->Instantiate(*tpl, Vector3{}, Quaternion{});
  Run(0.1);
  // Not one of the level's officers: the hub and every call to "Police" objects pass him by.
  EXPECT_TRUE(engine_->FindAllWithTag("Police").empty());
  EXPECT_EQ(shown.GetComponent<Police>(), nullptr);
  auto* display = shown.GetComponent<SwitchPolice>();
  ASSERT_NE(display, nullptr);
  // The count is asserted first, since the loop over the parts would pass on an empty list.
  ASSERT_EQ(display->Clothes.size(), 2u);
  for (const Ref<MeshRenderer>& part : display->Clothes) EXPECT_TRUE(part && part->Object().IsChildOf(shown));
  // He stands and smokes two seconds after he is shown; the prisoner beside him alarms nobody.
  Run(2.0);
  ASSERT_TRUE(display->AM);
  EXPECT_TRUE(display->AM->IsInState("Smoking"));
  EXPECT_FALSE(prisoner_->IsWasted);
}

}  // namespace
}  // namespace shackle
