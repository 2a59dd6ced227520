// The executable as a desktop program: how a run ends (its seconds, a stop signal, no display), the
// one line a headless run ends with, and the files it checks before it starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "GameProcess.h"

namespace {

class DesktopRunTest : public RunFolderTest {
 protected:
  std::string Data() const { return " --data " + (dir_ / "data").string(); }
};

// Printable: no control bytes (a binary file's bytes must not reach the terminal).
bool Printable(const std::string& text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
  return true;
}

struct StopCase {
  const char* name;
  int signal;
  int status;
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopSignalTest : public DesktopRunTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignalTest, EndsAHeadlessRunWithItsFinalTraceLineAndStatus) {
  const StopCase& c = GetParam();
  auto trace = dir_ / "trace.jsonl";
  // No --seconds: only the signal ends this run.
  RunningGame game("", "--headless --store :memory:" + Data() + " --trace " + trace.string(), dir_ / "err.txt");
  ASSERT_GT(game.pid, 0);
  ASSERT_TRUE(WaitFor([&] { return ReadFile(trace).find(R"("name": "World 1")") != std::string::npos; }))
      << "the run never reached its world: " << ReadFile(dir_ / "err.txt");
  ASSERT_EQ(::kill(game.pid, c.signal), 0);
  EXPECT_EQ(game.Wait(), c.status) << ReadFile(dir_ / "err.txt");
  std::vector<std::string> lines = SplitLines(ReadFile(trace));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(R"("kind": "final")"), std::string::npos) << lines.back();
  // The session's quit still reports, as on a quit from the game.
  EXPECT_NE(ReadFile(trace).find("Played\""), std::string::npos) << "no session event before the final line";
  std::vector<std::string> err = SplitLines(ReadFile(dir_ / "err.txt"));
  ASSERT_EQ(err.size(), 1u) << ReadFile(dir_ / "err.txt");
  EXPECT_EQ(err[0].rfind(std::string("shacklerun: stopped by ") + c.name + " after ", 0), 0u) << err[0];
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(StopCase{"SIGINT", SIGINT, 130}, StopCase{"SIGTERM", SIGTERM, 143}),
                         shackle::testing::PrintedName{});

TEST_F(DesktopRunTest, WindowedPlayWithoutADisplayStopsWithOneLineNamingHeadless) {
  // No display at all, and a display that SDL is told to draw offscreen for.
  const std::string environments[] = {"env -u DISPLAY -u WAYLAND_DISPLAY",
                                      "env -u WAYLAND_DISPLAY DISPLAY=:0 SDL_VIDEODRIVER=offscreen"};
  for (const std::string& environment : environments) {
    SCOPED_TRACE(environment);
    RunningGame game(environment, "--store :memory: --seconds 30" + Data(), dir_ / "err.txt");
    // A run that drew offscreen instead would take its 30 s of game time.
    EXPECT_EQ(game.Wait(20), 2);
    std::vector<std::string> err = SplitLines(ReadFile(dir_ / "err.txt"));
    ASSERT_EQ(err.size(), 1u) << ReadFile(dir_ / "err.txt");
    EXPECT_NE(err[0].find("no window can be opened"), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("--headless"), std::string::npos) << err[0];
  }
}

TEST_F(DesktopRunTest, AHeadlessRunEndsWithOneSummaryLine) {
  struct Case {
    std::string args;
    std::string expected;  // the whole line
  };
  auto trace = dir_ / "trace.jsonl";
  // A short run ends before the start-up's wait is over: it must not warn about its session event.
  const Case cases[] = {
      {"--seconds 0.2 --trace " + trace.string(),
       "shacklerun: 0.2 s of game time, level 0 (world 0) not started; trace: " + trace.string()},
      {"--seconds 1", "shacklerun: 1.0 s of game time, level 1 (world 1) not started; trace: none"},
  };
  for (const Case& c : cases) {
    Result r = RunGame("--headless --store :memory:" + Data() + " " + c.args);
    EXPECT_EQ(r.code, 0) << c.args;
    EXPECT_EQ(r.err, c.expected + "\n") << c.args;
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
  EXPECT_NE(ReadFile(trace).find(R"("name": "Session:0Played")"), std::string::npos)
      << "the session event of a short run reaches analytics";
}

TEST_F(DesktopRunTest, ABinaryScenarioIsRefusedWithAShortPrintableLine) {
  std::string binary;
  for (int i = 0; i < 3000; ++i) binary += char((i * 131 + 7) % 256);
  WriteFile(dir_ / "binary.jsonl", binary);
  Result r = RunGame("--headless --store :memory: --seconds 1" + Data() + " --scenario " +
                     (dir_ / "binary.jsonl").string());
  EXPECT_EQ(r.code, 2);
  ASSERT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("no readable line"), std::string::npos) << r.err;
  EXPECT_TRUE(Printable(r.err)) << r.err;
  EXPECT_LT(r.err.size(), 300u) << r.err;
}

TEST_F(DesktopRunTest, ABadLineAmongGoodOnesIsReportedShortAndPrintable) {
  std::string garbage = "{\"t\": 0.1, \"\x01\x02" + std::string(200, 'x') + "\": 1}\n" + std::string(300, '\x07') + "\n";
  WriteFile(dir_ / "run.jsonl", "{\"t\": 0, \"store\": {\"Money\": 7}}\n" + garbage);
  auto trace = dir_ / "trace.jsonl";
  Result r = RunGame("--headless --store :memory: --seconds 0.5" + Data() + " --scenario " +
                     (dir_ / "run.jsonl").string() + " --trace " + trace.string());
  EXPECT_EQ(r.code, 0) << r.err;
  int errors = 0;
  for (const std::string& line : SplitLines(ReadFile(trace))) {
    if (line.find(R"("kind": "scenario-error")") == std::string::npos) continue;
    ++errors;
    EXPECT_LT(line.size(), 200u) << line;
    // The trace escapes control bytes; none of the file's own may show, escaped or not.
    EXPECT_EQ(line.find("\\u000"), std::string::npos) << line;
    EXPECT_EQ(line.find(std::string(40, 'x')), std::string::npos) << line;
  }
  EXPECT_EQ(errors, 2);
}

TEST_F(DesktopRunTest, FoldersThatCannotTakeTheRunsFilesStopItBeforeItStarts) {
  struct Case {
    std::string args;
    bool dataFolderMade;  // the screenshot is checked before anything, the store after the data folder
  };
  auto data = dir_ / "data";
  const Case cases[] = {
      {"--screenshot " + (dir_ / "missing/shot.png").string(), false},
      {"--store " + (dir_ / "missing/progress.db").string(), true},
  };
  for (const Case& c : cases) {
    Result r = RunGame("--headless --seconds 1 --data " + data.string() + " " + c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_EQ(Lines(r.err), 1) << c.args << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing")) << c.args << ": no folder is made";
    EXPECT_EQ(std::filesystem::exists(data), c.dataFolderMade) << c.args;
    std::filesystem::remove_all(data);
  }
}

TEST_F(DesktopRunTest, AStoreInTheDataFolderNeedsNoFolderMadeBeforehand) {
  auto data = dir_ / "fresh";
  Result r = RunGame("--headless --seconds 0.2 --data " + data.string() + " --store " + (data / "progress.db").string());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(data / "progress.db"));
}

}  // namespace
