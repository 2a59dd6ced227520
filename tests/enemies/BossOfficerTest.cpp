// The diver, the armoured (SWAT) officer and the ghost caller in the police fixture scene, each made
// from its shipped template: the diver's lunge range, its big jump, cooldown and catch; the armour
// shed hit by hit, the reel and the hit sound's one-second gap; the ghost caller's chains of ghosts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PoliceFixture.h"
#include "enemies/Ghost.h"
#include "enemies/Police.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "player/Character.h"

namespace shackle {
namespace {

using testing::kFrame;

class BossScene : public testing::PoliceScene {
 protected:
  static constexpr const char* kDiver = "police/PoliceDiver";
  static constexpr const char* kSwat = "police/PoliceSwat";
  static constexpr const char* kGhostCaller = "police/PoliceGhostCaller";

  // One boss officer of that template at `at` facing `yaw`, the prisoner at `prisonerAt` and the patrol
  // points, started as play begins.
  Police& Begin(const char* kind, Vector3 at, float yaw, Vector3 prisonerAt,
                const std::vector<Vector3>& points = {{0, 0, 20}}) {
    PatrolPoints(points);
    Prisoner(prisonerAt);
    Police& police = Officer(at, yaw, kind);
    Run(0.05);
    Play(police);
    return police;
  }
  std::vector<Ghost*> Ghosts() const { return engine_->FindComponents<Ghost>(); }
};

// ---- The diver ------------------------------------------------------------------------------------

TEST_F(BossScene, TheDiverLungesOnlyFromTwoToFourUnitsAway) {
  struct Case {
    float distance;
    bool lunges;
  };
  const Case cases[] = {{1.0f, false}, {1.9f, false}, {2.0f, true}, {3.0f, true}, {4.0f, true}, {4.3f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Reset();
    Police& diver = Begin(kDiver, {-c.distance, 0, 0}, 90, {0, 0, 0});
    ASSERT_TRUE(diver.ActivePoliceDive);
    diver.ChaseCharacter();
    engine_->Frame(kFrame);
    EXPECT_EQ(diver.Dive, c.lunges);
    if (c.lunges) {
      EXPECT_TRUE(diver.StopSearch);
      EXPECT_TRUE(diver.StopPoliceDive);
      EXPECT_FALSE(diver.Chase);
      EXPECT_FALSE(Active(diver.Radar));
      EXPECT_FLOAT_EQ(diver.NMA->Speed, diver.RunningSpeed + Police::kDiveExtraSpeed);
      // Aimed 3 units past him, along the way the diver faces.
      EXPECT_LT(Distance(diver.NMA->Destination(), Vector3{Police::kDiveOvershoot, 0, 0}), 0.3f);
      engine_->Frame(kFrame);
      EXPECT_TRUE(diver.AM->IsInState("Dive"));
    } else if (c.distance < Police::kDiveFrom) {
      // Too close: he runs onto the prisoner but neither lunges nor catches.
      Run(1.5);
      EXPECT_FALSE(diver.StopPoliceDive);
      EXPECT_FALSE(prisoner_->IsWasted);
      EXPECT_EQ(losses_->losses, 0);
    } else {
      // Further off he runs closer and lunges once within four units.
      EXPECT_TRUE(RunUntil(1.0, [&] { return diver.Dive; }));
      EXPECT_LE(Flat(diver.Object().Position(), prisoner_->Object().Position()), Police::kDiveTo + 1e-3f);
    }
  }
}

TEST_F(BossScene, TheDiversLungeCatchesWithoutTheBaton) {
  Police& diver = Begin(kDiver, {-3, 0, 0}, 90, {0, 0, 0});
  Character& prisoner = *prisoner_;
  diver.ChaseCharacter();
  ASSERT_TRUE(RunUntil(2.0, [&] { return prisoner.IsWasted; }));
  EXPECT_EQ(losses_->losses, 1);
  // Into the cage at once: no baton, no electric flash to come.
  EXPECT_FALSE(Active(diver.Matraque_Electrique));
  EXPECT_FALSE(prisoner.IsInvoking("ShowAnimationWasted"));
  EXPECT_FALSE(diver.Dive);
  EXPECT_FALSE(diver.StopPoliceDive);
  EXPECT_TRUE(diver.StopSearch);
  EXPECT_TRUE(diver.NMA->IsStopped());
  engine_->Frame(kFrame);
  EXPECT_TRUE(diver.AM->IsInState("Victory"));
}

TEST_F(BossScene, EverySixthLungeIsABigJumpThatLastsLonger) {
  Police& diver = Begin(kDiver, {0, 0, 0}, 0, {0, 0, 25});
  Character& prisoner = *prisoner_;
  prisoner.ActiveTornado = true;  // the tornado keeps every lunge from catching him
  for (int lunge = 0; lunge < 7; ++lunge) {
    SCOPED_TRACE(lunge);
    const bool big = lunge == 5;
    diver.PoliceDive(diver.Object().Position() + Vector3{0, 0, 2});
    EXPECT_EQ(diver.LengthAnimationDive, big ? 0 : (lunge + 1) % Police::kDivesPerBigJump);
    engine_->Frame(kFrame);
    EXPECT_TRUE(diver.AM->IsInState(big ? "Big Jump" : "Dive"));
    const double length = big ? Police::kBigJumpSeconds : Police::kDiveSeconds;
    Run(length - 0.1);
    EXPECT_TRUE(diver.Dive);
    ASSERT_TRUE(RunUntil(0.2, [&] { return !diver.Dive; }));
    // Back to the chase at running speed, on the standing layer, deciding again.
    EXPECT_TRUE(diver.Chase);
    EXPECT_FALSE(diver.StopSearch);
    EXPECT_TRUE(diver.AM->GetBool("IsRunning"));
    EXPECT_FLOAT_EQ(diver.NMA->Speed, diver.RunningSpeed);
    EXPECT_EQ(diver.Object().Layer(), Police::kLayerStanding);
  }
  EXPECT_FALSE(prisoner.IsWasted);
}

TEST_F(BossScene, DuringTheCooldownTheDiverCatchesByRunningUnlessTheTornadoSpins) {
  for (bool tornado : {false, true}) {
    SCOPED_TRACE(tornado);
    Reset();
    Police& diver = Begin(kDiver, {0, 0, 0}, 0, {0, 0, 25});
    Character& prisoner = *prisoner_;
    diver.PoliceDive(Vector3{2, 0, 0});
    ASSERT_TRUE(RunUntil(2.2, [&] { return !diver.Dive; }));
    ASSERT_TRUE(diver.StopPoliceDive);
    // Cooling down, with the prisoner suddenly at his side.
    prisoner.ActiveTornado = tornado;
    const Vector3 at = diver.Object().Position();
    prisoner.Object().SetPosition({at.x + 1.2f, 0, at.z});
    engine_->Frame(kFrame);
    EXPECT_EQ(prisoner.IsWasted, !tornado);
    EXPECT_FALSE(diver.Dive);
    if (tornado) {
      // The cooldown ends 5 s after the lunge: then he may lunge again.
      Run(Police::kDiveCooldown - 0.3);
      EXPECT_TRUE(diver.StopPoliceDive);
      EXPECT_TRUE(RunUntil(0.5, [&] { return !diver.StopPoliceDive; }));
    }
  }
}

TEST_F(BossScene, ADiverKnockedOutMidLungeStaysDown) {
  Police& diver = Begin(kDiver, {0, 0, 0}, 0, {0, 0, 25});
  diver.PoliceDive(Vector3{0, 0, 2});
  Run(0.5);
  diver.Death(&prisoner_->Object());
  EXPECT_TRUE(diver.DeathPolice);
  EXPECT_FALSE(diver.Dive);
  EXPECT_FALSE(diver.StopPoliceDive);
  Run(2.0);  // past the lunge's end
  EXPECT_FALSE(diver.Chase);
  EXPECT_TRUE(diver.StopSearch);
  EXPECT_EQ(diver.Object().Layer(), Police::kLayerKnockedOut);
}

// ---- The armoured officer -------------------------------------------------------------------------

TEST_F(BossScene, TheArmouredOfficerShedsHisArmourHitByHitAndFallsAtTheFourth) {
  Police& swat = Begin(kSwat, {0, 0, 0}, 0, {0, 0, -8});
  ASSERT_EQ(swat.Health, 3);
  ASSERT_EQ(swat.Swat_Props.size(), 4u);
  const std::vector<ObjectRef> worn = swat.Swat_Props;
  std::vector<Vector3> shedAt(worn.size());
  struct Hit {
    size_t piecesLeft;
    int health;
    bool down;
  };
  const Hit hits[] = {{3, 2, false}, {2, 1, false}, {0, 0, false}, {0, 0, true}};
  size_t shed = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    std::vector<Vector3> before;
    for (const ObjectRef& piece : worn) before.push_back(piece->Position());
    swat.Death(&prisoner_->Object());
    EXPECT_EQ(swat.Swat_Props.size(), hits[i].piecesLeft);
    EXPECT_EQ(swat.Health, hits[i].health);
    EXPECT_EQ(swat.DeathPolice, hits[i].down);
    // The pieces gone from the list fell off the figure, where they were, as loose bodies.
    for (size_t p = hits[i].piecesLeft; p < worn.size() - shed; ++p) {
      const SceneObject& piece = *worn[p];
      EXPECT_EQ(piece.Parent(), nullptr) << piece.Name();
      EXPECT_LT(Distance(piece.Position(), before[p]), 1e-4f) << piece.Name();
      ASSERT_NE(piece.GetComponent<Body>(), nullptr) << piece.Name();
      EXPECT_FALSE(piece.GetComponent<Body>()->Kinematic);
      ASSERT_NE(piece.GetComponent<MeshCollider>(), nullptr) << piece.Name();
      EXPECT_FALSE(piece.GetComponent<MeshCollider>()->Points.empty());
      EXPECT_TRUE(piece.ActiveInHierarchy());
      shedAt[p] = before[p];
    }
    for (size_t p = 0; p < hits[i].piecesLeft; ++p) EXPECT_TRUE(worn[p]->IsChildOf(swat.Object()));
    shed = worn.size() - hits[i].piecesLeft;
    if (!hits[i].down) {
      // Reeling: stopped for 1.5 s, then running again.
      EXPECT_TRUE(swat.StopSearch);
      EXPECT_FLOAT_EQ(swat.NMA->Speed, 0.0f);
      engine_->Frame(kFrame);
      EXPECT_TRUE(swat.AM->IsInState("Hit Swat 1") || swat.AM->IsInState("Hit Swat 2"));
      Run(Police::kSwatReelSeconds - 0.1);
      EXPECT_TRUE(swat.StopSearch);
      Run(0.15);
      EXPECT_FALSE(swat.StopSearch);
      EXPECT_FLOAT_EQ(swat.NMA->Speed, swat.RunningSpeed);
      EXPECT_TRUE(swat.AM->GetBool("IsRunning"));
    }
  }
  // The last two pieces, shed at the third hit, dropped to the ground by where they fell, not flung
  // away (the earlier ones are already sinking by now).
  Run(1.0);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_LT(worn[p]->Position().y, 0.6f) << worn[p]->Name();
    EXPECT_GT(worn[p]->Position().y, -0.2f) << worn[p]->Name();
    EXPECT_LT(Flat(worn[p]->Position(), shedAt[p]), 2.0f) << worn[p]->Name();
  }
  // Like the debris of a wall, they settle, sink and vanish.
  Run(12.0);
  for (const ObjectRef& piece : worn) EXPECT_FALSE(piece);
}

TEST_F(BossScene, TheArmourHitSoundPlaysAtMostOnceASecond) {
  Police& swat = Begin(kSwat, {0, 0, 0}, 0, {0, 0, -8});
  swat.Health = 10;
  ASSERT_TRUE(swat.AS);
  const double clip = swat.ClipSwat_Hit.Length();
  ASSERT_GT(clip, 0.0);
  ASSERT_LT(clip + 0.1, Police::kSwatClipGap);
  swat.Death(&prisoner_->Object());
  EXPECT_TRUE(swat.AS->IsPlaying());
  EXPECT_TRUE(swat.ActiveClip);
  Run(clip + 0.05);
  ASSERT_FALSE(swat.AS->IsPlaying());
  swat.Death(&prisoner_->Object());  // within the second: silent, though it reels again
  EXPECT_FALSE(swat.AS->IsPlaying());
  EXPECT_TRUE(swat.StopSearch);
  Run(Police::kSwatClipGap - clip);
  EXPECT_FALSE(swat.ActiveClip);
  swat.Death(&prisoner_->Object());
  EXPECT_TRUE(swat.AS->IsPlaying());
  EXPECT_EQ(swat.Health, 7);
}

TEST_F(BossScene, AReelThatEndsWhileHeLiesDoesNothing) {
  Police& swat = Begin(kSwat, {0, 0, 0}, 0, {0, 0, -8});
  swat.Health = 1;
  swat.Death(&prisoner_->Object());
  EXPECT_FALSE(swat.DeathPolice);
  Run(0.5);
  swat.Death(&prisoner_->Object());
  ASSERT_TRUE(swat.DeathPolice);
  Run(1.2);  // past the reel's end
  EXPECT_TRUE(swat.StopSearch);
  EXPECT_FALSE(swat.AM->GetBool("IsRunning"));
}

// ---- The templates ---------------------------------------------------------------------------------

TEST_F(BossScene, EachBossTemplateReadsAsItsOwnOfficer) {
  PatrolPoints({{0, 0, 20}});
  Police& diver = Officer({-4, 0, 0}, 0, kDiver);
  Police& swat = Officer({0, 0, 0}, 0, kSwat);
  Police& caller = Officer({4, 0, 0}, 0, kGhostCaller);
  Run(0.05);
  EXPECT_EQ(diver.Types, Police::Type::Boss_Dive);
  EXPECT_EQ(swat.Types, Police::Type::Boss_Swat);
  EXPECT_EQ(caller.Types, Police::Type::Boss_Ghost);
  for (const auto& [police, colour] : {std::pair{&diver, Color{0, 0, 0, 1}}, std::pair{&caller, Color{1, 0, 0, 1}}}) {
    ASSERT_GE(police->Clothes.size(), 4u);  // the whole uniform, arms and legs too
    for (const auto& part : police->Clothes) {
      ASSERT_TRUE(part);
      EXPECT_EQ(part->Color().r, colour.r);
      EXPECT_EQ(part->Color().g, colour.g);
      EXPECT_EQ(part->Color().b, colour.b);
    }
  }
  // The armour: the helmet picked is worn, its alternatives are not.
  ASSERT_EQ(swat.Swat_Accessories.size(), 3u);
  int shown = 0;
  for (const ObjectRef& helmet : swat.Swat_Accessories) {
    EXPECT_EQ(helmet->ActiveSelf(), helmet == swat.Swat_Props[0]);
    shown += helmet->ActiveSelf() ? 1 : 0;
  }
  EXPECT_EQ(shown, 1);
  for (const ObjectRef& piece : swat.Swat_Props) EXPECT_TRUE(piece->ActiveInHierarchy()) << piece->Name();
  // The ghost caller's ghosts.
  ASSERT_TRUE(caller.Point_Ghost);
  EXPECT_EQ(caller.Point_Ghost->ChildCount(), 3);
  EXPECT_TRUE(caller.Police_Ghost);
  EXPECT_TRUE(caller.FX_PoliceGhost);
}

// ---- The ghost caller ------------------------------------------------------------------------------

TEST_F(BossScene, TwoHitsStartTwoChainsOfGhostsBoundedByTheGhostPoints) {
  // The prisoner out of the hunting ghosts' reach in the time they are watched.
  Police& caller = Begin(kGhostCaller, {0, 0, 0}, 0, {0, 0, -28}, {{20, 0, 20}, {-20, 0, 20}});
  caller.Health = 5;  // stays up, so both chains run from the same officer
  caller.Death(&prisoner_->Object());
  Run(1.0);
  caller.Death(&prisoner_->Object());
  // Each ghost as it appears: when (seconds after the first hit), and turned 53 degrees from the
  // caller, who stood where it rises.
  std::vector<double> appeared;
  std::vector<const Ghost*> seen;
  double now = 1.0;
  for (int frame = 0; frame < 11 * 60; ++frame) {
    engine_->Frame(kFrame);
    now += kFrame;
    for (const Ghost* ghost : Ghosts()) {
      if (std::find(seen.begin(), seen.end(), ghost) != seen.end()) continue;
      seen.push_back(ghost);
      appeared.push_back(now);
      const Vector3 turned = Quaternion::Euler({0, caller.Object().LocalEulerAngles().y + Police::kGhostTurn, 0}) *
                             Vector3::Forward();
      EXPECT_GT(Dot(ghost->Object().Forward(), turned), 0.99f) << "ghost " << seen.size();
      EXPECT_LT(Flat(ghost->Object().Position(), caller.Object().Position()), 0.3f);
      EXPECT_NE(ghost->Object().GetComponentInChildren<ParticleEffect>(true), nullptr) << "its puff";
    }
  }
  // Chain one releases at 2 s and 7 s, chain two at 3 s; the fourth would pass the three points.
  const double expected[] = {2.0, 3.0, 7.0};
  ASSERT_EQ(appeared.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(appeared[i], expected[i], 0.05) << "ghost " << i;
  EXPECT_EQ(caller.LengthPoliceGhost, 3);
  // Only the first two hunt; the third patrols.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i]->Character.Get(), &prisoner_->Object());
    EXPECT_EQ(seen[i]->FollowCharacter, i < size_t(Police::kHuntingGhosts)) << "ghost " << i;
    EXPECT_EQ(seen[i]->Chase, i < size_t(Police::kHuntingGhosts)) << "ghost " << i;
  }
}

TEST_F(BossScene, TheKnockingHitReleasesGhostsToo) {
  Police& caller = Begin(kGhostCaller, {0, 0, 0}, 0, {0, 0, -25}, {{20, 0, 20}});
  caller.Death(&prisoner_->Object());
  ASSERT_TRUE(caller.DeathPolice);
  Run(1.9);
  EXPECT_TRUE(Ghosts().empty());
  Run(0.2);
  ASSERT_EQ(Ghosts().size(), 1u);
  EXPECT_TRUE(Ghosts()[0]->FollowCharacter);
}

}  // namespace
}  // namespace shackle
