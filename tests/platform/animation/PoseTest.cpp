// Procedural posing: keyframe sampling, the pose file's checks, and rigs built from plain objects
// posed by the shipped controllers and poses (walking swings the legs, wasted lies, sitting bends).
#include <gtest/gtest.h>

#include <algorithm>

#include "AnimationTestUtil.h"

namespace shackle {
namespace {

using testing::BuildRig;
using testing::kFrame;
using testing::Rig;
using testing::RunSeconds;
using testing::SwingForward;

// Checks posing from the bottom up: key sampling and pose file reading need no engine, then whole
// rigs are stepped frame by frame in one. Tests on the shipped data name the animation folder
// first, build a rig, run a frame, set an Animator parameter and run on before measuring. The
// parameter selects the Animator's state, and CharacterPose turns that state into part rotations
// and positions. These tests measure against thresholds rather than exact poses, so the data can
// be tuned within them; the hand-made library is checked against exact values.
TEST(PoseKeys, SampleInterpolatesAndHoldsTheEnds) {
  std::vector<PoseKey> keys = {{0.25f, {0, 0, 0}}, {0.5f, {40, 0, -20}}, {1.0f, {0, 10, 0}}};
  struct Case {
    float t;
    Vector3 expected;
  };
  // Times before the first key or after the last take that key's value. Between keys the blend is
  // linear: 0.375 is halfway from 0.25 to 0.5, so {0, 0, 0} and {40, 0, -20} give {20, 0, -10}.
  const Case cases[] = {
      {0.0f, {0, 0, 0}},     {0.25f, {0, 0, 0}},      {0.375f, {20, 0, -10}}, {0.5f, {40, 0, -20}},
      {0.75f, {20, 5, -10}}, {1.0f, {0, 10, 0}},      {1.5f, {0, 10, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(SampleKeys(keys, c.t), c.expected)) << "t = " << c.t;
  EXPECT_EQ(SampleKeys({}, 0.5f), Vector3::Zero());
}

TEST(PoseLibrary, BadPoseFilesAreRefusedAtTheirLine) {
  struct Case {
    const char* what;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"a key outside 0..1", "{\"poses\": {\"Walk\": {\"LegL\": {\"rotation\":\n [[0, 1, 2, 3],\n [1.5, 0, 0, 0]]}}}}",
       "poses.json:3: a key's time is normalised"},
      {"a short key", "{\"poses\": {\"Walk\": {\"LegL\": {\n\"rotation\": [[0, 1, 2]]}}}}", "poses.json:2: a key is [t, x, y, z]"},
      {"times going back", "{\"poses\": {\"Walk\": {\"LegL\": {\"position\":\n [[0.5, 0, 0, 0], [0.5, 0, 1, 0]]}}}}",
       "poses.json:2: key times must increase"},
      {"an unknown channel", "{\"poses\": {\"Walk\": {\"LegL\": {\n\"scale\": [[0, 1, 1, 1]]}}}}",
       "poses.json:2: unknown key \"scale\""},
      {"a part that is not an object", "{\"poses\": {\"Walk\": {\n\"LegL\": 3}}}", "poses.json:2: part \"LegL\""},
      {"no poses", "{\"pose\": {}}", "poses.json:1: expected {\"poses\""},
  };
  for (const Case& c : cases) {
    DataNode node;
    std::string error;
    // Each text must parse as plain data first, so that the refusal below comes from the library's
    // own checks and not from the parser.
    ASSERT_TRUE(ParseData(c.text, "poses.json", node, error)) << c.what << ": " << error;
    PoseLibrary library;
    EXPECT_FALSE(library.Read(node, "poses.json", error)) << c.what;
    // rfind from position 0 matches only at the start, so a message may go on after the expected
    // words.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << "\n  got: " << error;
    // A refused file must leave no poses behind, not even ones read before the fault.
    EXPECT_EQ(library.Size(), 0u);
  }
}

class RigTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.Service<AnimationService>().SetFolder(testing::AnimationFolder()); }
  // Googletest makes a new fixture for each test, so no state passes between tests, but the cases
  // looped over inside one test share this engine.
  Engine engine;
};

// Every walk and run the game sets swings the two legs in opposite phase, and far enough to see.
TEST_F(RigTest, WalkingAndRunningSwingTheLegsInOppositePhase) {
  struct Case {
    const char* controller;
    const char* parameter;
  };
  const Case cases[] = {{"officer", "Walking"},          {"officer", "IsRunning"},        {"prisoner", "IsRunning"},
                        {"officer", "Walking With RPG"}, {"officer", "Running With RPG"}, {"officer", "Running ARC"}};
  for (const Case& c : cases) {
    Rig rig = BuildRig(engine, c.controller);
    engine.Frame(kFrame);
    rig.animator->SetBool(c.parameter, true);
    RunSeconds(engine, 0.5);  // past the cross-fade
    // Both start at zero, so a leg that swings to one side only fails one of the two limits below.
    float most = 0.0f, least = 0.0f;
    int opposite = 0, samples = 0;
    for (int i = 0; i < 120; ++i) {
      engine.Frame(kFrame);
      float left = SwingForward(*rig.legL), right = SwingForward(*rig.legR);
      most = std::max(most, left);
      least = std::min(least, left);
      // Near the crossing both angles are small and their signs say little, so a frame counts only
      // when one leg is past 5 degrees. Left 6 and right -4 count as opposite; left 3 and right 2
      // are skipped.
      if (std::fabs(left) > 5.0f || std::fabs(right) > 5.0f) {
        ++samples;
        if (left * right < 0.0f) ++opposite;
      }
    }
    std::string what = std::string(c.controller) + " " + c.parameter + " in " + rig.animator->CurrentState();
    EXPECT_GT(most, 15.0f) << what << ": the left leg swings forward";
    EXPECT_LT(least, -15.0f) << what << ": and back";
    // Over half of the 120 frames must count, or the comparison below could pass with 0 equal to
    // 0.
    EXPECT_GT(samples, 60) << what;
    EXPECT_EQ(opposite, samples) << what << ": one leg forward while the other is back";
    engine.Destroy(rig.root);
    engine.Frame(kFrame);
  }
}

// The body's long axis points along its local up; lying is that axis near the ground plane.
TEST_F(RigTest, WastedAndKnockedOutCharactersLieDown) {
  // A row fills in either the bool or the trigger and leaves the other null, which skips it.
  struct Case {
    const char* controller;
    const char* bool_;
    const char* trigger;
  };
  const Case cases[] = {{"prisoner", "Wasted", nullptr}, {"prisoner", "Wasted With Trawl", nullptr},
                        {"officer", nullptr, "RagDoll"}};
  for (const Case& c : cases) {
    Rig rig = BuildRig(engine, c.controller);
    engine.Frame(kFrame);
    float standingHead = rig.head->Position().y;
    // Proves the rig stood tall to begin with, so the low head measured later means it really
    // fell.
    EXPECT_GT(standingHead, 1.4f);
    if (c.bool_) rig.animator->SetBool(c.bool_, true);
    if (c.trigger) rig.animator->SetTrigger(c.trigger);
    RunSeconds(engine, 1.0);
    std::string what = std::string(c.controller) + " in " + rig.animator->CurrentState();
    Vector3 spine = rig.body->Up();
    // For a unit axis, a height under 0.5 means less than 30 degrees from the ground plane; the
    // absolute value accepts a tilt either way.
    EXPECT_LT(std::fabs(spine.y), 0.5f) << what << ": the body lies (spine " << spine.x << ", " << spine.y << ", "
                                         << spine.z << ")";
    EXPECT_LT(rig.head->Position().y, 0.7f) << what << ": the head is near the ground";
    engine.Destroy(rig.root);
    engine.Frame(kFrame);
  }
}

TEST_F(RigTest, SittingBendsTheLegsForward) {
  Rig rig = BuildRig(engine, "prisoner");
  engine.Frame(kFrame);
  float standingHips = rig.hips->Position().y;
  rig.animator->SetBool("Sitting", true);
  RunSeconds(engine, 1.0);
  // Stops here if the state is wrong, since the angles below would then describe some other pose.
  ASSERT_EQ(rig.animator->CurrentState(), "Sitting");
  EXPECT_GT(SwingForward(*rig.legL), 60.0f);
  EXPECT_GT(SwingForward(*rig.legR), 60.0f);
  EXPECT_LT(rig.hips->Position().y, standingHips - 0.2f) << "the seat is lower than standing hips";
  // 0.8 allows the back to lean about 37 degrees from vertical.
  EXPECT_GT(rig.body->Up().y, 0.8f) << "the back stays upright";
}

TEST_F(RigTest, StateChangesCrossFade) {
  Rig rig = BuildRig(engine, "prisoner");
  rig.pose->Fade = 0.25f;
  engine.Frame(kFrame);
  rig.animator->SetBool("Sitting", true);
  // 0.1 s is 40% of the 0.25 s fade, so the legs should be caught between standing and seated. The
  // further 0.5 s takes the rig well past the fade for the comparison.
  RunSeconds(engine, 0.1);
  float partWay = SwingForward(*rig.legL);
  RunSeconds(engine, 0.5);
  float seated = SwingForward(*rig.legL);
  EXPECT_GT(partWay, 5.0f) << "the legs have started to bend";
  EXPECT_LT(partWay, seated - 10.0f) << "but not snapped to the seated pose";
}

TEST_F(RigTest, APausedGameHoldsThePose) {
  Rig rig = BuildRig(engine, "officer");
  engine.Frame(kFrame);
  rig.animator->SetBool("Walking", true);
  // Runs past the blend into the walk, so the held rotation comes from a moving pose and the later
  // check can see it change.
  RunSeconds(engine, 0.6);
  Quaternion held = rig.legL->LocalRotation();
  engine.SetTimeScale(0.0f);
  RunSeconds(engine, 0.5);
  EXPECT_TRUE(Near(rig.legL->LocalRotation(), held, 1e-3f));
  engine.SetTimeScale(1.0f);
  RunSeconds(engine, 0.2);
  EXPECT_FALSE(Near(rig.legL->LocalRotation(), held, 1.0f)) << "and walks on once play resumes";
}

// A hand-made library and controller: a pose moves only what it names, the rest goes back to rest, and
// parts a rig lacks are skipped.
TEST_F(RigTest, PartsAPoseDoesNotMoveReturnToRest) {
  DataNode node;
  std::string error;
  ASSERT_TRUE(ParseData(R"({"poses": {
      "Wave": {"ArmL": {"rotation": [[0, 0, 0, 90]]}, ".": {"position": [[0, 0, 1, 0]]},
               "Tail": {"rotation": [[0, 45, 0, 0]]}},
      "Still": {}}})", "poses.json", node, error)) << error;
  PoseLibrary library;
  ASSERT_TRUE(library.Read(node, "poses.json", error)) << error;
  auto& service = engine.Service<AnimationService>();
  service.SetPoses(std::move(library));
  service.AddController(testing::Define("waver", R"({"triggers": ["Stop"],
      "states": [{"name": "Wave", "length": 1}, {"name": "Still", "length": 1}],
      "transitions": [{"from": "Wave", "to": "Still", "triggers": ["Stop"], "fade": 0}]})"));

  SceneObject& root = engine.CreateObject("Waver");
  // Away from the origin, so an offset can be told from an absolute position: "." names the posed
  // object itself, and its key {0, 1, 0} must give (5, 1, 0), not (0, 1, 0).
  root.SetLocalPosition({5, 0, 0});
  SceneObject& arm = engine.CreateObject("ArmL", &engine.CreateObject("Body", &root));
  // A rest position other than zero shows that the arm returns to where it was placed, not to its
  // parent's origin.
  arm.SetLocalPosition({-0.3f, 0.5f, 0});
  root.AddComponent<Animator>().Controller = "waver";
  CharacterPose& pose = root.AddComponent<CharacterPose>();
  RunSeconds(engine, 0.2);
  EXPECT_EQ(pose.BoundParts(), 2) << "the arm and the object itself; there is no tail";
  EXPECT_EQ(pose.Part("ArmL"), &arm);
  EXPECT_EQ(pose.Part("Tail"), nullptr);
  EXPECT_TRUE(Near(arm.LocalRotation(), Quaternion::Euler(0, 0, 90), 0.1f));
  EXPECT_TRUE(Near(root.LocalPosition(), Vector3(5, 1, 0)));

  // This transition has a fade of 0 and "Still" names no parts, so a short run is enough to bring
  // everything back to rest.
  root.GetComponent<Animator>()->SetTrigger("Stop");
  RunSeconds(engine, 0.1);
  EXPECT_TRUE(Near(arm.LocalRotation(), Quaternion::Identity(), 0.1f));
  EXPECT_TRUE(Near(arm.LocalPosition(), Vector3(-0.3f, 0.5f, 0)));
  EXPECT_TRUE(Near(root.LocalPosition(), Vector3(5, 0, 0)));
}

}  // namespace
}  // namespace shackle

namespace shackle {
namespace {

// Something else moves the character's root each frame (its agent, its body, the game); posing must
// keep the root where it was moved, not pull it back to where it stood when the pose began.
class Walker : public Component {
 public:
  void OnFrame() override { Object().Translate({0, 0, 3.0f * DeltaTime()}, true); }
};

TEST(RigMovedByOthers, PosingKeepsTheRootWhereItWasMoved) {
  Engine engine;
  // This test does not use the RigTest fixture, so it must name the folder itself before building
  // the rig.
  engine.Service<AnimationService>().SetFolder(testing::AnimationFolder());
  testing::Rig rig = testing::BuildRig(engine, "officer");
  rig.root->AddComponent<Walker>();
  engine.Frame(testing::kFrame);
  rig.animator->SetBool("Walking", true);
  // Taken after the first frame, so movement made before the measured run does not count.
  float startZ = rig.root->Position().z;
  testing::RunSeconds(engine, 2.0);
  // 3 units a second for 2 s gives 6; a root pulled back to its starting place each frame would
  // stay near 0.
  EXPECT_NEAR(rig.root->Position().z - startZ, 6.0f, 0.3f) << "the root walked on";
}

}  // namespace
}  // namespace shackle
