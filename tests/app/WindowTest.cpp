// Windowed play on a real X server (Xvfb, no window manager): Ctrl-C ends it cleanly, the terminal shows
// the game's own lines only, a full screen that nobody grants leaves the picture the window's size, and
// a recorded session replays headless to the same trace.
// Skipped, with a message, where Xvfb (package xvfb) or xdotool (package xdotool) is not installed.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameProcess.h"
#include "XServer.h"

namespace {

using shackle::testing::OnPath;
using shackle::testing::XServer;

class WindowTest : public RunFolderTest {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (package xvfb): no window to test";
    ASSERT_TRUE(XServer::Get().Running()) << "Xvfb did not start";
    RunFolderTest::SetUp();
  }
  // The environment of a windowed run on the test's X server.
  std::string OnDisplay() const { return "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=" + XServer::Get().Display(); }
  std::string Base() const { return "--store :memory: --size 540x960 --data " + (dir_ / "data").string(); }
  bool ReachedTheWorld(const std::filesystem::path& trace) const {
    return WaitFor([&] { return ReadFile(trace).find(R"("name": "World 1")") != std::string::npos; });
  }
  // Width and height of a PNG file, from its header.
  static std::pair<int, int> PngSize(const std::filesystem::path& path) {
    std::string head = ReadFile(path).substr(0, 24);
    if (head.size() < 24) return {0, 0};
    auto word = [&](size_t at) {
      uint32_t v = 0;
      for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(head[at + i]);
      return int(v);
    };
    return {word(16), word(20)};
  }
};

TEST_F(WindowTest, CtrlCEndsWindowedPlayWithTheTraceClosedAndOnlyTheGamesOwnLines) {
  auto trace = dir_ / "trace.jsonl";
  RunningGame game(OnDisplay(), Base() + " --trace " + trace.string(), dir_ / "err.txt");
  ASSERT_TRUE(ReachedTheWorld(trace)) << ReadFile(dir_ / "err.txt");
  ASSERT_EQ(::kill(game.pid, SIGINT), 0);
  EXPECT_EQ(game.Wait(), 130) << ReadFile(dir_ / "err.txt");
  std::vector<std::string> lines = SplitLines(ReadFile(trace));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(R"("kind": "final")"), std::string::npos) << lines.back();
  // Without a sound card the game says so in one line of its own; the sound library adds none.
  std::string err = ReadFile(dir_ / "err.txt");
  EXPECT_LE(Lines(err), 1) << err;
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
}

TEST_F(WindowTest, AFullScreenThatNobodyGrantsDrawsForTheWindowItHas) {
  // Xvfb has no window manager: the window keeps its 540 x 960 while SDL reports the screen's size.
  auto shot = dir_ / "shot.png";
  RunningGame game(OnDisplay(), Base() + " --fullscreen --seconds 2 --screenshot " + shot.string(), dir_ / "err.txt");
  ASSERT_EQ(game.Wait(), 0) << ReadFile(dir_ / "err.txt");
  EXPECT_EQ(PngSize(shot), std::make_pair(540, 960));
}

TEST_F(WindowTest, F11ToFullScreenAndBackKeepsThePictureTheWindowsSize) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (package xdotool): no key to press";
  struct Case {
    const char* keys;
    const char* name;
  };
  for (Case c : {Case{"F11", "ToFullScreen"}, Case{"F11 F11", "AndBack"}}) {
    SCOPED_TRACE(c.name);
    auto trace = dir_ / (std::string(c.name) + ".jsonl");
    auto shot = dir_ / (std::string(c.name) + ".png");
    RunningGame game(OnDisplay(), Base() + " --seconds 6 --trace " + trace.string() + " --screenshot " + shot.string(),
                     dir_ / "err.txt");
    ASSERT_TRUE(ReachedTheWorld(trace)) << ReadFile(dir_ / "err.txt");
    std::string press = "DISPLAY=" + XServer::Get().Display() +
                        " xdotool search --name 'Shackle Run' windowfocus --sync key --delay 300 " + c.keys;
    ASSERT_EQ(std::system(press.c_str()), 0);
    EXPECT_EQ(game.Wait(), 0) << ReadFile(dir_ / "err.txt");
    EXPECT_EQ(PngSize(shot), std::make_pair(540, 960));
  }
}

// A person's session, played through xdotool on the window and recorded: a tap that starts the tutorial,
// arrow keys, the pause button, a restart with its sponsor card closed by its button, more play, then
// Ctrl-C. The recording alone, replayed headless, gives the same trace line for line, and so does its
// replay in a window. Each step waits for the trace line of the one before; how long the keys are held
// only changes what is played.
TEST_F(WindowTest, ARecordedWindowedSessionReplaysToTheSameTraceHeadlessAndInAWindow) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (package xdotool): no input to give";
  auto trace = dir_ / "window.jsonl";
  auto recording = dir_ / "recording.jsonl";
  RunningGame game(OnDisplay(), Base() + " --record " + recording.string() + " --trace " + trace.string(),
                   dir_ / "err.txt");
  auto traced = [&](const std::string& text) {
    return WaitFor([&] { return ReadFile(trace).find(text) != std::string::npos; });
  };
  auto play = [&](const std::string& steps) {
    std::string command = "DISPLAY=" + XServer::Get().Display() +
                          " xdotool search --name 'Shackle Run' windowfocus --sync " + steps;
    return std::system(command.c_str()) == 0;
  };
  // The banner opens once the loading screen is gone: from then on taps reach the level.
  ASSERT_TRUE(traced(R"("placement": "banner")")) << ReadFile(dir_ / "err.txt");
  // A first launch: the consent dialog's three choices, then accept and play.
  ASSERT_TRUE(play("mousemove --window %1 270 450 click 1 sleep 0.2 mousemove --window %1 270 525 click 1 sleep 0.2 "
                   "mousemove --window %1 270 600 click 1 sleep 0.2 mousemove --window %1 270 730 click 1 sleep 0.2"));
  ASSERT_TRUE(traced(R"("key": "vozoridozi.gdpr.tailored_ads", "value": 1)")) << ReadFile(trace);
  ASSERT_TRUE(play("mousemove --window %1 270 700 click 1 keydown Up sleep 0.5 keyup Up keydown Left sleep 0.3 "
                   "keyup Left mousemove --window %1 45 52 click 1"));
  ASSERT_TRUE(traced("Clicked: Pause")) << ReadFile(trace);
  ASSERT_TRUE(play("mousemove --window %1 270 550 click 1"));
  ASSERT_TRUE(traced("Clicked:Restart")) << ReadFile(trace);
  // The card closes by its button once its three-second countdown is over.
  ASSERT_TRUE(play("sleep 3.5 mousemove --window %1 270 685 click 1 sleep 0.3 mousemove --window %1 270 700 click 1 "
                   "keydown Right sleep 0.4 keyup Right"));
  ASSERT_EQ(::kill(game.pid, SIGINT), 0);
  ASSERT_EQ(game.Wait(), 130) << ReadFile(dir_ / "err.txt");

  const std::string recorded = ReadFile(recording);
  for (const char* button : {"Pause", "InGameRestart", "CloseCard"})
    EXPECT_NE(recorded.find(std::string(R"("on": ")") + button + "\""), std::string::npos)
        << "no tap on " << button << " in the recording:\n" << recorded;
  auto replayed = dir_ / "replayed.jsonl";
  Result replay = RunGame("--headless --data " + (dir_ / "replay").string() + " --scenario " + recording.string() +
                          " --trace " + replayed.string());
  ASSERT_EQ(replay.code, 0) << replay.err;
  auto watched = dir_ / "watched.jsonl";
  RunningGame watch(OnDisplay(), "--data " + (dir_ / "watch").string() + " --scenario " + recording.string() +
                                     " --trace " + watched.string(),
                    dir_ / "watch-err.txt");
  ASSERT_EQ(watch.Wait(), 0) << ReadFile(dir_ / "watch-err.txt");
  std::vector<std::string> window = SplitLines(ReadFile(trace));
  ASSERT_FALSE(window.empty());
  EXPECT_NE(window.back().find(R"("kind": "final")"), std::string::npos) << window.back();
  for (const auto& [name, path] : {std::pair{"headless", replayed}, std::pair{"in a window", watched}}) {
    SCOPED_TRACE(name);
    std::vector<std::string> again = SplitLines(ReadFile(path));
    for (size_t i = 0; i < std::max(window.size(), again.size()); ++i) {
      ASSERT_LT(i, window.size()) << "the replay goes on: " << again[i];
      ASSERT_LT(i, again.size()) << "the replay stops before: " << window[i];
      ASSERT_EQ(window[i], again[i]) << "line " << i + 1;
    }
  }
}

}  // namespace
