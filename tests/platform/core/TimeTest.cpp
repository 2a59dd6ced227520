// Clocks, time scale, timed routines and delayed calls by name.
#include <gtest/gtest.h>

#include "Recorder.h"

namespace shackle {
namespace {

using testing::CallLog;
using testing::Only;
using testing::Recorder;
using Log = std::vector<std::string>;

// Runs an engine in fixed frames of 1/60 second and checks what has happened by a given moment:
// physics steps, routines, delayed calls, and finally seeded random numbers. The fixture clears
// the shared call log and owns the engine, and the small components record what they were told to
// do. Game time follows the time scale while unscaled time does not, and many of the tests rest on
// that difference.
constexpr float kFrame = 1.0f / 60.0f;

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override { CallLog().clear(); }
  // Rounds to the nearest whole number of frames: 0.25 seconds is 15 frames and 0.55 is 33.
  void RunSeconds(double seconds) {
    int frames = int(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
  }
  Engine engine;
};

class StepCounter : public Component {
 public:
  int steps = 0;
  void OnPhysicsStep() override {
    ++steps;
    // Inside a physics step the delta time is the fixed step, not the length of the frame.
    EXPECT_FLOAT_EQ(DeltaTime(), Clock::kPhysicsStep);
  }
};

TEST_F(TimeTest, TimeScaleDrivesGameTimeAndPhysicsButNotRealTime) {
  StepCounter& counter = engine.CreateObject("c").AddComponent<StepCounter>();
  RunSeconds(1.0);
  EXPECT_NEAR(engine.Time().time, 1.0, 1e-6);
  // Fifty steps in one second make a step of 0.02 seconds, although frames come sixty to the
  // second.
  EXPECT_EQ(counter.steps, 50);

  engine.SetTimeScale(0.0f);
  RunSeconds(1.0);
  EXPECT_NEAR(engine.Time().time, 1.0, 1e-6);
  EXPECT_NEAR(engine.Time().unscaledTime, 2.0, 1e-6);
  EXPECT_EQ(counter.steps, 50);
  EXPECT_EQ(engine.Time().deltaTime, 0.0f);

  engine.SetTimeScale(0.5f);
  RunSeconds(1.0);
  EXPECT_NEAR(engine.Time().time, 1.5, 1e-6);
  // One real second at half speed is 0.5 seconds of game time, which adds 25 steps to the 50.
  EXPECT_EQ(counter.steps, 75);
}

TEST_F(TimeTest, LongStallIsNotReplayedInABurst) {
  StepCounter& counter = engine.CreateObject("c").AddComponent<StepCounter>();
  // Five seconds would be 250 steps of 0.02; the cap limits what a single frame runs.
  engine.Frame(5.0f);
  EXPECT_EQ(counter.steps, Clock::kMaxStepsPerFrame);
  engine.Frame(Clock::kPhysicsStep);
  // The time beyond the cap must be dropped, or this short frame would run up to the cap again.
  EXPECT_LE(counter.steps, Clock::kMaxStepsPerFrame + 2);
}

class Sequence : public Component {
 public:
  std::vector<std::string> marks;
  // Each wait starts when the previous one ends, so the marks fall at 0, 1.0 and 1.5 seconds.
  Routine Chain() {
    marks.push_back("begin@" + Stamp());
    co_await Seconds(1.0);
    marks.push_back("one@" + Stamp());
    co_await Seconds(0.5);
    marks.push_back("two@" + Stamp());
  }
  // Never finishes by itself, so it shows whether a routine was ended from outside.
  Routine Forever() {
    for (;;) {
      co_await Seconds(0.25);
      ++ticks;
    }
  }
  Routine RealTime() {
    co_await UnscaledSeconds(0.5);
    // The wait runs on real time but the stamp is game time, so in a paused game this reads 0.00.
    marks.push_back("real@" + Stamp());
  }
  Routine WaitFor() {
    co_await Until([this] { return ready; });
    marks.push_back("ready");
  }
  // Two decimals hide the small rounding error that builds up when frame times are added.
  std::string Stamp() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", GetEngine().Time().time);
    return buf;
  }
  int ticks = 0;
  bool ready = false;
};

TEST_F(TimeTest, RoutineWaitsAndChains) {
  Sequence& s = engine.CreateObject("s").AddComponent<Sequence>();
  s.StartRoutine(s.Chain());
  EXPECT_EQ(s.marks, (Log{"begin@0.00"})) << "a routine runs at once up to its first wait";
  RunSeconds(2.0);
  EXPECT_EQ(s.marks, (Log{"begin@0.00", "one@1.00", "two@1.50"}));
}

TEST_F(TimeTest, StopAllRoutinesCancelsPendingWaits) {
  Sequence& s = engine.CreateObject("s").AddComponent<Sequence>();
  s.StartRoutine(s.Forever());
  s.StartRoutine(s.Chain());
  RunSeconds(0.5);
  // Half a second holds two waits of 0.25; the count must stay there once the routines are
  // stopped.
  EXPECT_EQ(s.ticks, 2);
  s.StopAllRoutines();
  RunSeconds(2.0);
  EXPECT_EQ(s.ticks, 2);
  EXPECT_EQ(s.marks, (Log{"begin@0.00"}));
}

TEST_F(TimeTest, PausedGameStopsScaledWaitsOnly) {
  Sequence& s = engine.CreateObject("s").AddComponent<Sequence>();
  s.StartRoutine(s.Chain());
  s.StartRoutine(s.RealTime());
  engine.SetTimeScale(0.0f);
  RunSeconds(3.0);
  EXPECT_EQ(s.marks, (Log{"begin@0.00", "real@0.00"}));
  engine.SetTimeScale(1.0f);
  RunSeconds(1.0);
  // The paused seconds do not count towards the wait, which ends after one second of game time.
  EXPECT_EQ(s.marks, (Log{"begin@0.00", "real@0.00", "one@1.00"}));
}

TEST_F(TimeTest, UntilIsTestedEachFrame) {
  Sequence& s = engine.CreateObject("s").AddComponent<Sequence>();
  s.StartRoutine(s.WaitFor());
  RunSeconds(0.5);
  EXPECT_TRUE(s.marks.empty());
  s.ready = true;
  engine.Frame(kFrame);
  EXPECT_EQ(s.marks, (Log{"ready"}));
}

TEST_F(TimeTest, RoutinesDieWithTheirObjectAndWhenItIsHidden) {
  Sequence& a = engine.CreateObject("a").AddComponent<Sequence>();
  Sequence& b = engine.CreateObject("b").AddComponent<Sequence>();
  a.StartRoutine(a.Forever());
  b.StartRoutine(b.Forever());
  RunSeconds(0.25);
  EXPECT_EQ(a.ticks, 1);
  // One object is hidden and the other destroyed, so both ways of ending a routine are covered in
  // the same run.
  b.Object().SetActive(false);
  engine.Destroy(&a.Object());
  RunSeconds(1.0);  // a is gone: its routine must not touch freed memory (checked under sanitizers)
  EXPECT_EQ(b.ticks, 1);
  b.Object().SetActive(true);
  RunSeconds(1.0);
  EXPECT_EQ(b.ticks, 1) << "hiding the object ended the routine";
}

TEST_F(TimeTest, AfterCallsOnceWithItsOwnCopyOfTheFunction) {
  Sequence& s = engine.CreateObject("s").AddComponent<Sequence>();
  int calls = 0;
  {
    // The string goes out of scope before the call is due, so the stored function needs its own
    // copy; a wrong word would add 100.
    std::string word = "late";
    s.After(0.5, [&calls, word] { calls += word == "late" ? 1 : 100; });
  }
  RunSeconds(0.4);
  EXPECT_EQ(calls, 0);
  RunSeconds(0.2);
  EXPECT_EQ(calls, 1);
  RunSeconds(1.0);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimeTest, DelayedCallsByName) {
  SceneObject& o = engine.CreateObject("o");
  Recorder& r = o.AddComponent<Recorder>();
  r.Label = "r";
  Recorder& other = o.AddComponent<Recorder>();
  other.Label = "other";

  // The rows run in turn on one engine, so pending calls carry over. The first row's call is still
  // waiting after 0.4 seconds and fires in the second row, 0.6 seconds in all.
  struct Case {
    const char* name;
    std::function<void()> act;
    double seconds;
    Log expected;
  };
  Case cases[] = {
      {"fires after its delay", [&] { r.Invoke("Ping", 0.5); }, 0.4, {}},
      {"...and only then", [] {}, 0.2, {"r:Ping"}},
      {"two pending calls of one name both fire",
       [&] {
         r.Invoke("Ping", 0.1);
         r.Invoke("Ping", 0.2);
       },
       0.3, {"r:Ping", "r:Ping"}},
      {"cancel by name cancels every pending call of that name and no other",
       [&] {
         r.Invoke("Ping", 0.1);
         r.Invoke("Ping", 0.2);
         r.Invoke("Pong", 0.2);
         other.Invoke("Ping", 0.2);
         r.CancelInvoke("Ping");
       },
       0.5, {"r:Pong", "other:Ping"}},
      {"repeating calls repeat until cancelled", [&] { r.InvokeRepeating("Pong", 0.0, 0.25); }, 0.6,
       {"r:Pong", "r:Pong", "r:Pong"}},
  };
  for (const Case& c : cases) {
    CallLog().clear();
    c.act();
    RunSeconds(c.seconds);
    // The ending "ng" picks out Ping and Pong and leaves out hooks such as Frame and Late.
    EXPECT_EQ(Only("ng"), c.expected) << c.name;
  }
  // The last row's repeating call, which fired at 0, 0.25 and 0.5 seconds, is still pending.
  EXPECT_TRUE(r.IsInvoking("Pong"));
  r.CancelInvoke();
  EXPECT_FALSE(r.IsInvoking("Pong"));
  EXPECT_FALSE(r.Invoke("NoSuchOperation", 0.1));
}

TEST_F(TimeTest, DelayedCallsWaitWhilePaused) {
  Recorder& r = engine.CreateObject("o").AddComponent<Recorder>();
  r.Invoke("Ping", 0.5);
  engine.SetTimeScale(0.0f);
  RunSeconds(2.0);
  EXPECT_TRUE(Only("Ping").empty());
  engine.SetTimeScale(1.0f);
  // Slightly more than the delay of 0.5, which leaves room for rounding in the summed frame times.
  RunSeconds(0.55);
  EXPECT_EQ(Only("Ping").size(), 1u);
}

TEST(RandomTest, RangesHonourTheirBoundsAndSeedsRepeat) {
  Random a(42), b(42), c(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 10000; ++i) {
    int v = a.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "upper bound is excluded";
    sawLow |= v == 0;
    sawHigh |= v == 2;
    EXPECT_EQ(v, b.Range(0, 3));
    float f = a.Range(-1.0f, 1.0f);
    // The result is not needed, but b must draw as often as a for the two sequences to stay in
    // step.
    b.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(a.Range(5, 5), 5);
  // An empty or reversed range gives the lower bound as passed.
  EXPECT_EQ(a.Range(5, 2), 5);
  EXPECT_EQ(Random(1).Value(), Random(1).Value());
  EXPECT_NE(Random(42).NextUint(), c.NextUint());
  // Both float bounds are reachable: Value() maps the extreme raw values to exactly 0 and 1.
  float lo = 1, hi = 0;
  Random d(3);
  // With even spacing about twenty of the draws fall within 0.0001 of each end, so both checks
  // have plenty of margin.
  for (int i = 0; i < 200000; ++i) {
    float v = d.Value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1.0f - 1e-4f);
}

}  // namespace
}  // namespace shackle
