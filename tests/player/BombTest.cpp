// The wrecking ball on its rope: following and swinging behind a running prisoner, settling at its
// height, what its contacts break (and when they break nothing), and letting go at the escape.
#include <gtest/gtest.h>

#include <cmath>

#include "BallFixture.h"
#include "enemies/Bricks.h"
#include "enemies/ExplosionForce.h"
#include "enemies/Police.h"
#include "enemies/PrisonAccessories.h"

namespace shackle::balltest {
namespace {

// Runs the real engine frame by frame: a test builds a prisoner, a target and a tied or loose
// ball, gives the ball a speed or walks the prisoner, then reads positions, flags, haptic pulses
// and counts of named objects. Tests that wipe the scene between cases destroy the live objects,
// run one frame without walking and call SetUp by hand, which puts a new hub in the fixture;
// MakePrisoner must then run again before anyone is walked. Gaps are measured with heights
// dropped, so a ball centre at 0.5 and feet at 0 add nothing to them.
float Horizontal(Vector3 a, Vector3 b) { return Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

// The test links nothing by hand: after Run(0.1), six frames, the rope, ball, prisoner and hub
// must have found each other.
TEST_F(BallScene, TheShippedBallAndChainAreTiedToThePrisonerAndTheBallsEndPiece) {
  SceneObject& body = MakePrisoner({0, 0, -4});
  Bomb& bomb = MakeBallOnChain({0, 0.5f, -5.5f});
  Run(0.1);
  Rope* rope = nullptr;
  for (SceneObject* o : engine.LiveObjects())
    if (auto* r = o->GetComponent<Rope>()) rope = r;
  ASSERT_NE(rope, nullptr);
  ASSERT_TRUE(rope->OR);
  EXPECT_EQ(rope->OPA_Character.Get(), body.FindChild("Connect"));
  ASSERT_TRUE(bomb.Connect);
  // The ball's end of the rope is a piece inside the ball, not the ball's root, so both the match
  // and the parentage are checked.
  EXPECT_EQ(rope->OPA_Bomb.Get(), bomb.Connect.Get());
  EXPECT_TRUE(bomb.Connect->IsChildOf(bomb.Object()));
  EXPECT_TRUE(rope->OR->IsTied());
  EXPECT_EQ(bomb.Character.Get(), &body);
  EXPECT_EQ(bomb.MG.Get(), hub);
  EXPECT_TRUE(bomb.AS);
  EXPECT_TRUE(bomb.ClipWalls);
  EXPECT_TRUE(bomb.ClipCage);
}

TEST_F(BallScene, TheChainIsDrawnAsOneLinkAlongEachPieceOfTheRope) {
  MakePrisoner({0, 0, 0});
  MakeBallOnChain({0, 0.5f, -1.5f});
  Rope* rope = nullptr;
  for (SceneObject* o : engine.LiveObjects())
    if (auto* r = o->GetComponent<Rope>()) rope = r;
  ASSERT_NE(rope, nullptr);
  // The velocity (4, 0, 3) has length 5, so 40 frames carry him about 3.3 units, more than the
  // chain's slack, and the rope is under load when it is measured.
  for (int i = 0; i < 40; ++i) Run(kFrame, {4, 0, 3});  // running and turning: the rope bends
  ASSERT_TRUE(rope->OR->IsTied());
  const std::vector<Vector3>& points = rope->OR->Points();
  // A rope of n points has n - 1 pieces. This must stop the test on a mismatch, because the loop
  // below reads points[i + 1].
  ASSERT_EQ(rope->Links().size(), points.size() - 1);
  for (size_t i = 0; i < rope->Links().size(); ++i) {
    SCOPED_TRACE(i);
    SceneObject* link = rope->Links()[i].Get();
    ASSERT_NE(link, nullptr);
    const auto* mesh = link->GetComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_FLOAT_EQ(mesh->Size.x, rope->OR->Thickness);
    // Its two ends (the unit cylinder's caps, one unit above and below its middle) sit on the points.
    Vector3 cap = link->Rotation() * Vector3{0, mesh->Size.y, 0};
    // The link's position is its middle and Size.y is half its length, so a piece 0.2 long has
    // Size.y 0.1. The lower cap must meet points[i] and the upper one points[i + 1], so a link
    // turned end for end fails too.
    EXPECT_LT((link->Position() - cap - points[i]).Length(), 1e-3f);
    EXPECT_LT((link->Position() + cap - points[i + 1]).Length(), 1e-3f);
  }
}

TEST_F(BallScene, ABallHoldsTheRopeSetByItsIndexEvenWhenMadeAfterTheRope) {
  MakePrisoner({0, 0, 0});
  // The extra boulder's order: each rope is made first and told its ball afterwards.
  SceneObject& ropeA = Make("level/ChainRope", {});
  // The index is set before any frame has run and before the ball it names exists.
  ropeA.Child(0)->GetComponent<Rope>()->LengthBall = 0;
  Bomb& first = *Make("level/Ball", {1, 0.5f, -1.5f}).GetComponent<Bomb>();
  SceneObject& ropeB = Make("level/ChainRope", {});
  ropeB.Child(0)->GetComponent<Rope>()->LengthBall = 1;
  Bomb& second = *Make("level/Ball", {-1, 0.5f, -1.5f}).GetComponent<Bomb>();
  Run(0.1);
  // Comparing with each ball's own end piece shows that the pairs did not cross: index 0 went to
  // the first ball made and index 1 to the second.
  EXPECT_EQ(ropeA.Child(0)->GetComponent<Rope>()->OPA_Bomb.Get(), first.Connect.Get());
  EXPECT_EQ(ropeB.Child(0)->GetComponent<Rope>()->OPA_Bomb.Get(), second.Connect.Get());
}

TEST_F(BallScene, TheBallFollowsARunningPrisonerWithinTheRopeAndASharpTurnSwingsIt) {
  SceneObject& runner = MakePrisoner({0, 0, 0});
  Bomb& bomb = MakeBallOnChain({0, 0.5f, -1.5f});
  SceneObject& ball = bomb.Object();
  Run(0.5);
  // The height checks further down rest on this lock, so the test stops here if the ball has not
  // settled.
  ASSERT_TRUE(Has(bomb.RB->Constraints, Freeze::PositionY)) << "the ball settles before the run";

  // Ends ~2 units apart at most; the ball's centre sits half a unit behind its end piece.
  const float reach = 2.0f + 0.5f + 0.3f + 0.15f;
  // A running maximum over both legs, so the limit of 2.95 units holds in every frame and not just
  // at the end. The 0.3 in that sum is how far the Connect point sits behind the prisoner.
  float farthest = 0.0f;
  for (int i = 0; i < 120; ++i) {
    Run(kFrame, {0, 0, 5});
    farthest = std::max(farthest, Horizontal(ball.Position(), runner.Position()));
  }
  EXPECT_LE(farthest, reach);
  // Two seconds at speed 5 bring the prisoner to z = 10; a ball at most 2.95 behind him is then
  // past 7.
  EXPECT_GT(ball.Position().z, 7.0f) << "dragged along, not left behind";
  EXPECT_LT(ball.Position().z, runner.Position().z) << "trailing behind";
  EXPECT_NEAR(ball.Position().y, 0.5f, 0.05f);

  // A hard turn to the right: the ball swings out sideways instead of staying on the old line.
  const float xBefore = ball.Position().x;
  // The peak is kept because the swing is brief, and the speed in the last frame could miss it.
  float sideways = 0.0f;
  for (int i = 0; i < 60; ++i) {
    Run(kFrame, {5, 0, 0});
    sideways = std::max(sideways, std::abs(bomb.RB->Velocity().x));
    farthest = std::max(farthest, Horizontal(ball.Position(), runner.Position()));
  }
  EXPECT_GT(ball.Position().x - xBefore, 2.0f);
  EXPECT_GT(sideways, 2.0f);
  EXPECT_LE(farthest, reach);
  EXPECT_NEAR(ball.Position().y, 0.5f, 0.05f);
}

TEST_F(BallScene, ADroppedBallLocksItsHeightOnceItStopsFalling) {
  struct Case {
    bool freezeRotation;
    Freeze atCreation, settled;
  };
  const Case cases[] = {
      {false, Freeze::None, Freeze::PositionY},
      {true, Freeze::RotationX | Freeze::RotationZ, Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freezeRotation);
    SceneObject& runner = MakePrisoner({3, 0, 0});
    SceneObject& o = engine.CreateObject("Dropped");
    // The object stays inactive until FreezRotation is set, so the component starts with the value
    // of this case.
    o.SetActive(false);
    o.SetPosition({0, 3, 0});
    o.AddComponent<Body>();
    o.AddComponent<SphereCollider>().Radius = 0.5f;
    Bomb& bomb = o.AddComponent<Bomb>();
    bomb.FreezRotation = c.freezeRotation;
    o.SetActive(true);
    // No frame has run yet: the constraints at creation are applied by the activation itself.
    EXPECT_EQ(bomb.RB->Constraints, c.atCreation);
    Run(0.2);
    EXPECT_FALSE(Has(bomb.RB->Constraints, Freeze::PositionY)) << "still falling after the settle delay";
    Run(1.5);
    EXPECT_EQ(bomb.RB->Constraints, c.settled);
    EXPECT_FALSE(bomb.StopVelocity);
    const float locked = o.Position().y;
    // The ground's top is at y = 0 (centre -0.5, height 1), so a resting ball of radius 0.5 has
    // its centre at 0.5.
    EXPECT_NEAR(locked, 0.5f, 0.15f) << "locked on the ground, not in the air";
    SceneObject* point = runner.FindChild("PointChildBall");
    // The prisoner's point takes the ball's offset from him: a ball at (0, 0.5, 0) and a prisoner
    // at (3, 0, 0) give (-3, 0.5, 0).
    EXPECT_TRUE(Near(point->LocalPosition(), o.Position() - runner.Position(), 0.05f));
    // Pushed hard, upwards too, it slides along at that height.
    bomb.RB->SetVelocity({4, 6, 0});
    Run(0.5);
    EXPECT_GT(o.Position().x, 0.5f);
    // The upward 6 must have no effect, since the height is frozen; the tolerance is far tighter
    // than for the first landing.
    EXPECT_NEAR(o.Position().y, locked, 1e-3f);
    engine.Destroy(&o);
    engine.Destroy(&runner);
    // One frame lets the destruction finish before the next case makes its own prisoner and ball.
    Run(kFrame);
  }
}

// The setting goes off, on and off again on one ball, so a source that read it only at the start
// would fail. One frame must be enough for each change.
TEST_F(BallScene, TheBallsSourceFollowsTheSoundSetting) {
  Bomb& bomb = MakeLooseBall({0, 0.5f, 0});
  const struct {
    int sound;
    bool muted;
  } cases[] = {{0, true}, {1, false}, {0, true}};
  for (const auto& c : cases) {
    Saved(engine).SetInt("Sound", c.sound);
    Run(kFrame);
    EXPECT_EQ(bomb.AS->Mute, c.muted) << c.sound;
  }
}

// A wall of three bricks ahead of a ball rolling at it.
class WallHitScene : public BallScene {
 protected:
  // The bricks are plain children at x = -1, 0 and 1 with no body or Bricks component of their
  // own, so finding those on them later proves that the burst added them.
  SceneObject& MakeWall(Vector3 at) {
    SceneObject& wall = engine.CreateObject("Wall");
    wall.SetTag("Bricks");
    wall.SetPosition(at);
    wall.AddComponent<BoxCollider>().Size = {3, 2, 0.5f};
    wall.AddComponent<ExplosionForce>().Force = 30;
    for (int i = 0; i < 3; ++i) {
      SceneObject& brick = engine.CreateObject("Brick", &wall);
      brick.SetLocalPosition({float(i) - 1.0f, 0.5f, 0});
    }
    return wall;
  }
};

TEST_F(WallHitScene, AHitBurstsAWallOnlyOncePlayHasStarted) {
  for (bool started : {false, true}) {
    SCOPED_TRACE(started);
    MakePrisoner({0, 0, -20});
    // SetUp replaces the hub after each pass, so the flag is set anew through the member.
    hub->StartGame = started;
    SceneObject& wall = MakeWall({0, 1, 3});
    Bomb& bomb = MakeLooseBall({0, 0.5f, 0});
    Run(kFrame);
    bomb.RB->SetVelocity({0, 0, 10});
    // Weak: the burst may remove the collider, and a removed one must not be read.
    Ref<BoxCollider> box(wall.GetComponent<BoxCollider>());
    ASSERT_TRUE(box);
    bool wentAtOnce = false;
    // Leaving in the frame the collider goes lets the checks see the burst as it happens. The ball
    // touches the wall once its centre reaches 3 - 0.25 - 0.5 = 2.25, about 14 frames at speed 10,
    // so 60 frames are ample.
    for (int i = 0; i < 60 && !wentAtOnce; ++i) {
      Run(kFrame);
      wentAtOnce = !box || !box->Enabled();
    }
    EXPECT_EQ(wentAtOnce, started);
    // A wall that has burst has given up its children; one that has not still holds all three.
    EXPECT_EQ(wall.ChildCount(), started ? 0 : 3);
    int loose = 0;
    for (SceneObject* o : engine.LiveObjects())
      if (o->Name() == "Brick" && o->GetComponent<Bricks>() && o->GetComponent<Body>() && !o->Parent()) ++loose;
    EXPECT_EQ(loose, started ? 3 : 0);
    EXPECT_EQ(CountNamed("Smoke"), started ? 1 : 0);
    EXPECT_EQ(haptics.Count("Medium"), started ? 1 : 0);
    EXPECT_EQ(bomb.AS->IsPlaying(), started);
    // Before play the ball simply bounces off the standing wall.
    if (!started) {
      EXPECT_LT(bomb.Object().Position().z, 3.0f);
    }
    for (SceneObject* o : engine.LiveObjects()) engine.Destroy(o);
    Run(kFrame);
    // The haptic log belongs to the fixture and outlives the scene, so pulses of this pass would
    // be counted in the next.
    haptics.pulses.clear();
    SetUp();
  }
}

// What each kind of thing does when the rolling ball strikes it during play.
TEST_F(BallScene, EachTaggedThingReactsToTheBallInItsOwnWay) {
  // Each row gives the pulses and the break-up for one tag. What is peculiar to cages and doors is
  // checked separately after the run.
  struct Case {
    const char* tag;
    float speed;
    int mediumPulses, heavyPulses;
    bool piecesLoose;  // its child became a loose piece
    bool objectGone;   // destroyed within the second
  };
  const Case cases[] = {
      {"Tower", 8, 1, 0, true, false},
      {"Prison_Accessories", 8, 0, 1, true, true},
      {"Cage", 8, 1, 0, false, false},
      {"Cage", 2, 0, 0, false, false},  // a gentle touch of a cage does not ring it
      {"Door", 8, 0, 0, false, false},
      {"Untagged", 8, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.speed));
    // Off to the side, so a door blown from where he stands goes sideways, not along the ball's path.
    MakePrisoner({-20, 0, 2});
    hub->StartGame = true;
    SceneObject& target = engine.CreateObject("Target");
    target.SetTag(c.tag);
    target.SetPosition({0, 1, 2});
    target.AddComponent<BoxCollider>().Size = {3, 2, 0.5f};
    // The door starts held in place by a kinematic body, so that its release can be seen below.
    if (std::string(c.tag) == "Door") target.AddComponent<Body>().Kinematic = true;
    if (std::string(c.tag) == "Prison_Accessories") target.AddComponent<PrisonAccessories>();
    SceneObject& piece = engine.CreateObject("Piece", &target);
    piece.SetLocalPosition({0, 0.5f, 0});
    Bomb& bomb = MakeLooseBall({0, 0.5f, 0});
    Run(kFrame);
    bomb.RB->SetVelocity({0, 0, c.speed});
    // The ball has 1.25 units to cover before contact (2 - 0.25 - 0.5). That takes about 0.16 s at
    // speed 8 and 0.63 s at speed 2, so even the gentle touch falls within the second.
    Run(1.0);

    EXPECT_EQ(haptics.Count("Medium"), c.mediumPulses);
    EXPECT_EQ(haptics.Count("Heavy"), c.heavyPulses);
    // A loose piece must have both gained the component and left its parent; either one alone does
    // not count.
    EXPECT_EQ(piece.GetComponent<Bricks>() != nullptr && !piece.Parent(), c.piecesLoose);
    EXPECT_EQ(CountNamed("Target"), c.objectGone ? 0 : 1);
    const bool isCage = std::string(c.tag) == "Cage";
    // Copies carry the name of their prototype, and the prototype is not counted, so zero here
    // means that no spark was made.
    EXPECT_EQ(CountNamed("Spark"), isCage && c.mediumPulses > 0 ? 1 : 0);
    if (isCage) {
      EXPECT_EQ(bomb.AS->IsPlaying(), c.mediumPulses > 0) << "the cage sound";
    }
    if (std::string(c.tag) == "Door") {
      EXPECT_TRUE(target.CompareTag("Untagged"));
      EXPECT_FALSE(target.GetComponent<Body>()->Kinematic);
      // The prisoner stands at x = -20 with the same z as the door, so a push away from him points
      // along +x, while the ball travels along +z.
      EXPECT_GT(target.Position().x, 0.1f) << "pushed away from the prisoner";
    }
    for (SceneObject* o : engine.LiveObjects()) engine.Destroy(o);
    Run(kFrame);
    haptics.pulses.clear();
    SetUp();
  }
}

// An officer in the ball's way, and when a strike counts.
TEST_F(BallScene, AStrikeKnocksAnOfficerOutOnlyWhenItShould) {
  // The first row is the only one that ends in a knockout. Each later row spoils one condition of
  // it, so a failure names the rule that broke.
  struct Case {
    const char* name;
    float speed;
    bool started, lost, won, released;
    bool knockedOut;
  };
  const Case cases[] = {
      {"fast ball in play", 8, true, false, false, false, true},
      {"before play", 8, false, false, false, false, false},
      {"level lost", 8, true, true, false, false, false},
      {"prisoner won", 8, true, false, true, false, false},
      {"rope released", 8, true, false, false, true, false},
      {"slow ball", 0.3f, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakePrisoner({0, 0, -20});
    prisoner->Win = c.won;
    SceneObject& officerObject = engine.CreateObject("Officer");
    officerObject.SetTag("Police");
    // Ball and capsule touch at about 0.5 + 0.3 = 0.8 apart. The slow ball starts 0.05 short of
    // that and needs about 0.17 s, the fast one 1.2 short and needs 0.15 s, so both arrive within
    // the half second.
    officerObject.SetPosition({0, 0.9f, c.speed > 1 ? 2.0f : 0.85f});
    auto& capsule = officerObject.AddComponent<CapsuleCollider>();
    capsule.Radius = 0.3f;
    Police& officer = officerObject.AddComponent<Police>();
    SceneObject& other = engine.CreateObject("Other officer");
    other.SetTag("Police");
    other.SetPosition({20, 0.9f, 20});
    other.AddComponent<CapsuleCollider>();
    // The second officer is in the ball's list but out of its way, which shows that a strike
    // affects only the one who was hit.
    Police& bystander = other.AddComponent<Police>();
    Bomb& bomb = MakeLooseBall({0, 0.5f, 0});
    bomb.UnConnect = c.released;
    Run(kFrame);
    hub->StartGame = c.started;
    hub->Lose = c.lost;
    EXPECT_EQ(bomb.AllPolice.size(), 2u);
    bomb.RB->SetVelocity({0, 0, c.speed});
    Run(0.5);

    EXPECT_EQ(officer.DeathPolice, c.knockedOut);
    EXPECT_FALSE(bystander.DeathPolice);
    EXPECT_EQ(haptics.Count("Medium"), c.knockedOut ? 1 : 0);
    // The officer had no health left to absorb the blow, so no puff.
    EXPECT_EQ(CountNamed("Puff"), 0);
    for (SceneObject* o : engine.LiveObjects()) engine.Destroy(o);
    Run(kFrame);
    haptics.pulses.clear();
    SetUp();
  }
}

TEST_F(BallScene, AnOfficerWithHealthLeftGetsThePuffAndIsStruckOnlyWhileStanding) {
  MakePrisoner({0, 0, -20});
  hub->StartGame = true;
  SceneObject& officerObject = engine.CreateObject("Officer");
  officerObject.SetTag("Police");
  officerObject.SetPosition({0, 0.9f, 2});
  officerObject.AddComponent<CapsuleCollider>().Radius = 0.3f;
  Police& officer = officerObject.AddComponent<Police>();
  // The blow uses up this one point: health goes from 1 to 0, the puff appears and he stays up.
  // With none left, as in the test above, the same blow knocks him out without a puff.
  officer.Health = 1;
  Bomb& bomb = MakeLooseBall({0, 0.5f, 0});
  Run(kFrame);
  bomb.RB->SetVelocity({0, 0, 8});
  // The run goes on after the contact; a second counted strike would find him at 0 and knock him
  // out.
  Run(0.5);
  EXPECT_EQ(CountNamed("Puff"), 1);
  EXPECT_EQ(officer.Health, 0);
  EXPECT_FALSE(officer.DeathPolice);
}

TEST_F(BallScene, LettingGoOfTheRopeLeavesTheBallBehind) {
  // The pass without letting go is the control: the same run must keep the ball close.
  for (bool letGo : {false, true}) {
    SCOPED_TRACE(letGo);
    SceneObject& runner = MakePrisoner({0, 0, 0});
    Bomb& bomb = MakeBallOnChain({0, 0.5f, -1.5f});
    Run(0.5);
    // The end piece is taken before the release, so the checks do not depend on what the ball's
    // own reference holds afterwards.
    SceneObject* end = bomb.Connect.Get();
    if (letGo) bomb.UnConnectRope();
    // He runs 10 units in this time. A ball that stayed put would end about 11.5 behind, so the
    // limit of 6 leaves room for it to glide on.
    Run(2.0, {0, 0, 5});
    const float gap = Horizontal(bomb.Object().Position(), runner.Position());
    if (letGo) {
      // Once let go, the end piece is a root object with its own body and an enabled collider, no
      // longer a part of the ball.
      EXPECT_EQ(end->Parent(), nullptr);
      EXPECT_NE(end->GetComponent<Body>(), nullptr);
      EXPECT_TRUE(end->GetComponent<BoxCollider>()->Enabled());
      EXPECT_GT(gap, 6.0f) << "the ball no longer hangs on the rope";
    } else {
      EXPECT_TRUE(end->IsChildOf(bomb.Object()));
      EXPECT_LT(gap, 3.0f);
    }
    for (SceneObject* o : engine.LiveObjects()) engine.Destroy(o);
    Run(kFrame);
    SetUp();
  }
}

}  // namespace
}  // namespace shackle::balltest
