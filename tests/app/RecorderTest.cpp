// --record: a recording reads back as a scenario that gives every frame the input the recorded frame
// got, begins with the world as the run found it, and is readable up to the last frame written.
#include "RuntimeFixture.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "app/Recorder.h"

namespace shackle::testing {
namespace {

// Binary mode keeps the bytes as written, with no newline translation. A file that cannot be
// opened gives an empty string, so a missing recording fails the check that searches the text.
std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The input of one frame as the game reads it.
struct FrameInput {
  Vector2 stick, pointer;
  bool held = false, pressed = false, released = false, focused = true;
  std::vector<std::string> keysPressed;
  // Every field is compared exactly, the floats included, so a position such as 100.5, 200.25 has
  // to survive being written as text and read back without any rounding.
  bool operator==(const FrameInput&) const = default;
};

// Has to be called after the frame's events and before EndFrame, in the recording loop and in the
// replay loop alike. Otherwise the two lists would hold different moments of a frame.
FrameInput Sample(const Input& input) {
  FrameInput f{input.Stick(), input.PointerPosition(), input.PointerHeld(), input.PointerPressed(),
               input.PointerReleased(), input.HasFocus(), {}};
  f.keysPressed.assign(input.KeysPressed().begin(), input.KeysPressed().end());
  // Sorted so that two keys going down in one frame, such as space and a, compare equal whichever
  // order the input lists them in.
  std::sort(f.keysPressed.begin(), f.keysPressed.end());
  return f;
}

// GoogleTest finds this function by its name and argument type when a comparison fails. It prints
// only how many keys were pressed, so frames that differ just in key names print alike.
void PrintTo(const FrameInput& f, std::ostream* os) {
  *os << "stick " << f.stick.x << "," << f.stick.y << " pointer " << f.pointer.x << "," << f.pointer.y
      << (f.held ? " held" : "") << (f.pressed ? " pressed" : "") << (f.released ? " released" : "")
      << (f.focused ? "" : " unfocused") << " keys " << f.keysPressed.size();
}

class RecorderTest : public RuntimeTest {
 protected:
  std::filesystem::path RecordingPath() const { return dir_ / "recording.jsonl"; }
};

TEST_F(RecorderTest, ARecordingGivesEveryReplayedFrameTheInputTheRecordedFrameGot) {
  // The store is filled before Start, because the recording's head has to carry the progress the
  // run begins with.
  ProgressStore& saved = Saved(*engine_);
  saved.SetInt("Money", 40);
  saved.SetInt("Level", 2);
  std::string error;
  std::unique_ptr<Recorder> recorder = Recorder::Open(RecordingPath().string(), error);
  ASSERT_TRUE(recorder) << error;
  // Start comes before the first scene loads, so the head describes the world before any scene
  // code can change it. The seed 7 and the last argument, false, are read back below as
  // RecordedSeed and AdCards.
  recorder->Start(*engine_, 7, {540, 960}, false);
  ASSERT_TRUE(engine_->LoadSceneNow("First"));

  // What a window's events bring, frame by frame: keys, the stick, a drag, a quick click inside one
  // frame, and the focus going and coming back.
  Input& input = engine_->Service<Input>();
  const std::vector<std::function<void()>> script = {
      [] {},
      [&] { input.PressKey("escape"); },
      [&] { input.ReleaseKey("escape"); },
      [&] { input.SetStick({0.3f, -0.7f}); },
      [&] { input.SetPointer({100.5f, 200.25f}, true); },
      [&] { input.SetPointer({120, 211}, true); },
      [] {},
      [&] { input.SetPointer({121, 212}, false); },
      [&] {
        // Down and up fall in the same frame, and the pointer was already up before it. Comparing
        // only the held state from one frame to the next would show no change and lose the click.
        input.SetPointer({400, 80}, true);
        input.SetPointer({400, 80}, false);
      },
      [&] { input.SetFocus(false); },
      [&] {
        input.SetFocus(true);
        input.PressKey("space");
        input.PressKey("a");
      },
      [&] {
        input.ReleaseKey("space");
        input.ReleaseKey("a");
        input.SetStick({});
      },
      [] {},
  };
  std::vector<FrameInput> recorded;
  for (size_t i = 0; i < script.size(); ++i) {
    script[i]();
    // The recorder looks at the input once this frame's events are in and before EndFrame closes
    // the frame, the same moment at which Sample is taken.
    recorder->BeforeFrame();
    recorded.push_back(Sample(input));
    engine_->Frame(kFrame);
    input.EndFrame();
    // Flushed line by line: a run killed now leaves the stick's line readable.
    if (i == 3) {
      // Entry 3 of the script sets the stick, and Finish has not been called yet, so the text can
      // only be found if the line has already reached the file.
      EXPECT_NE(ReadFileText(RecordingPath()).find("\"joystick\""), std::string::npos);
    }
  }
  // Both values are taken before Finish, since the quit line must carry exactly this time and the
  // replay must end on it.
  const double endedAt = engine_->Time().unscaledTime;
  const std::string clockAtEnd = FormatLocalDateTime(engine_->Service<LocalTime>().Now());
  recorder->Finish();
  // Had this call added a line, the last action read back below would no longer be the quit.
  recorder->BeforeFrame();  // nothing after the quit

  Scenario scenario;
  ASSERT_TRUE(LoadScenario(RecordingPath().string(), scenario, error)) << error;
  // The streamed message is evaluated only when the assertion fails, so problems[0] is not touched
  // while the list is empty.
  ASSERT_TRUE(scenario.problems.empty()) << scenario.problems[0].message;
  EXPECT_EQ(scenario.RecordedSeed(), 7u);
  EXPECT_TRUE(scenario.HoldsSavedProgress());
  EXPECT_EQ(scenario.AdCards(), false);
  EXPECT_EQ(scenario.actions.back().kind, ScenarioKind::Quit);
  EXPECT_EQ(scenario.actions.back().t, endedAt);

  // The replay: another engine whose store holds other progress, driven by the recording alone.
  Engine replay(7);
  replay.Service<OutsideService>().Configure(dir_ / "replay", false);
  // A key the recording does not know. It has to be gone once RunSavedProgress has run, or the
  // replay would start from mixed progress.
  Saved(replay).SetInt("Stale", 1);
  // The scenario is moved into the runner, so every check on it has to stand above this line. A
  // problem during the replay fails the test through the callback.
  ScenarioRunner runner(replay, std::move(scenario), [](int line, const std::string& message) {
    ADD_FAILURE() << "line " << line << ": " << message;
  });
  // The same size as the recorded screen, so pointer positions are played back unscaled.
  runner.SetScreenSize({540, 960});
  // The saved progress goes in before the set-up lines, because it replaces what the store holds
  // and would undo store lines that ran earlier.
  runner.RunSavedProgress();
  runner.RunStartup();
  EXPECT_EQ(Saved(replay).All(), (std::vector<std::pair<std::string, int32_t>>{{"Level", 2}, {"Money", 40}}));
  Input& replayed = replay.Service<Input>();
  std::vector<FrameInput> played;
  // The recording's own quit line ends the loop. It is tested before Sample, so the quit adds no
  // extra frame and both lists have one entry per recorded frame.
  for (;;) {
    runner.RunDue();
    if (runner.QuitRequested()) break;
    played.push_back(Sample(replayed));
    replay.Frame(kFrame);
    replayed.EndFrame();
  }
  EXPECT_EQ(played, recorded);
  // Exact equality holds because both engines advance by the same kFrame the same number of times.
  EXPECT_EQ(replay.Time().unscaledTime, endedAt);
  // The wall clock was read once, at the start; both runs read it moving on with game time.
  EXPECT_EQ(FormatLocalDateTime(replay.Service<LocalTime>().Now()), clockAtEnd);
}

TEST_F(RecorderTest, TheHeadCarriesTheAdsTheSettingsTheRemoteValuesAndTheScreen) {
  // The temporary stream is destroyed at the end of the statement, which closes the file. Its
  // whole text is therefore on disk before Configure is given the folder.
  std::ofstream(dir_ / "settings.json") << R"({"adsReady": false, "adReady": {"sign_kwpd": true}, "channel": "oppo"})";
  std::ofstream(dir_ / "remote-config.json") << R"({"Gap": 40, "On": true, "Ratio": 0.25})";
  engine_->Service<OutsideService>().Configure(dir_, true);
  std::string error;
  std::unique_ptr<Recorder> recorder = Recorder::Open(RecordingPath().string(), error);
  ASSERT_TRUE(recorder) << error;
  recorder->Start(*engine_, 3, {720, 1280}, true);
  // No frame runs between Start and Finish, so what is read back below comes from the head and the
  // closing line alone.
  recorder->Finish();

  Scenario scenario = ParseScenario(ReadFileText(RecordingPath()));
  ASSERT_TRUE(scenario.problems.empty()) << scenario.problems[0].message;
  EXPECT_EQ(scenario.AdCards(), true);
  // Gives the first action of a kind, or null when there is none, which is why each use is
  // preceded by an ASSERT_NE. The pointer refers into scenario.actions and holds only while that
  // list is unchanged.
  auto of = [&](ScenarioKind kind) {
    auto found = std::find_if(scenario.actions.begin(), scenario.actions.end(),
                              [kind](const ScenarioAction& a) { return a.kind == kind; });
    return found == scenario.actions.end() ? nullptr : &*found;
  };
  ASSERT_NE(of(ScenarioKind::Ads), nullptr);
  EXPECT_FALSE(of(ScenarioKind::Ads)->flag);
  EXPECT_EQ(of(ScenarioKind::Ads)->placements, (std::vector<std::pair<std::string, bool>>{{"sign_kwpd", true}}));
  ASSERT_NE(of(ScenarioKind::Remote), nullptr);
  using Remote = std::vector<std::pair<std::string, RemoteValue>>;
  // The comparison includes the type held: 40 must come back as a whole number and not as 40.0,
  // and On as a bool.
  EXPECT_EQ(of(ScenarioKind::Remote)->remote, (Remote{{"Gap", int64_t(40)}, {"On", true}, {"Ratio", 0.25}}));
  ASSERT_NE(of(ScenarioKind::Screen), nullptr);
  EXPECT_EQ(of(ScenarioKind::Screen)->axes, Vector2(720, 1280));
  ASSERT_TRUE(scenario.RecordedSettings().has_value());
  EXPECT_EQ(scenario.RecordedSettings()->channel, "oppo");
  ASSERT_NE(of(ScenarioKind::Clock), nullptr);
  // Start leaves the recorded engine's own clock overridden too, so the recorded run and its
  // replay read time in the same way.
  EXPECT_TRUE(engine_->Service<LocalTime>().IsOverridden());
}

// The folder "missing" is never created, and opening a file for writing does not create folders,
// so Open has to give null and fill in the reason.
TEST_F(RecorderTest, AFileThatCannotBeWrittenIsRefusedWithItsReason) {
  std::string error;
  EXPECT_EQ(Recorder::Open((dir_ / "missing" / "recording.jsonl").string(), error), nullptr);
  EXPECT_NE(error.find("cannot open the recording"), std::string::npos) << error;
}

}  // namespace
}  // namespace shackle::testing
