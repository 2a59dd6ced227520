// The trace: the exact line each observable effect writes, the store and scene lines, the closing line,
// and numbers and texts written the same way every time.
#include <cmath>
#include <limits>

#include "RuntimeFixture.h"

namespace shackle::testing {
namespace {

// Each case rebuilds the fixture, lets the probe perform one operation at 0.5 s and compares only
// the lines the trace gained after Start, so what start-up writes, such as the scene line, plays
// no part. The comparison covers the whole tail: an extra line fails a case just as a missing one
// does.
TEST_F(RuntimeTest, EachOutsideEffectWritesItsLineAtTheScenarioTime) {
  struct Case {
    const char* op;
    std::vector<std::string> lines;  // what the trace gains, in order
  };
  const std::vector<Case> cases = {
      {"Design", {R"({"t": 0.5, "kind": "design", "name": "Levels:Start:3", "value": 2.5})"}},
      {"DesignPlain", {R"({"t": 0.5, "kind": "design", "name": "Button:Store"})"}},
      {"Progress", {R"({"t": 0.5, "kind": "progression", "status": "Fail", "name": "Level3"})"}},
      {"Stats", {R"({"t": 0.5, "kind": "stats", "op": "FinishLevel", "level": "L_3", "score": "120"})"}},
      {"Reward", {R"({"t": 0.5, "kind": "ad", "service": "Tq", "op": "OpenAd", "placement": "extra_kwpd"})"}},
      {"Interstitial", {R"({"t": 0.5, "kind": "ad", "service": "PelioVorla", "op": "ShowInsterstitial"})"}},
      {"Haptic", {R"({"t": 0.5, "kind": "haptic", "type": "Heavy"})"}},
      {"Url", {R"({"t": 0.5, "kind": "url", "address": "https://shacklerun.example/privacy"})"}},
      {"Notice", {R"({"t": 0.5, "kind": "notice", "text": "绿票不足!"})"}},
      {"Save", {R"({"t": 0.5, "kind": "store", "key": "Money", "value": 120})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // The framework has already called SetUp for this test, so the loop tears that state down
    // first and then builds its own. The last case's state is left for the framework's closing
    // TearDown.
    TearDown();
    SetUp();
    Start(std::string(R"({"t": 0.5, "invoke": {"tag": "Probe", "op": ")") + c.op + "\"}}\n");
    size_t before = TraceLines().size();
    RunFor(1.0);
    std::vector<std::string> lines = TraceLines();
    ASSERT_GE(lines.size(), before);
    // The ASSERT_GE above keeps this start iterator inside the vector; a trace that had become
    // shorter would otherwise put it past the end.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + long(before), lines.end()), c.lines);
  }
}

TEST_F(RuntimeTest, RewardedAdAnswersHeadlessAndUrlReachesTheLauncher) {
  Start(R"({"t": 0.1, "invoke": {"tag": "Probe", "op": "Reward"}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Url"}})");
  RunFor(0.5);
  ASSERT_NE(FindProbe(), nullptr);
  EXPECT_TRUE(FindProbe()->Rewarded);
  EXPECT_EQ(opened_, std::vector<std::string>{"https://shacklerun.example/privacy"});
}

// Money is saved and then deleted, so both steps have their own lines but the closing store holds
// only Sound and World. That last line lists the keys by name, not in the order the scenario
// stored them.
TEST_F(RuntimeTest, StoreAndSceneLinesThenTheFinalLineComesLast) {
  Start(R"({"t": 0, "store": {"World": 2, "Sound": 0}}
{"t": 0.25, "invoke": {"tag": "Probe", "op": "Save"}}
{"t": 0.5, "invoke": {"tag": "Probe", "op": "Forget"}}
{"t": 0.75, "invoke": {"tag": "Probe", "op": "NextScene"}})");
  RunFor(1.0);
  trace_->Final();
  Saved(*engine_).SetInt("Late", 1);  // after the final line: not traced
  trace_->Final();                     // a second closing line is not written either

  std::vector<std::string> lines = TraceLines();
  // The scene time follows from frames of a sixtieth of a second: 0.75 s is frame 45, which ends
  // at 46 / 60 = 0.7667, written as 0.767.
  std::vector<std::string> expected = {
      R"({"t": 0, "kind": "store", "key": "World", "value": 2})",
      R"({"t": 0, "kind": "store", "key": "Sound", "value": 0})",
      R"({"t": 0, "kind": "scene", "name": "First"})",
      R"({"t": 0.25, "kind": "store", "key": "Money", "value": 120})",
      R"({"t": 0.5, "kind": "store", "key": "Money", "deleted": true})",
      // The load asked for before the frame at 0.75 takes effect at that frame's end.
      R"({"t": 0.767, "kind": "scene", "name": "Second"})",
      R"({"t": 1, "kind": "final", "store": {"Sound": 0, "World": 2}, "scene": "Second"})",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(RuntimeTest, EveryLineIsOnDiskAsSoonAsItsEffectHappens) {
  Start("");
  trace_->Notice("first");
  // Read while the trace is still open: nothing waits in a buffer.
  ASSERT_EQ(TraceLines().size(), 2u);  // the scene line, then the notice
  EXPECT_EQ(TraceLines()[1], R"({"t": 0, "kind": "notice", "text": "first"})");
}

// The lines are parsed back as JSON before the comparison, so the test holds the text a reader
// gets and not the spelling of the escapes. The byte 0xFF never occurs in valid UTF-8; the three
// bytes expected in its place encode U+FFFD, the replacement character.
TEST_F(RuntimeTest, TextsAreEscapedAndInvalidBytesReplaced) {
  Start("");
  trace_->Notice("say \"hi\"\n\tback\\slash");
  trace_->Notice(std::string("bad \xff byte"));
  std::vector<nlohmann::json> notices = TraceOf("notice");
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0]["text"], "say \"hi\"\n\tback\\slash");
  EXPECT_EQ(notices[1]["text"], "bad \xEF\xBF\xBD byte");
}

// Whole values carry no decimal point, and negative zero loses its sign, so equal numbers never
// give differing lines. One third needs sixteen digits to read back as the same double. JSON has
// no NaN or infinity, so both become null.
TEST(TraceNumberTest, NumbersHaveOneShortestForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},       {-0.0, "0"},          {3.0, "3"},
      {-2.0, "-2"},     {2.5, "2.5"},         {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},      {2147483647.0, "2147483647"},
      {1e21, "1e+21"},  {std::nan(""), "null"}, {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(TraceNumber(c.value), c.text) << c.value;
}

// The parent folder does not exist, so opening fails. The message has to name the path and stay on
// one line.
TEST(TraceOpenTest, AFileThatCannotBeOpenedGivesNoTraceAndSaysWhy) {
  std::string error;
  std::string path = "/nonexistent-folder-for-trace/trace.jsonl";
  EXPECT_EQ(Trace::Open(path, error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

}  // namespace
}  // namespace shackle::testing
