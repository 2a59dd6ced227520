// The Animator's logic: parameters and triggers drive transitions, states end and call operations by
// name, and the controller follows the scaled frame clock and its own on/off switch.
#include <gtest/gtest.h>

#include "AnimationTestUtil.h"

namespace shackle {
namespace {

using testing::Define;
using testing::kFrame;
using testing::RunSeconds;

// An officer-like controller small enough to reason about frame by frame.
const char* kOfficer = R"({
  "bools": ["Walking", "IsRunning"],
  "triggers": ["RagDoll", "Getting Up", "Matraque"],
  "states": [
    {"name": "Idle", "length": 1.0, "loop": true},
    {"name": "Walk", "length": 1.0, "loop": true},
    {"name": "Run", "length": 0.5, "loop": true},
    {"name": "Lying", "length": 1.0, "loop": false, "end": ["GettingUp"]},
    {"name": "Getting Up", "length": 0.5, "loop": false},
    {"name": "Swing", "length": 0.5, "loop": false}
  ],
  "transitions": [
    {"from": ["Idle", "Run"], "to": "Walk", "when": {"Walking": true, "IsRunning": false}},
    {"from": ["Idle", "Walk"], "to": "Run", "when": {"IsRunning": true}},
    {"from": ["Walk", "Run"], "to": "Idle", "when": {"Walking": false, "IsRunning": false}},
    {"from": "*", "to": "Lying", "triggers": ["RagDoll"]},
    {"from": "*", "to": "Swing", "triggers": ["Matraque"]},
    {"from": "Lying", "to": "Getting Up", "triggers": ["Getting Up"]},
    {"from": "Getting Up", "to": "Idle", "atEnd": true},
    {"from": "Swing", "to": "Idle", "atEnd": true}
  ]
})";

// Has the lying state's end operation, as the officer does; optionally rises as the officer does.
class Sleeper : public Component {
 public:
  // Counts the calls of GettingUp. The tests read it to tell how often the lying state reached its
  // end, since the Animator itself keeps no such number in view here.
  int calls = 0;
  // Off by default, so the controller stays in "Lying" and the calls can be counted without a
  // transition taking it away.
  bool rise = false;
  // "Lying" lists this name in its "end" array, and the Animator reaches the method through the
  // name registered in Describe. Renaming it here without changing the JSON would leave the state
  // with no receiver.
  void GettingUp() {
    ++calls;
    // The spelling matters: "GettingUp" is the operation, while "Getting Up" is the trigger and
    // also a state. With rise set, the component needs an Animator on its own object, because the
    // result of the lookup is used directly.
    if (rise) Object().GetComponent<Animator>()->SetTrigger("Getting Up");
  }
  static void Describe(ClassBuilder<Sleeper>& c) { SHACKLE_OPERATION(c, GettingUp); }
};
SHACKLE_COMPONENT(Sleeper)

// Has operations, but not the one the state calls.
class Bystander : public Component {
 public:
  // Expected to stay 0 in every test that uses it. A count above 0 would mean an end had called an
  // operation the state does not name.
  int calls = 0;
  void Other() { ++calls; }
  static void Describe(ClassBuilder<Bystander>& c) { SHACKLE_OPERATION(c, Other); }
};
SHACKLE_COMPONENT(Bystander)

class AnimatorTest : public ::testing::Test {
 protected:
  // Registers the definition under the same name that Make assigns to Controller. The test
  // framework builds a new fixture for each test, so every test gets its own engine and its own
  // copy of this setup.
  void SetUp() override { engine.Service<AnimationService>().AddController(Define("officer-test", kOfficer)); }
  // The object keeps the component; callers only borrow the reference. Setting Controller is
  // enough to get going, as the first test reads "Idle" before a single frame has run.
  Animator& Make(SceneObject& object) {
    Animator& a = object.AddComponent<Animator>();
    a.Controller = "officer-test";
    return a;
  }
  Engine engine;
};

TEST_F(AnimatorTest, BoolsDriveTheLocomotionStates) {
  Animator& am = Make(engine.CreateObject("Police"));
  EXPECT_EQ(am.CurrentState(), "Idle");
  struct Step {
    bool walking, running;
    const char* expected;
  };
  // The rows are one continuous walk, so their order matters. Row 3 stays in "Run" because leaving
  // for "Walk" needs Walking and leaving for "Idle" needs IsRunning off. Row 6 goes from "Idle"
  // straight to "Run" without passing through "Walk". The last row repeats its predecessor to show
  // that unchanged values cause no move.
  const Step steps[] = {
      {true, false, "Walk"}, {true, true, "Run"},   {false, true, "Run"},  {true, false, "Walk"},
      {false, false, "Idle"}, {false, true, "Run"}, {false, false, "Idle"}, {false, false, "Idle"},
  };
  for (const Step& s : steps) {
    am.SetBool("Walking", s.walking);
    am.SetBool("IsRunning", s.running);
    // A single frame must be enough for each change, so a transition that took an extra frame
    // would fail here.
    engine.Frame(kFrame);
    EXPECT_EQ(am.CurrentState(), s.expected) << "Walking " << s.walking << ", IsRunning " << s.running;
    EXPECT_EQ(am.GetBool("Walking"), s.walking);
    EXPECT_EQ(am.GetBool("IsRunning"), s.running);
  }
}

TEST_F(AnimatorTest, ATriggerFiresOnceAndIsConsumed) {
  Animator& am = Make(engine.CreateObject("Police"));
  am.SetTrigger("Matraque");
  EXPECT_TRUE(am.IsTriggerSet("Matraque"));
  engine.Frame(kFrame);
  EXPECT_EQ(am.CurrentState(), "Swing");
  EXPECT_FALSE(am.IsTriggerSet("Matraque"));
  // Taken after "Swing" was entered, so the one further entry expected below is the return to
  // "Idle".
  uint64_t entries = am.EntryCount();
  RunSeconds(engine, 0.6);  // past the swing's end: back to idle, and no second swing
  EXPECT_EQ(am.CurrentState(), "Idle");
  EXPECT_EQ(am.EntryCount(), entries + 1);
  // A trigger still set would match the "*" transition again during this second and raise the
  // entry count.
  RunSeconds(engine, 1.0);
  EXPECT_EQ(am.CurrentState(), "Idle");
  EXPECT_EQ(am.EntryCount(), entries + 1);
}

TEST_F(AnimatorTest, ATriggerNoTransitionWantsWaitsUntilResetOrUsed) {
  Animator& am = Make(engine.CreateObject("Police"));
  am.SetTrigger("Getting Up");  // only the lying state leaves by it
  // "Idle" has no transition on this trigger, so it stays set from frame to frame instead of being
  // dropped.
  RunSeconds(engine, 0.5);
  EXPECT_EQ(am.CurrentState(), "Idle");
  EXPECT_TRUE(am.IsTriggerSet("Getting Up"));
  am.ResetTrigger("Getting Up");
  EXPECT_FALSE(am.IsTriggerSet("Getting Up"));
  am.SetTrigger("RagDoll");
  // Half a second is inside the 1.0 second length of "Lying", so only a leftover "Getting Up"
  // trigger could have moved the controller on by now.
  RunSeconds(engine, 0.5);
  EXPECT_EQ(am.CurrentState(), "Lying") << "a reset trigger must not lift the officer";
}

TEST_F(AnimatorTest, ATriggerRestartsTheStateItIsIn) {
  Animator& am = Make(engine.CreateObject("Police"));
  am.SetTrigger("Matraque");
  RunSeconds(engine, 0.25);
  ASSERT_EQ(am.CurrentState(), "Swing");
  // 0.25 seconds of a 0.5 second state is about 0.5 normalized. The bound of 0.3 leaves room for
  // frame rounding.
  EXPECT_GT(am.NormalizedTime(), 0.3f);
  am.SetTrigger("Matraque");
  // The "*" source includes "Swing" itself, so the transition enters the same state again and its
  // time starts over. Without the restart the normalized time would be above 0.5 here.
  engine.Frame(kFrame);
  EXPECT_EQ(am.CurrentState(), "Swing");
  EXPECT_LT(am.NormalizedTime(), 0.1f);
}

TEST_F(AnimatorTest, TheLyingStateEndsOncePerPassOnEveryComponentWithTheOperation) {
  SceneObject& police = engine.CreateObject("Police");
  Animator& am = Make(police);
  // Two components of the same type show that the call goes to each receiver, not just to the
  // first one found.
  Sleeper& first = police.AddComponent<Sleeper>();
  Sleeper& second = police.AddComponent<Sleeper>();
  Bystander& bystander = police.AddComponent<Bystander>();
  Sleeper& child = engine.CreateObject("Hat", &police).AddComponent<Sleeper>();

  am.SetTrigger("RagDoll");
  // 0.9 seconds is short of the 1.0 second length and the next 0.2 takes it past, so the end falls
  // between the two groups of checks.
  RunSeconds(engine, 0.9);
  EXPECT_EQ(am.CurrentState(), "Lying");
  EXPECT_EQ(first.calls, 0) << "the state has not reached its length yet";
  RunSeconds(engine, 0.2);
  EXPECT_TRUE(am.StateEnded());
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(bystander.calls, 0);
  EXPECT_EQ(child.calls, 0) << "only the animated object's own components are called";

  RunSeconds(engine, 3.0);  // it holds its last pose without ending again
  EXPECT_EQ(am.CurrentState(), "Lying");
  // A state that does not loop has its normalized time capped at 1.0, although about four seconds
  // have passed since it was entered.
  EXPECT_FLOAT_EQ(am.NormalizedTime(), 1.0f);
  EXPECT_EQ(first.calls, 1);

  am.SetTrigger("RagDoll");  // a second knock-out is a second pass
  // Entering "Lying" from "Lying" resets both its time and its ended mark, so passing 1.0 seconds
  // calls the operations again.
  RunSeconds(engine, 1.1);
  EXPECT_EQ(first.calls, 2);
  EXPECT_EQ(second.calls, 2);
}

TEST_F(AnimatorTest, AnEndOperationCanMoveTheControllerOn) {
  SceneObject& police = engine.CreateObject("Police");
  Animator& am = Make(police);
  Sleeper& sleeper = police.AddComponent<Sleeper>();
  sleeper.rise = true;  // GettingUp fires "Getting Up", as the officer does
  am.SetTrigger("RagDoll");
  // The end comes at about 1.0 seconds and sets the trigger, and the transition has to follow
  // within the remaining 0.05.
  RunSeconds(engine, 1.05);
  EXPECT_EQ(sleeper.calls, 1);
  EXPECT_EQ(am.CurrentState(), "Getting Up");
  // "Getting Up" lasts 0.5 seconds and then leaves by its "atEnd" transition. The count must stay
  // at 1, since "Lying" is not entered again.
  RunSeconds(engine, 0.55);
  EXPECT_EQ(am.CurrentState(), "Idle");
  EXPECT_EQ(sleeper.calls, 1);
}

TEST_F(AnimatorTest, AnEndWithNoReceiverJustEnds) {
  SceneObject& police = engine.CreateObject("Police");
  Animator& am = Make(police);
  Bystander& bystander = police.AddComponent<Bystander>();
  am.SetTrigger("RagDoll");
  // Half a second beyond the length. The end is recorded in StateEnded even though no component
  // has the named operation.
  RunSeconds(engine, 1.5);
  EXPECT_EQ(am.CurrentState(), "Lying");
  EXPECT_TRUE(am.StateEnded());
  EXPECT_EQ(bystander.calls, 0);
}

TEST_F(AnimatorTest, ALoopingStateNeverEnds) {
  SceneObject& police = engine.CreateObject("Police");
  Animator& am = Make(police);
  Sleeper& sleeper = police.AddComponent<Sleeper>();
  am.SetBool("Walking", true);
  RunSeconds(engine, 10.0);
  EXPECT_EQ(am.CurrentState(), "Walk");
  EXPECT_FALSE(am.StateEnded());
  // Looping time is not wrapped or capped: ten seconds of a 1.0 second state give about 10. The
  // tolerance covers the frame that enters "Walk".
  EXPECT_NEAR(am.NormalizedTime(), 10.0f, 0.05f) << "a loop keeps counting its passes";
  EXPECT_EQ(sleeper.calls, 0);
}

TEST_F(AnimatorTest, ASwitchedOffControllerStandsStill) {
  SceneObject& door = engine.CreateObject("Door");
  Animator& am = Make(door);
  Sleeper& sleeper = door.AddComponent<Sleeper>();
  am.SetTrigger("RagDoll");
  engine.Frame(kFrame);
  ASSERT_EQ(am.CurrentState(), "Lying");
  // Compared exactly later on, because a disabled controller must add no time at all.
  float held = am.StateTime();
  am.SetEnabled(false);
  // Setting a trigger still works while the controller is off; it is stored and not acted on.
  am.SetTrigger("Matraque");
  // Longer than "Lying", so a controller that kept running would have ended and called the
  // operation.
  RunSeconds(engine, 3.0);
  EXPECT_EQ(am.CurrentState(), "Lying");
  EXPECT_EQ(am.StateTime(), held);
  EXPECT_EQ(sleeper.calls, 0);

  am.SetEnabled(true);  // switched on: the waiting trigger acts, as for a door that opens
  engine.Frame(kFrame);
  EXPECT_EQ(am.CurrentState(), "Swing");
}

TEST_F(AnimatorTest, ItRunsOnTheScaledFrameClock) {
  SceneObject& police = engine.CreateObject("Police");
  Animator& am = Make(police);
  Sleeper& sleeper = police.AddComponent<Sleeper>();
  am.SetTrigger("RagDoll");
  RunSeconds(engine, 0.5);
  float before = am.StateTime();
  EXPECT_NEAR(before, 0.5f, 0.01f);

  engine.SetTimeScale(0.0f);  // paused: no time, no transition, no end
  am.SetTrigger("Matraque");
  RunSeconds(engine, 2.0);
  EXPECT_EQ(am.CurrentState(), "Lying");
  EXPECT_EQ(am.StateTime(), before);
  EXPECT_EQ(sleeper.calls, 0);

  // The trigger survived the pause. If it were left set, the first running frame would enter
  // "Swing" and StateTime would no longer continue from before.
  am.ResetTrigger("Matraque");
  engine.SetTimeScale(0.5f);  // slow motion: one real second is half a second of animation
  // 0.4 real seconds at scale 0.5 add 0.2, bringing the state to about 0.7 seconds.
  RunSeconds(engine, 0.4);
  EXPECT_NEAR(am.StateTime(), before + 0.2f, 0.02f);
  EXPECT_EQ(sleeper.calls, 0);

  engine.SetTimeScale(1.0f);
  am.Speed = 2.0f;  // the controller's own speed multiplies the clock
  // 0.1 seconds at speed 2 add another 0.2, for about 0.9. That is still below the 1.0 second
  // length, so capping cannot affect the result.
  RunSeconds(engine, 0.1);
  EXPECT_NEAR(am.StateTime(), before + 0.4f, 0.03f);
}

TEST_F(AnimatorTest, PlayEntersAStateAtOnce) {
  Animator& am = Make(engine.CreateObject("Police"));
  // No frame runs before the checks, so Play has to change the state inside the call and not wait
  // for the next update.
  am.Play("Getting Up");
  EXPECT_TRUE(am.IsInState("Getting Up"));
  EXPECT_FALSE(am.IsInState("Idle"));
  EXPECT_EQ(am.StateTime(), 0.0f);
  // An unknown name leaves the current state as it was.
  am.Play("No Such State");
  EXPECT_EQ(am.CurrentState(), "Getting Up");
  RunSeconds(engine, 0.6);
  EXPECT_EQ(am.CurrentState(), "Idle");
}

TEST_F(AnimatorTest, UnknownParametersAreIgnored) {
  Animator& am = Make(engine.CreateObject("Police"));
  am.SetBool("Flying", true);
  am.SetTrigger("Walking");  // a bool, not a trigger
  am.SetBool("RagDoll", true);  // a trigger, not a bool
  EXPECT_FALSE(am.GetBool("Flying"));
  EXPECT_FALSE(am.GetBool("RagDoll"));
  EXPECT_FALSE(am.IsTriggerSet("Walking"));
  EXPECT_TRUE(am.HasParameter("Getting Up"));
  EXPECT_FALSE(am.HasParameter("Flying"));
  // Had "Walking" or "RagDoll" been set through the wrong kind of call, these frames would lead to
  // "Walk" or "Lying".
  RunSeconds(engine, 0.2);
  EXPECT_EQ(am.CurrentState(), "Idle");
}

TEST_F(AnimatorTest, TriggerOperationsAreCallableByName) {
  Animator& am = Make(engine.CreateObject("Police"));
  EXPECT_TRUE(CallOperation(am, "SetTrigger", std::string("RagDoll")));
  engine.Frame(kFrame);
  EXPECT_EQ(am.CurrentState(), "Lying");
  // Play shows its effect without a frame, whereas the trigger above needed one before its
  // transition was taken.
  EXPECT_TRUE(CallOperation(am, "Play", std::string("Walk")));
  EXPECT_EQ(am.CurrentState(), "Walk");
}

TEST_F(AnimatorTest, AMissingControllerLeavesAStillAnimatorWithTheReason) {
  struct Case {
    const char* controller;
    const char* reason;
  };
  const Case cases[] = {
      {"no-such-controller", "no-such-controller.json: cannot be read"},
      {"../templates/characters/prisoner", "is not a plain file name"},
      {"", "names no controller"},
  };
  // Names that were not registered with AddController are looked up as files in this folder.
  engine.Service<AnimationService>().SetFolder(testing::AnimationFolder());
  for (const Case& c : cases) {
    Animator& am = engine.CreateObject("Thing").AddComponent<Animator>();
    am.Controller = c.controller;
    // Setting a parameter with no definition loaded must do nothing harmful, and the frame after
    // it must leave the reason in Error.
    am.SetBool("IsRunning", true);
    engine.Frame(kFrame);
    EXPECT_EQ(am.CurrentState(), "") << c.controller;
    EXPECT_EQ(am.Definition(), nullptr);
    // Matches part of the message, so the folder in front of the file name does not matter.
    EXPECT_NE(am.Error().find(c.reason), std::string::npos) << am.Error();
  }
}

TEST_F(AnimatorTest, ACopyFromATemplateStartsFresh) {
  SceneObject& proto = engine.CreatePrototype("Police");
  Animator& original = proto.AddComponent<Animator>();
  original.Controller = "officer-test";
  original.Speed = 1.5f;
  SceneObject& copy = engine.Instantiate(proto);
  Animator* am = copy.GetComponent<Animator>();
  ASSERT_NE(am, nullptr);
  EXPECT_EQ(am->Speed, 1.5f);
  // The copy takes over Controller and Speed, and starts in the default state without needing a
  // frame first.
  EXPECT_EQ(am->CurrentState(), "Idle");
  am->SetBool("IsRunning", true);
  engine.Frame(kFrame);
  EXPECT_EQ(am->CurrentState(), "Run");
}

}  // namespace
}  // namespace shackle
