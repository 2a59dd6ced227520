// The executable as a user meets it: help, version, refusals with exit code 2, a headless run that
// saves to its store, and scenario runs with their traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace {

TEST(CommandTest, HelpAndVersionPrintToStandardOutput) {
  Result help = RunGame("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_TRUE(help.err.empty());
  Result version = RunGame("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("shacklerun ", 0), 0u) << version.out;
}

TEST(CommandTest, BadFlagsStopWithOneLineAndCodeTwo) {
  for (const char* args : {"--bogus", "--seconds", "--size 3x", "--seed x"}) {
    Result r = RunGame(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(Lines(r.err), 1) << args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << args;
  }
}

TEST(CommandTest, HeadlessRunEndsAfterItsSecondsAndMakesItsStore) {
  auto dir = std::filesystem::temp_directory_path() / ("shacklerun-data-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  Result r = RunGame("--headless --seconds 2 --seed 7 --data " + dir.string());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "progress.db"));
  std::filesystem::remove_all(dir);
}

class ScenarioRunTest : public RunFolderTest {
 protected:
  std::string Base() const { return "--headless --store :memory: --data " + (dir_ / "data").string(); }
};

TEST_F(ScenarioRunTest, FilesThatCannotBeOpenedStopWithOneLineAndCodeTwo) {
  WriteFile(dir_ / "ok.jsonl", "{\"t\": 0, \"quit\": true}\n");
  const std::string cases[] = {
      "--scenario " + (dir_ / "missing.jsonl").string(),
      "--scenario " + dir_.string(),  // a folder is no scenario
      "--scenario " + (dir_ / "ok.jsonl").string() + " --trace " + (dir_ / "no-such-folder/trace.jsonl").string(),
  };
  for (const std::string& args : cases) {
    Result r = RunGame(Base() + " --seconds 1 " + args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(Lines(r.err), 1) << args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << args;
  }
}

TEST_F(ScenarioRunTest, QuitEndsTheRunAndTheFinalLineClosesTheTrace) {
  WriteFile(dir_ / "run.jsonl",
            "{\"t\": 0, \"store\": {\"World\": 3, \"Level\": 2}}\n"
            "{\"t\": 0.5, \"fly\": true}\n"
            "{\"t\": 1, \"store\": {\"Level\": null}}\n"
            "{\"t\": 1.5, \"quit\": true}\n");
  // --seconds is a guard: quit ends the run first.
  Result r = RunGame(Base() + " --seconds 30 --seed 3 --scenario " + (dir_ / "run.jsonl").string() + " --trace " +
                     (dir_ / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.err;
  // The start-up scene writes its own keys in between; the scenario's effects keep their order and
  // times, and the final line closes the trace when quit ends the run.
  std::vector<std::string> lines = SplitLines(ReadFile(dir_ / "trace.jsonl"));
  ASSERT_GE(lines.size(), 5u);
  // Unreadable lines are reported before anything runs, then t = 0 store lines come before start-up.
  EXPECT_EQ(lines[0], R"({"t": 0, "kind": "scenario-error", "line": 2, "message": "unknown action \"fly\""})");
  EXPECT_EQ(lines[1], R"({"t": 0, "kind": "store", "key": "World", "value": 3})");
  EXPECT_EQ(lines[2], R"({"t": 0, "kind": "store", "key": "Level", "value": 2})");
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  EXPECT_LT(at(R"({"t": 0, "kind": "scene", "name": "Startup"})"), long(lines.size()));
  EXPECT_LT(at(R"({"t": 1, "kind": "store", "key": "Level", "deleted": true})"), long(lines.size()));
  EXPECT_EQ(lines.back().rfind(R"({"t": 1.5, "kind": "final", "store": {)", 0), 0u) << lines.back();
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_EQ(lines[i].find(R"("kind": "final")"), std::string::npos) << "only the last line is final";
}

TEST_F(ScenarioRunTest, TheSameSeedAndScenarioGiveTheSameTraceBytes) {
  // The local clock is pinned: the game reads the time of day, which would differ between two runs.
  WriteFile(dir_ / "run.jsonl",
            "{\"t\": 0, \"clock\": \"2026-03-01T10:00:00\"}\n"
            "{\"t\": 0, \"store\": {\"Money\": 7}}\n"
            "{\"t\": 0.2, \"joystick\": [0.5, 0.5]}\n"
            "{\"t\": 0.4, \"key\": \"escape\"}\n"
            "{\"t\": 0.6, \"invoke\": {\"tag\": \"MainGame\", \"op\": \"PlayGame\"}}\n"
            "{\"t\": 0.8, \"store\": {\"Money\": 9}}\n");
  std::string traces[2];
  for (int i = 0; i < 2; ++i) {
    auto trace = dir_ / ("trace" + std::to_string(i) + ".jsonl");
    Result r = RunGame(Base() + " --seconds 2 --seed 11 --scenario " + (dir_ / "run.jsonl").string() +
                       " --trace " + trace.string());
    ASSERT_EQ(r.code, 0) << r.err;
    traces[i] = ReadFile(trace);
  }
  EXPECT_GE(Lines(traces[0]), 5) << traces[0];
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(SplitLines(traces[0]).back().find(R"({"t": 2, "kind": "final")"), 0u) << traces[0];
}

TEST_F(ScenarioRunTest, WithoutATraceScenarioProblemsGoToStandardError) {
  WriteFile(dir_ / "run.jsonl", "{\"t\": 0.1, \"clock\": \"yesterday\"}\n");
  Result r = RunGame(Base() + " --seconds 0.5 --scenario " + (dir_ / "run.jsonl").string());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("scenario line 1: clock takes"), std::string::npos) << r.err;
}

}  // namespace
