// The scenario runner: reading lines (and reporting the unreadable ones by line number), when actions
// run, and what each action does to the engine, the store and the outside services.
#include "RuntimeFixture.h"

#include <algorithm>

#include "Mutator.h"

namespace shackle::testing {
namespace {

TEST(ScenarioParseTest, UnreadableLinesAreReportedWithTheirLineNumbers) {
  // Static, so the pointer the table takes from c_str stays valid. With 100000 open brackets the
  // line is far past the limit of 1024 levels, and must end as a report and not exhaust the stack.
  static const std::string kDeepLine(100000, '[');
  struct Case {
    const char* line;
    const char* message;  // a part of the report
  };
  // Many rows sit just outside a limit: 2147483648 is one more than the largest 32-bit signed
  // integer, 1.5 is past the stick's range, and 1e400 is past the largest double, about 1.8e308.
  // Only a part of each message is compared, so wording around it may change.
  const Case cases[] = {
      {R"({"t": 1, "press": tru})", "not readable as JSON"},
      {R"([1, 2])", "one object"},
      {R"({"press": true})", "no \"t\""},
      {R"({"t": -1, "press": true})", "\"t\" takes a number"},
      {R"({"t": "soon", "press": true})", "\"t\" takes a number"},
      {R"({"t": 1, "jump": true})", "unknown action \"jump\""},
      {R"({"t": 1, "press": true, "key": "a"})", "one action per line"},
      {R"({"t": 1})", "no action"},
      {R"({"t": 1, "joystick": [0, 1.5]})", "joystick takes [x, y]"},
      {R"({"t": 1, "joystick": [0]})", "joystick takes [x, y]"},
      {R"({"t": 1, "press": 1})", "press takes true or false"},
      {R"({"t": 1, "autoplay": "on"})", "autoplay takes true or false"},
      {R"({"t": 1, "quit": false})", "quit takes true"},
      {R"({"t": 1, "key": ""})", "key takes a key name"},
      {R"({"t": 1, "button": 3})", "button takes an operation name"},
      {R"({"t": 1, "clock": 20240101})", "clock takes"},
      {R"({"t": 1, "invoke": {"tag": "MainGame"}})", "invoke takes"},
      {R"({"t": 1, "invoke": {"tag": "MainGame", "op": "YouWin", "x": 1}})", "invoke takes"},
      {R"({"t": 1, "invoke": {"tag": "MainGame", "op": "Buy", "args": 3}})", "invoke takes"},
      {R"({"t": 1, "invoke": {"tag": "MainGame", "op": "Buy", "args": [null]}})", "invoke takes"},
      {R"({"t": 1, "invoke": {"tag": "MainGame", "op": "Buy", "args": [[1]]}})", "invoke takes"},
      {R"({"t": 1, "button": {"op": "Select"}})", "button takes an operation name"},
      {R"({"t": 1, "button": {"op": "Select", "arg": {"a": 1}}})", "button takes an operation name"},
      {R"({"t": 1, "button": {"op": "Select", "arg": 1, "x": 2}})", "button takes an operation name"},
      {R"({"t": 1, "ui": 1})", "ui takes true"},
      {R"({"t": 1, "ui": false})", "ui takes true"},
      {R"({"t": 1, "store": {"Money": 1.5}})", "store key \"Money\" takes a whole number"},
      {R"({"t": 1, "store": {"Money": 2147483648}})", "store key \"Money\" takes a whole number"},
      {R"({"t": 1, "store": [1]})", "store takes"},
      {R"({"t": 1, "remote": {"Gap": "long"}})", "remote key \"Gap\" takes"},
      {R"({"t": 1, "ads": {"ready": 1}})", "ads takes"},
      {R"({"t": 1, "ads": {"placement": true}})", "ads takes"},
      {R"({"t": 1, "ads": {"ready": true, "placements": {"banner": 1}}})", "ads takes"},
      {R"({"t": 1, "ads": {"ready": true, "cards": "yes"}})", "ads takes"},
      {R"({"t": 1, "seed": -1})", "seed takes a whole number"},
      {R"({"t": 1, "seed": 1.5})", "seed takes a whole number"},
      {R"({"t": 1, "screen": [0, 960]})", "screen takes [WIDTH, HEIGHT]"},
      {R"({"t": 1, "screen": [540]})", "screen takes [WIDTH, HEIGHT]"},
      {R"({"t": 1, "saved": {"Money": null}})", "saved key \"Money\" takes a whole number"},
      {R"({"t": 1, "focus": 1})", "focus takes true or false"},
      {R"({"t": 1, "settings": {"channel": 3}})", "settings takes"},
      {R"({"t": 1, "settings": {"windowWidth": 540}})", "settings takes"},
      {R"({"t": 1, "settings": {"bannerPlacements": ["banner", 2]}})", "settings takes"},
      {R"({"t": 1, "key": "a", "at": [1, 2]})", "go with press only"},
      {R"({"t": 1, "press": true, "at": [1]})", "at takes [x, y]"},
      {R"({"t": 1, "press": true, "at": [-1, 2]})", "at takes [x, y]"},
      {R"({"t": 1, "press": true, "on": 3})", "on takes an operation name"},
      {R"({"t": 1, "ads": {}})", "ads takes"},
      {R"({"t": 1, "ads": {"watched": "no"}})", "ads takes"},
      {R"({"t": 1, "ads": {"ready": true, "watched": false, "x": 1}})", "ads takes"},
      // Numbers past a double and keys written twice cost only their line, never the run.
      {R"({"t": 1e400, "press": true})", "number overflow"},
      {R"({"t": 1, "remote": {"Gap": -1e999}})", "number overflow"},
      {R"({"t": 1, "store": {"Money": 1, "Money": 2}})", "key \"Money\" appears twice"},
      {kDeepLine.c_str(), "nest deeper than 1024"},
  };
  // Each bad line follows a good line and a blank one, so the numbers count every line of the file.
  std::string text;
  // Each case adds three lines: a good one, a blank one and the bad one.
  for (const Case& c : cases) text += std::string(R"({"t": 0, "press": false})") + "\n\n" + c.line + "\n";
  Scenario scenario = ParseScenario(text);
  // Asserted and not just expected, because the loop below indexes problems by the case number.
  ASSERT_EQ(scenario.problems.size(), std::size(cases));
  // The good lines give one action per case, so equality here also shows that no bad line left a
  // half-read action behind.
  EXPECT_EQ(scenario.actions.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(scenario.problems[i].line, int(3 * i + 3)) << cases[i].line;
    EXPECT_NE(scenario.problems[i].message.find(cases[i].message), std::string::npos)
        << cases[i].line << " -> " << scenario.problems[i].message;
  }
}

// The raw string's own line breaks separate the scenario lines, so breaking or joining lines in it
// changes the line numbers and the count of actions.
TEST(ScenarioParseTest, EveryActionReadsItsValue) {
  Scenario s = ParseScenario(R"({"t": 0.5, "joystick": [-1, 0.25]}
{"t": 1, "press": true}
{"t": 1.5, "key": "escape"}
{"t": 2, "button": "NextLevel"}
{"t": 2.5, "invoke": {"tag": "MainGame", "op": "YouWin"}}
{"t": 3, "store": {"Money": -5, "Level": null}}
{"t": 3.5, "ads": {"ready": false}}
{"t": 4, "remote": {"On": true, "Gap": 40, "Ratio": 0.5}}
{"t": 4.5, "clock": "2024-03-01T08:00:00"}
{"t": 5, "autoplay": true}
{"t": 5.5, "quit": true})");
  ASSERT_TRUE(s.problems.empty()) << s.problems[0].message;
  ASSERT_EQ(s.actions.size(), 11u);
  const auto& a = s.actions;
  EXPECT_EQ(a[0].kind, ScenarioKind::Joystick);
  EXPECT_EQ(a[0].axes, Vector2(-1, 0.25f));
  EXPECT_TRUE(a[1].flag);
  EXPECT_EQ(a[2].text, "escape");
  EXPECT_EQ(a[3].text, "NextLevel");
  EXPECT_EQ(a[4].tag, "MainGame");
  EXPECT_EQ(a[4].op, "YouWin");
  using Keys = std::vector<std::pair<std::string, std::optional<int32_t>>>;
  // A null in the file is read as an empty optional, which StoreLinesWriteAndDeleteKeys shows
  // deletes the key. It must stay distinct from a key set to 0.
  EXPECT_EQ(a[5].keys, (Keys{{"Money", -5}, {"Level", std::nullopt}}));
  EXPECT_EQ(a[6].kind, ScenarioKind::Ads);
  // Compared with a filled optional, so the check fails both when ready is true and when it was
  // not read at all.
  EXPECT_EQ(a[6].ready, std::optional<bool>(false));
  EXPECT_FALSE(a[6].watched) << "not given: the videos' ending stays as it is";
  using Remote = std::vector<std::pair<std::string, RemoteValue>>;
  // Each value keeps the type its JSON form has: true is a bool, 40 a 64-bit integer and 0.5 a
  // double. The pairs keep the order of the line.
  EXPECT_EQ(a[7].remote, (Remote{{"On", true}, {"Gap", int64_t(40)}, {"Ratio", 0.5}}));
  EXPECT_EQ(a[8].text, "2024-03-01T08:00:00");
  EXPECT_EQ(a[9].kind, ScenarioKind::Autoplay);
  EXPECT_EQ(a[10].kind, ScenarioKind::Quit);
  // Line numbers start at 1, and the last line is counted although no newline follows it.
  EXPECT_EQ(a[10].line, 11);
}

TEST(ScenarioParseTest, ARecordingsLinesReadTheirValues) {
  // All the lines that describe the run itself stand at 0, which the accessors below depend on.
  // The plain scenario at the end of this test shows what happens when they do not.
  Scenario s = ParseScenario(R"({"t": 0, "seed": 99}
{"t": 0, "screen": [1080, 1920]}
{"t": 0, "saved": {"Money": 40, "Level": -2}}
{"t": 0, "ads": {"ready": false, "cards": true, "placements": {"sign_kwpd": true, "banner": false}}}
{"t": 0.25, "press": true, "at": [100.5, 200], "on": "Pause"}
{"t": 0.5, "press": false, "at": [101, 201]}
{"t": 0.75, "focus": false})");
  ASSERT_TRUE(s.problems.empty()) << s.problems[0].message;
  ASSERT_EQ(s.actions.size(), 7u);
  const auto& a = s.actions;
  EXPECT_EQ(s.RecordedSeed(), 99u);
  EXPECT_TRUE(s.HoldsSavedProgress());
  EXPECT_EQ(s.AdCards(), true);
  EXPECT_EQ(a[1].axes, Vector2(1080, 1920));
  using Keys = std::vector<std::pair<std::string, std::optional<int32_t>>>;
  EXPECT_EQ(a[2].keys, (Keys{{"Money", 40}, {"Level", -2}}));
  EXPECT_EQ(a[3].ready, false);
  // The placements come back in the order they were written, not sorted by name: sign_kwpd stands
  // before banner.
  EXPECT_EQ(a[3].placements, (std::vector<std::pair<std::string, bool>>{{"sign_kwpd", true}, {"banner", false}}));
  EXPECT_TRUE(a[4].flag);
  EXPECT_EQ(a[4].at, Vector2(100.5f, 200));
  EXPECT_EQ(a[4].text, "Pause");
  EXPECT_FALSE(a[5].flag);
  // A press without "on" leaves the text empty, which is how it differs from one tied to a button.
  EXPECT_TRUE(a[5].text.empty());
  EXPECT_EQ(a[6].kind, ScenarioKind::Focus);
  EXPECT_FALSE(a[6].flag);

  Scenario settings =
      ParseScenario(R"({"t": 0, "settings": {"channel": "vivo", "exitSupported": true, "bannerPlacements": []}})");
  ASSERT_TRUE(settings.RecordedSettings().has_value());
  Settings played;
  // Set to something the recording does not mention, to show that ApplyPlaySettings lays the
  // recorded values over existing settings and does not replace the whole.
  played.isPingCe = true;
  ApplyPlaySettings(*settings.RecordedSettings(), played);
  EXPECT_EQ(played.channel, "vivo");
  EXPECT_TRUE(played.exitSupported);
  EXPECT_TRUE(played.isPingCe) << "a setting the recording does not name stays as it was";
  // An empty list that is written down counts as a value and clears the placements. A list left
  // out, such as rewardedPlacements on the next line, keeps what was there.
  EXPECT_TRUE(played.bannerPlacements.empty());
  EXPECT_EQ(played.rewardedPlacements, Settings{}.rewardedPlacements);

  // A plain scenario says nothing of its run: the command line's seed, store and ads stand.
  Scenario plain = ParseScenario(R"({"t": 0, "seed": 3, "press": true}
{"t": 1, "seed": 4}
{"t": 0, "ads": {"ready": true}}
{"t": 1, "saved": {"Money": 1}})");
  EXPECT_EQ(plain.RecordedSeed(), std::nullopt);
  EXPECT_FALSE(plain.HoldsSavedProgress());
  EXPECT_FALSE(plain.RecordedSettings().has_value());
  EXPECT_EQ(plain.AdCards(), std::nullopt);
}

TEST(ScenarioParseTest, ButtonsAndInvokesReadTheirArguments) {
  Scenario s = ParseScenario(R"({"t": 1, "button": {"op": "SelectItem", "arg": 3}}
{"t": 1, "button": {"op": "ChooseTab", "arg": "Balls"}}
{"t": 1, "button": {"op": "Toggle", "arg": true}}
{"t": 1, "button": "Store"}
{"t": 2, "invoke": {"tag": "Store", "op": "Buy", "args": [2.5]}}
{"t": 2, "invoke": {"tag": "Store", "op": "Buy", "args": []}}
{"t": 2, "invoke": {"tag": "Store", "op": "Buy", "args": [1, "x"]}}
{"t": 3, "ui": true})");
  ASSERT_TRUE(s.problems.empty()) << s.problems[0].message;
  ASSERT_EQ(s.actions.size(), 8u);
  const auto& a = s.actions;
  EXPECT_EQ(a[0].text, "SelectItem");
  // A number without a fraction is held as an int, and one with a fraction, such as the 2.5
  // further down, as a float. Both are alternatives of one variant, so the comparison fails on the
  // wrong type even if the value matches.
  EXPECT_EQ(a[0].argument, OperationArgument(3));
  EXPECT_EQ(a[1].argument, OperationArgument(std::string("Balls")));
  EXPECT_EQ(a[2].argument, OperationArgument(true));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(a[3].argument)) << "a plain button has no argument";
  EXPECT_EQ(a[4].arguments, (std::vector<OperationArgument>{2.5f}));
  // An empty list and no list at all leave the same empty vector, so a later step cannot tell them
  // apart.
  EXPECT_TRUE(a[5].arguments.empty());
  EXPECT_EQ(a[6].arguments, (std::vector<OperationArgument>{1, std::string("x")}));
  EXPECT_EQ(a[7].kind, ScenarioKind::Ui);
}

// The input is arbitrary text, so the test checks only what must hold for any text: problems point
// to a real line and have a message, and actions stay in order of time.
TEST(ScenarioParseTest, FuzzedScenariosNeverCrashAndEveryProblemNamesItsLine) {
  // Seeds: every scenario file the tests play, mutated byte by byte, nested deep and given huge numbers.
  std::vector<std::string> seeds;
  // The folder is searched when the test runs, so a new .jsonl file anywhere below tests becomes a
  // seed without a change here.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SHACKLE_SOURCE_DIR "/tests"))
    if (entry.path().extension() == ".jsonl") {
      std::ifstream in(entry.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  // Also guards the loop below, where the index is taken modulo seeds.size() and an empty list
  // would divide by zero.
  ASSERT_GT(seeds.size(), 10u);
  Mutator mutator(1500);
  const int inputs = FuzzInputs(10000);
  size_t problems = 0;
  for (int i = 0; i < inputs; ++i) {
    std::string text = mutator.Mutate(seeds[size_t(i) % seeds.size()]);
    int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    Scenario scenario = ParseScenario(text);
    for (const ScenarioProblem& p : scenario.problems) {
      ASSERT_GE(p.line, 1) << "input " << i;
      ASSERT_LE(p.line, lines) << "input " << i;
      ASSERT_FALSE(p.message.empty()) << "input " << i;
    }
    problems += scenario.problems.size();
    // Starts at 1 and looks back, so lists of no or one action need no special case. Subtracting 1
    // from an empty list's unsigned size would wrap around.
    for (size_t k = 1; k < scenario.actions.size(); ++k) ASSERT_LE(scenario.actions[k - 1].t, scenario.actions[k].t);
  }
  // Keeps the test from passing emptily. With 10000 inputs, more than 5000 problem lines must turn
  // up, or the mutations hardly reach the error reports.
  EXPECT_GT(problems, size_t(inputs) / 2);
  std::printf("fuzz: %d scenarios, %zu problem lines, each with its line number\n", inputs, problems);
}

// The lines are out of order on purpose, and a1 and a2 share a time. A sort that does not keep
// equal elements in place could swap them.
TEST(ScenarioParseTest, ActionsRunInOrderOfTimeAndFileOrderWithinATime) {
  Scenario s = ParseScenario(R"({"t": 2, "key": "b"}
{"t": 1, "key": "a1"}
{"t": 1, "key": "a2"}
{"t": 0, "key": "z"})");
  std::vector<std::string> keys;
  for (const auto& a : s.actions) keys.push_back(a.text);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a1", "a2", "b"}));
}

TEST_F(RuntimeTest, ActionsRunAtTheirUnscaledTimeEvenWhilePaused) {
  Start(R"({"t": 0.5, "invoke": {"tag": "Probe", "op": "Count"}}
{"t": 1, "invoke": {"tag": "Probe", "op": "Count"}})");
  // Set after Start and before the first frame, so game time stands at 0 for the whole run while
  // unscaled time goes on.
  engine_->SetTimeScale(0);
  RunFor(2.0);
  Probe* probe = FindProbe();
  ASSERT_NE(probe, nullptr);
  ASSERT_EQ(probe->CountTimes.size(), 2u);
  // Each runs before the first frame that begins at or after its t: not a frame early, not one late.
  EXPECT_NEAR(probe->CountTimes[0], 0.5, 1e-3);
  EXPECT_NEAR(probe->CountTimes[1], 1.0, 1e-3);
  EXPECT_EQ(probe->CountGameTimes, (std::vector<double>{0.0, 0.0}));
}

TEST_F(RuntimeTest, SetUpLinesAtZeroReachStartUpAndTheRestWaitForTheFirstFrame) {
  Start(R"({"t": 0, "store": {"Money": 35}}
{"t": 0, "remote": {"InterstitialGap": 40, "ShowBanner": false, "Ratio": 0.25}}
{"t": 0, "ads": {"ready": false}}
{"t": 0, "clock": "2024-02-28T23:59:59"}
{"t": 0, "invoke": {"tag": "Probe", "op": "Count"}})");
  Probe* probe = FindProbe();
  ASSERT_NE(probe, nullptr);
  // Start applies the set-up lines before it loads the scene, so OnCreate already reads 35. In the
  // other order it would see its fallback, -1.
  EXPECT_EQ(probe->MoneySeenAtCreate, 35);
  EXPECT_TRUE(probe->CountTimes.empty());  // needs the scene: runs at the first frame
  OutsideServices& outside = engine_->Service<OutsideService>().Services();
  // Each fallback differs from the scenario's value, here 0 against 40, so a value that never
  // arrived cannot pass by falling back.
  EXPECT_EQ(outside.Mediation().GetRemoteLong("InterstitialGap", 0), 40);
  EXPECT_FALSE(outside.Mediation().GetRemoteBool("ShowBanner", true));
  EXPECT_DOUBLE_EQ(outside.Mediation().GetRemoteDouble("Ratio", 1.0), 0.25);
  EXPECT_FALSE(outside.TqAds().IsAdReady("extra_kwpd"));
  EXPECT_EQ(FormatLocalDateTime(engine_->Service<LocalTime>().Now()), "2024-02-28T23:59:59");

  RunFor(2.0);
  // Exactly 0, because RunDue comes before the first Frame and no time has passed yet.
  EXPECT_EQ(probe->CountTimes, std::vector<double>{0.0});
  // Two seconds of game time carry 23:59:59 past midnight to 00:00:01. The day is 29 February
  // because 2024 is a leap year, so the date arithmetic is tested along with the clock.
  EXPECT_EQ(FormatLocalDateTime(engine_->Service<LocalTime>().Now()), "2024-02-29T00:00:01");
}

TEST_F(RuntimeTest, JoystickPressAndKeyFeedTheInput) {
  Start(R"({"t": 0.5, "joystick": [0.5, -1]}
{"t": 0.5, "press": true}
{"t": 0.5, "key": "escape"})");
  Input& input = engine_->Service<Input>();
  // RunFor leaves its loop as soon as the time reaches 0.5, before RunDue is called for that
  // moment. The lines due at 0.5 are thus still waiting, and the test steps them itself to look at
  // the input before EndFrame.
  RunFor(0.5);
  EXPECT_EQ(input.Stick(), Vector2(0, 0));
  EXPECT_FALSE(input.PointerHeld());

  // The frame at 0.5: the stick is set, the pointer went down at the screen's centre, the key went down.
  runner_->RunDue();
  EXPECT_EQ(input.Stick(), Vector2(0.5f, -1));
  EXPECT_TRUE(input.PointerHeld());
  EXPECT_TRUE(input.PointerPressed());
  // The press gives no place, so it lands in the middle of the 540 by 960 screen that Start sets:
  // 540 / 2 = 270 and 960 / 2 = 480.
  EXPECT_EQ(input.PointerPosition(), Vector2(270, 480));
  EXPECT_TRUE(input.KeyPressed("escape"));
  EXPECT_TRUE(input.KeyHeld("escape"));
  engine_->Frame(kFrame);
  input.EndFrame();

  // The next frame: the key is up again; the stick and the pointer stay as they were.
  runner_->RunDue();
  EXPECT_FALSE(input.KeyHeld("escape"));
  EXPECT_EQ(input.Stick(), Vector2(0.5f, -1));
  EXPECT_TRUE(input.PointerHeld());
}

TEST_F(RuntimeTest, PressFalseReleasesThePointer) {
  Start(R"({"t": 0, "press": true}
{"t": 0.1, "press": false})");
  Input& input = engine_->Service<Input>();
  RunFor(0.1);
  ASSERT_TRUE(input.PointerHeld());
  // RunFor stopped with the release still due. Calling RunDue by hand shows PointerReleased within
  // its own frame, before an EndFrame can close it.
  runner_->RunDue();
  EXPECT_FALSE(input.PointerHeld());
  EXPECT_TRUE(input.PointerReleased());
}

TEST_F(RuntimeTest, AdsReadinessChangesDuringTheRun) {
  Start(R"({"t": 0.5, "ads": {"ready": false}}
{"t": 1, "ads": {"ready": true}})");
  OutsideServices& outside = engine_->Service<OutsideService>().Services();
  RunFor(0.75);
  EXPECT_FALSE(outside.TqAds().IsAdReady("extra_kwpd"));
  EXPECT_FALSE(outside.Mediation().IsRewardedVideoAdAvailable());
  // RunFor takes a point in time and not a length, so this call goes on from 0.75 to 1.25 and
  // passes the line due at 1.
  RunFor(1.25);
  EXPECT_TRUE(outside.TqAds().IsAdReady("extra_kwpd"));
}

TEST_F(RuntimeTest, VideosSetToBeSkippedCloseWithoutTheirReward) {
  // The setting stays in force until another line changes it, so the line at 0.1 governs the video
  // opened at 0.2 and the line at 0.5 the one opened at 0.6.
  Start(R"({"t": 0.1, "ads": {"watched": false}}
{"t": 0.2, "invoke": {"tag": "Probe", "op": "Reward"}}
{"t": 0.5, "ads": {"watched": true}}
{"t": 0.6, "invoke": {"tag": "Probe", "op": "Reward"}})");
  RunFor(0.3);
  ASSERT_NE(FindProbe(), nullptr);
  EXPECT_FALSE(FindProbe()->Rewarded) << "closed early";
  EXPECT_TRUE(engine_->Service<OutsideService>().Services().TqAds().IsAdReady("extra_kwpd"))
      << "readiness untouched by watched";
  RunFor(0.7);
  EXPECT_TRUE(FindProbe()->Rewarded);
  EXPECT_TRUE(TraceOf("scenario-error").empty());
}

TEST_F(RuntimeTest, ActionsThatCannotBeCarriedOutAreTracedAndTheRunGoesOn) {
  // No hooks are set in this test, so the button and autoplay lines show what the runner itself
  // answers without them. The last line is a good one and proves that the errors before it did not
  // stop the run.
  Start(R"({"t": 0, "clock": "2024-02-30T10:00:00"}
{"t": 0.1, "invoke": {"tag": "Nobody", "op": "Count"}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Fly"}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Take"}}
{"t": 0.2, "button": "Store"}
{"t": 0.2, "autoplay": true}
{"t": 0.2, "clock": "2024-01-01 10:00:00"}
{"t": 0.3, "invoke": {"tag": "Probe", "op": "Count"}})");
  RunFor(1.0);
  std::vector<nlohmann::json> errors = TraceOf("scenario-error");
  struct Expected {
    int line;
    double t;
    const char* message;
  };
  // One row for each failing line, in the order the lines run. The messages are compared whole, so
  // a change to their wording has to be made here too.
  const Expected expected[] = {
      {1, 0, R"(clock takes a real date and time as "YYYY-MM-DDTHH:MM:SS" (got "2024-02-30T10:00:00"))"},
      {2, 0.1, R"(no active object with tag "Nobody")"},
      {3, 0.1, R"(object "Probe First" (tag "Probe") has no operation "Fly")"},
      {4, 0.1, R"("Take" of Probe takes an argument)"},
      {5, 0.2, R"(no visible, active button bound to "Store")"},
      {6, 0.2, "autoplay is not available in this build yet"},
      {7, 0.2, R"(clock takes a real date and time as "YYYY-MM-DDTHH:MM:SS" (got "2024-01-01 10:00:00"))"},
  };
  ASSERT_EQ(errors.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(errors[i]["line"], expected[i].line);
    EXPECT_EQ(errors[i]["t"], expected[i].t);
    EXPECT_EQ(errors[i]["message"], expected[i].message);
  }
  // Neither clock line may take effect: 30 February does not exist, and the other puts a space
  // where the format has a T. A rejected clock leaves the time as it was, not partly set.
  EXPECT_FALSE(engine_->Service<LocalTime>().IsOverridden());
  ASSERT_NE(FindProbe(), nullptr);
  EXPECT_EQ(FindProbe()->CountTimes.size(), 1u);  // the run went on to the last line
}

TEST_F(RuntimeTest, UnreadableLinesAreTracedAtStartUp) {
  Start("{\"t\": 0.1, \"press\": true}\nnot json\n{\"t\": 3, \"fly\": 1}\n");
  std::vector<nlohmann::json> errors = TraceOf("scenario-error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0]["line"], 2);
  EXPECT_EQ(errors[1]["line"], 3);
  EXPECT_EQ(errors[1]["message"], "unknown action \"fly\"");
  // Parse problems are reported by RunStartup, before any frame, so the error carries 0 although
  // the line itself says 3.
  EXPECT_EQ(errors[1]["t"], 0);
}

TEST_F(RuntimeTest, ButtonAndAutoplayGoThroughTheirHooks) {
  Start(R"({"t": 0.1, "button": "NextLevel"}
{"t": 0.1, "button": "Missing"}
{"t": 0.2, "autoplay": true}
{"t": 0.3, "autoplay": false})");
  std::vector<std::string> pressed;
  std::vector<bool> bot;
  // The hook's contract: true means the press was made, while false comes with a reason in error,
  // which the runner writes to the trace under the scenario line's number.
  runner_->SetButtonHook([&](const std::string& op, const OperationArgument&, std::string& error) {
    pressed.push_back(op);
    if (op == "NextLevel") return true;
    error = "no visible, active button bound to \"" + op + "\"";
    return false;
  });
  // The hooks hold references to locals of this test, while runner_ lives on until TearDown. That
  // works because they are called only from RunDue, which nothing calls after the test body.
  runner_->SetAutoplayHook([&](bool on, std::string&) {
    bot.push_back(on);
    return true;
  });
  RunFor(1.0);
  EXPECT_EQ(pressed, (std::vector<std::string>{"NextLevel", "Missing"}));
  EXPECT_EQ(bot, (std::vector<bool>{true, false}));
  std::vector<nlohmann::json> errors = TraceOf("scenario-error");
  // Only the button the hook refused leaves an error, and both autoplay lines pass. With the hook
  // set, the runner's own refusal of autoplay no longer appears.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["line"], 2);
}

TEST_F(RuntimeTest, InvokePassesItsArgumentsAndRefusesThoseThatDoNotFit) {
  // The same operations are given fitting and unfitting values: a whole number may widen to a
  // float, as in Scale with 2, but 0.5 is not cut down for Take and the text "3" is not turned
  // into a number.
  Start(R"({"t": 0.1, "invoke": {"tag": "Probe", "op": "Take", "args": [3]}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Label", "args": ["Hat"]}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Scale", "args": [2]}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Scale", "args": [0.5]}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Take", "args": [0.5]}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Take", "args": ["3"]}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Take", "args": [1, 2]}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Count", "args": [1]}}
{"t": 0.1, "invoke": {"tag": "Probe", "op": "Count", "args": []}})");
  RunFor(0.5);
  ASSERT_NE(FindProbe(), nullptr);
  // The six decimals come from std::to_string, which Scale uses for its float. The refused calls
  // leave nothing here, so an argument is checked before the operation is entered.
  EXPECT_EQ(FindProbe()->Taken, (std::vector<std::string>{"Take(3)", "Label(Hat)", "Scale(2.000000)", "Scale(0.500000)"}));
  // Of the two Count lines, the one with [1] is refused and the one with an empty list runs, which
  // makes one call.
  EXPECT_EQ(FindProbe()->CountTimes.size(), 1u) << "an empty list is no argument";
  std::vector<std::string> messages;
  for (const auto& e : TraceOf("scenario-error")) messages.push_back(e["message"]);
  // The refused value is shown as the list the line gave, so "3" keeps its quotes and can be told
  // from the number 3.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          R"("Take" of Probe takes a whole number, not [0.5])",
                          R"("Take" of Probe takes a whole number, not ["3"])",
                          R"("Take" of Probe takes a whole number, not [1, 2])",
                          R"("Count" of Probe takes no argument, not [1])",
                      }));
}

TEST_F(RuntimeTest, ButtonArgumentsReachTheHookAndUiLinesNeedAHook) {
  Start(R"({"t": 0.1, "button": {"op": "SelectItem", "arg": 4}}
{"t": 0.1, "button": "Store"}
{"t": 0.2, "ui": true}
{"t": 0.3, "ui": true})");
  std::vector<std::string> pressed;
  runner_->SetButtonHook([&](const std::string& op, const OperationArgument& arg, std::string& error) {
    // A plain button carries an empty argument, so only the operation's name is noted. This shows
    // that the hook receives 4 as an int and Store without a value.
    pressed.push_back(op + (std::holds_alternative<int>(arg) ? "(" + std::to_string(std::get<int>(arg)) + ")" : ""));
    error = "no visible, active button bound to " + DescribeButton(op, arg);
    return false;
  });
  // Stops between the two "ui" lines. The one at 0.2 finds no hook and is reported, and the one at
  // 0.3 goes to the hook set just below, so uiCalls ends at 1.
  RunFor(0.25);
  int uiCalls = 0;
  runner_->SetUiHook([&](std::string&) { return ++uiCalls, true; });
  RunFor(0.5);
  EXPECT_EQ(pressed, (std::vector<std::string>{"SelectItem(4)", "Store"}));
  EXPECT_EQ(uiCalls, 1);
  std::vector<std::string> messages;
  for (const auto& e : TraceOf("scenario-error")) messages.push_back(e["message"]);
  // Three messages for four lines: the two presses the hook refuses and the first "ui" line. Both
  // kinds reach the trace in the same way, in the order the lines ran.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          R"(no visible, active button bound to "SelectItem" with argument 4)",
                          R"(no visible, active button bound to "Store")",
                          "ui writes to the trace, and this run has none (--trace FILE)",
                      }));
}

TEST_F(RuntimeTest, QuitStopsTheRunAndNothingAfterItRuns) {
  Start(R"({"t": 0.5, "quit": true}
{"t": 0.5, "invoke": {"tag": "Probe", "op": "Count"}}
{"t": 0.6, "invoke": {"tag": "Probe", "op": "Count"}})");
  // The frame that passes 0.49 is the one that brings the clock to about 0.5, but the loop ends
  // before RunDue sees that time, so the quit is still waiting.
  RunFor(0.49);
  EXPECT_FALSE(runner_->QuitRequested());
  RunFor(5.0);
  EXPECT_TRUE(runner_->QuitRequested());
  // The quit is found before the next Frame, so the clock stays at 0.5 although RunFor was asked
  // to go on to 5.
  EXPECT_NEAR(engine_->Time().unscaledTime, 0.5, 1e-3);
  ASSERT_NE(FindProbe(), nullptr);
  // The first Count is due at the same 0.5 as the quit but stands after it in the file, so even
  // actions of the same moment are dropped once the quit has run.
  EXPECT_TRUE(FindProbe()->CountTimes.empty());
}

TEST_F(RuntimeTest, StoreLinesWriteAndDeleteKeys) {
  Start(R"({"t": 0, "store": {"Money": 10, "Level": 3}}
{"t": 0.5, "store": {"Money": null, "Level": 4}})");
  RunFor(1.0);
  ProgressStore& store = Saved(*engine_);
  EXPECT_FALSE(store.HasKey("Money"));
  EXPECT_EQ(store.GetInt("Level"), 4);
  std::vector<nlohmann::json> writes = TraceOf("store");
  // Two lines with two keys each, so every key written or deleted makes a trace line of its own.
  // The indices below depend on this count.
  ASSERT_EQ(writes.size(), 4u);
  // The keys of one line are written in the line's order.
  EXPECT_EQ(writes[0]["key"], "Money");
  EXPECT_EQ(writes[1]["key"], "Level");
  EXPECT_EQ(writes[2]["key"], "Money");
  // A deletion is traced as a store line marked "deleted", so a reader of the trace can tell it
  // from a write.
  EXPECT_EQ(writes[2]["deleted"], true);
  EXPECT_EQ(writes[3]["value"], 4);
}

TEST_F(RuntimeTest, SavedProgressLeavesTheStoreHoldingExactlyItsKeys) {
  ProgressStore& store = Saved(*engine_);
  store.SetInt("Money", 5);
  store.SetInt("Stale", 1);
  Scenario scenario = ParseScenario(R"({"t": 0, "saved": {"Money": 40, "Level": 2}}
{"t": 0, "store": {"Level": 3}})");
  // The runner is built by hand because Start goes straight to RunStartup, and RunSavedProgress
  // has to run before that.
  runner_ = std::make_unique<ScenarioRunner>(*engine_, std::move(scenario), [this](int line, const std::string& m) {
    trace_->ScenarioError(line, m);
  });
  runner_->RunSavedProgress();
  // The whole content is compared, so Stale must be gone as well as Money changed from 5 to 40.
  // The list comes back with Level before Money, although the line names Money first.
  EXPECT_EQ(store.All(), (std::vector<std::pair<std::string, int32_t>>{{"Level", 2}, {"Money", 40}}));
  // The store lines of the same t come after it, as the set-up lines they are.
  runner_->RunStartup();
  RunFor(0.1);
  // The saved line put Level at 2 and the store line raised it to 3. Run the other way round, the
  // store would end at 2.
  EXPECT_EQ(store.GetInt("Level"), 3);
  EXPECT_TRUE(TraceOf("scenario-error").empty());
}

TEST_F(RuntimeTest, PressesLandWhereRecordedScaledToThisScreen) {
  struct Case {
    const char* name;
    const char* lines;
    Vector2 expected;
  };
  // The third case halves both axes: 1080 by 1920 was recorded and 540 by 960 is played, so 540,
  // 960 becomes 270, 480. Without a screen line the position is used as it stands.
  const Case cases[] = {
      {"same screen", R"({"t": 0, "screen": [540, 960]}
{"t": 0.1, "press": true, "at": [100.5, 200]})",
       {100.5f, 200}},
      {"no screen line", R"({"t": 0.1, "press": true, "at": [7, 9]})", {7, 9}},
      {"a screen twice the size", R"({"t": 0, "screen": [1080, 1920]}
{"t": 0.1, "press": true, "at": [540, 960]})",
       {270, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one engine, so the pointer is lifted first. Otherwise PointerHeld could be
    // true from the case before and hide a press that never came.
    engine_->Service<Input>().SetPointer({}, false);
    Start(c.lines);
    // Only the first case runs frames here. In the later ones the engine's clock has already
    // reached 0.1, so RunFor returns at once and the RunDue below carries out the press.
    RunFor(0.1);
    runner_->RunDue();
    EXPECT_TRUE(engine_->Service<Input>().PointerHeld());
    EXPECT_EQ(engine_->Service<Input>().PointerPosition(), c.expected);
  }
}

TEST_F(RuntimeTest, APressOnAButtonIsAimedByTheHookAndStillPressedWhenNoneIsShown) {
  Start(R"({"t": 0.1, "press": true, "at": [10, 20], "on": "Pause"}
{"t": 0.2, "press": false, "at": [10, 20], "on": "Pause"}
{"t": 0.3, "press": true, "at": [30, 40], "on": "Gone"})");
  std::vector<std::string> asked;
  // The hook is given the operation's name and the recorded place, and answers with the place to
  // press. An empty answer means no such button is shown, and the runner then falls back to the
  // recorded place.
  runner_->SetAimHook([&](const std::string& operation, std::optional<Vector2> at) -> std::optional<Vector2> {
    asked.push_back(operation);
    EXPECT_TRUE(at.has_value());
    if (operation == "Pause") return Vector2{300, 500};
    return std::nullopt;
  });
  Input& input = engine_->Service<Input>();
  RunFor(0.1);
  runner_->RunDue();
  EXPECT_TRUE(input.PointerPressed());
  // The hook's 300, 500 wins over the recorded 10, 20, so a button that has moved since the
  // recording is still hit.
  EXPECT_EQ(input.PointerPosition(), Vector2(300, 500));
  RunFor(0.3);
  runner_->RunDue();
  // No such button: the press still happens where it was recorded, and the trace says why it may
  // play differently.
  EXPECT_TRUE(input.PointerHeld());
  EXPECT_EQ(input.PointerPosition(), Vector2(30, 40));
  // Pause is asked for twice because the release at 0.2 names the button too: the place where a
  // press ends is aimed just as the place where it begins.
  EXPECT_EQ(asked, (std::vector<std::string>{"Pause", "Pause", "Gone"}));
  std::vector<nlohmann::json> errors = TraceOf("scenario-error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["line"], 3);
  EXPECT_EQ(errors[0]["message"], "no visible, active button bound to \"Gone\"");
}

TEST_F(RuntimeTest, FocusAndSinglePlacementsChangeDuringTheRun) {
  Start(R"({"t": 0.1, "focus": false}
{"t": 0.1, "ads": {"ready": false, "placements": {"sign_kwpd": true}}}
{"t": 0.2, "focus": true})");
  Input& input = engine_->Service<Input>();
  OutsideServices& outside = engine_->Service<OutsideService>().Services();
  RunFor(0.1);
  runner_->RunDue();
  // Looked at right after RunDue and before any EndFrame, since losing and gaining focus are
  // events of one frame while HasFocus tells the lasting state.
  EXPECT_TRUE(input.FocusLost());
  EXPECT_FALSE(input.HasFocus());
  // One line sets everything to not ready and sign_kwpd to ready. The single placement wins over
  // the general setting, and extra_kwpd, which is not named, follows the general one.
  EXPECT_TRUE(outside.TqAds().IsAdReady("sign_kwpd"));
  EXPECT_FALSE(outside.TqAds().IsAdReady("extra_kwpd"));
  RunFor(0.2);
  runner_->RunDue();
  EXPECT_TRUE(input.FocusGained());
}

}  // namespace
}  // namespace shackle::testing
