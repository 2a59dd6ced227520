// The executable as a user meets it: help, version, refusals with exit code 2, a headless run that
// saves to its store, and scenario runs with their traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace {

TEST(CommandTest, HelpAndVersionPrintToStandardOutput) {
  Result help = RunGame("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_NE(help.out.find("--assets DIR"), std::string::npos);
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
      "--record " + (dir_ / "no-such-folder/recording.jsonl").string(),
  };
  for (const std::string& args : cases) {
    Result r = RunGame(Base() + " --seconds 1 " + args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(Lines(r.err), 1) << args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << args;
  }
}

// A recording's head: its seed stands unless --seed differs (then a warning says the play will too),
// and its saved progress is where the run starts, in memory, unheard by the trace.
TEST_F(ScenarioRunTest, ARecordingsHeadChoosesTheSeedAndPlaysOnItsProgressInMemory) {
  WriteFile(dir_ / "recording.jsonl", R"({"t": 0, "seed": 9}
{"t": 0, "saved": {"Money": 5, "FirstLoading": 1}}
{"t": 0.2, "quit": true}
)");
  const std::string run = "--headless --data " + (dir_ / "data").string() + " --scenario " +
                          (dir_ / "recording.jsonl").string() + " --trace " + (dir_ / "trace.jsonl").string();
  Result r = RunGame(run);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("seed"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "progress.db")) << "a replay made a store of its own";
  std::vector<std::string> lines = SplitLines(ReadFile(dir_ / "trace.jsonl"));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line.find(R"("key": "Money")"), std::string::npos) << line;
  EXPECT_NE(lines.back().find(R"("Money": 5)"), std::string::npos) << lines.back();

  Result other = RunGame(run + " --seed 3");
  ASSERT_EQ(other.code, 0) << other.err;
  EXPECT_NE(other.err.find("recorded with seed 9; --seed 3 plays it differently"), std::string::npos) << other.err;
}

// The channel settings of the player's data folder travel in the recording: replayed from a folder
// without them, the Back key still opens the channel's own exit dialog, not the quit panel.
TEST_F(ScenarioRunTest, ARecordingCarriesThePlayersChannelSettings) {
  std::filesystem::create_directories(dir_ / "player");
  WriteFile(dir_ / "player" / "settings.json", R"({"channel": "vivo", "exitSupported": true})");
  WriteFile(dir_ / "play.jsonl", "{\"t\": 3, \"key\": \"escape\"}\n{\"t\": 4, \"quit\": true}\n");
  Result played = RunGame("--headless --store :memory: --data " + (dir_ / "player").string() + " --scenario " +
                          (dir_ / "play.jsonl").string() + " --record " + (dir_ / "recording.jsonl").string() +
                          " --trace " + (dir_ / "played.jsonl").string());
  ASSERT_EQ(played.code, 0) << played.err;
  Result replayed = RunGame("--headless --data " + (dir_ / "tester").string() + " --scenario " +
                            (dir_ / "recording.jsonl").string() + " --trace " + (dir_ / "replayed.jsonl").string());
  ASSERT_EQ(replayed.code, 0) << replayed.err;
  const std::string trace = ReadFile(dir_ / "played.jsonl");
  EXPECT_NE(trace.find(R"("op": "OpenAd", "placement": "exit_game")"), std::string::npos) << trace;
  // The quit panel would have taken down the push item the end of loading put up.
  EXPECT_NE(trace.find(R"("op": "OpenYsAdWhenReady", "placement": "mini_video")"), std::string::npos) << trace;
  EXPECT_EQ(trace.find(R"("op": "CloseAd", "placement": "mini_video")"), std::string::npos) << trace;
  EXPECT_TRUE(trace == ReadFile(dir_ / "replayed.jsonl"))
      << "the replay's trace differs:\n" << ReadFile(dir_ / "replayed.jsonl");
}

// A recording made on another screen replays laid out for that screen, its points where they were,
// unless --size asks for another screen: then the points are scaled to it. Recording the replay shows
// which screen it played on and where its presses landed.
TEST_F(ScenarioRunTest, ARecordingReplaysOnItsOwnScreenUnlessASizeIsGiven) {
  WriteFile(dir_ / "recording.jsonl", R"({"t": 0, "screen": [720, 1280]}
{"t": 1, "press": true, "at": [600, 1000]}
{"t": 1.1, "press": false, "at": [600, 1000]}
{"t": 1.5, "quit": true}
)");
  struct Case {
    const char* flags;
    const char* screen;
    const char* point;
  };
  for (Case c : {Case{"", "[720, 1280]", "[600, 1000]"}, Case{"--size 540x960", "[540, 960]", "[450, 750]"}}) {
    SCOPED_TRACE(c.flags);
    Result r = RunGame(Base() + " " + c.flags + " --scenario " + (dir_ / "recording.jsonl").string() + " --record " +
                       (dir_ / "again.jsonl").string());
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string again = ReadFile(dir_ / "again.jsonl");
    EXPECT_NE(again.find(std::string(R"("screen": )") + c.screen), std::string::npos) << again;
    EXPECT_NE(again.find(std::string(R"("press": true, "at": )") + c.point), std::string::npos) << again;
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

// --time-start ends the run once its first frame is drawn, with one JSON line of times on standard
// output naming every stage of the start in order, and the run closes as a quit does.
TEST_F(ScenarioRunTest, TimeStartStopsAfterTheFirstDrawnFrameAndNamesEachStage) {
  auto shot = dir_ / "shot.png";
  Result r = RunGame(Base() + " --time-start --screenshot " + shot.string() + " --trace " +
                     (dir_ / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(Lines(r.out), 1) << r.out;
  EXPECT_EQ(r.out.rfind(R"({"wall_ms": )", 0), 0u) << r.out;
  size_t from = 0;
  for (const char* stage : {"libraries", "set-up", "window", "assets", "check", "scene", "frame", "draw"}) {
    size_t at = r.out.find(std::string(R"("name": ")") + stage + "\"", from);
    ASSERT_NE(at, std::string::npos) << stage << " missing or out of order: " << r.out;
    from = at;
  }
  EXPECT_TRUE(std::filesystem::exists(shot));
  std::vector<std::string> lines = SplitLines(ReadFile(dir_ / "trace.jsonl"));
  ASSERT_FALSE(lines.empty());
  const std::string& last = lines.back();
  ASSERT_EQ(last.rfind(R"({"t": )", 0), 0u) << last;
  EXPECT_LT(std::stod(last.substr(6)), 0.05) << "more than the first frame played: " << last;
  EXPECT_NE(last.find(R"("kind": "final")"), std::string::npos) << last;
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

// A copy of the shipped assets, for a run against an edited tree.
std::filesystem::path CopyAssets(const std::filesystem::path& to) {
  std::filesystem::copy(SHACKLE_SOURCE_DIR "/assets", to, std::filesystem::copy_options::recursive);
  return to;
}

void ReplaceIn(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::string text = ReadFile(file);
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  WriteFile(file, text.replace(at, from.size(), to));
}

TEST_F(ScenarioRunTest, AnotherAssetTreeIsTheOnePlayed) {
  // The copy tags the first guard of World 1's first level; only a run of that copy finds the tag.
  auto assets = CopyAssets(dir_ / "assets");
  ReplaceIn(assets / "layouts/World 1/Level 1.json", R"({"name": "Police 1", )",
            R"({"name": "Police 1", "tag": "EditedGuard", )");
  WriteFile(dir_ / "run.jsonl",
            "{\"t\": 0, \"store\": {\"FirstLoading\": 1, \"World\": 1, \"Level\": 0}}\n"
            "{\"t\": 3, \"invoke\": {\"tag\": \"EditedGuard\", \"op\": \"Death\"}}\n"
            "{\"t\": 3.5, \"quit\": true}\n");
  auto errorsOf = [&](const std::string& assetsFlag) {
    Result r = RunGame(Base() + " --seconds 10" + assetsFlag + " --scenario " + (dir_ / "run.jsonl").string() +
                       " --trace " + (dir_ / "trace.jsonl").string());
    EXPECT_EQ(r.code, 0) << r.err;
    std::string trace = ReadFile(dir_ / "trace.jsonl");
    EXPECT_NE(trace.find(R"("kind": "scene", "name": "World 1")"), std::string::npos) << trace;
    return trace.find(R"("kind": "scenario-error", "line": 2)") != std::string::npos;
  };
  EXPECT_TRUE(errorsOf("")) << "the shipped layout has no such tag";
  EXPECT_FALSE(errorsOf(" --assets " + assets.string())) << "the edited layout is the one played";
}

TEST_F(ScenarioRunTest, ABrokenFileInTheAssetTreeStopsTheRunWithItsFileAndLine) {
  auto assets = CopyAssets(dir_ / "assets");
  // World 1's fifth level is cut inside its fourth line, as a failed copy leaves a file; World 1 is not
  // the first scene, so only a check at start-up finds it before a player reaches it.
  auto level = assets / "layouts/World 1/Level 5.json";
  WriteFile(level, ReadFile(level).substr(0, 307));
  Result r = RunGame(Base() + " --autoplay --seconds 10 --assets " + assets.string());
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_EQ(r.err.rfind("shacklerun: " + level.string() + ":4: ", 0), 0u) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  // A template fault found through a layout names both places, the template's own line included.
  std::filesystem::remove_all(assets);
  CopyAssets(assets);
  ReplaceIn(assets / "templates/props/Table.json", R"("name")", R"("name": "Table", "name")");
  r = RunGame(Base() + " --seconds 1 --assets " + assets.string());
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find((assets / "templates/props/Table.json").string() + ":"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("appears twice"), std::string::npos) << r.err;
  // A fault in a template of the first scene is told once, with both places.
  ReplaceIn(assets / "templates/services/GAEvent.json", R"("name")", R"("name": "X", "name")");
  r = RunGame(Base() + " --seconds 1 --assets " + assets.string());
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("scenes/Startup.json:"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  r = RunGame(Base() + " --seconds 1 --assets " + (dir_ / "nowhere").string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("nowhere/scenes/index.json: cannot be read"), std::string::npos) << r.err;
}

TEST_F(ScenarioRunTest, ASavedWorldOutsideTheBuildPlaysTheNearestWorld) {
  for (auto [saved, played] : {std::pair{12, "World 8"}, std::pair{0, "World 1"}, std::pair{-3, "World 1"}}) {
    WriteFile(dir_ / "run.jsonl", "{\"t\": 0, \"store\": {\"FirstLoading\": 1, \"World\": " + std::to_string(saved) +
                                      "}}\n{\"t\": 2, \"quit\": true}\n");
    Result r = RunGame(Base() + " --seconds 5 --scenario " + (dir_ / "run.jsonl").string() + " --trace " +
                       (dir_ / "trace.jsonl").string());
    EXPECT_EQ(r.code, 0) << r.err;
    std::string trace = ReadFile(dir_ / "trace.jsonl");
    EXPECT_NE(trace.find(std::string(R"("kind": "scene", "name": ")") + played + "\""), std::string::npos)
        << saved << ": " << trace;
    EXPECT_NE(r.err.find("saved \"World\" is " + std::to_string(saved)), std::string::npos) << r.err;
    // The save keeps what the player had.
    EXPECT_NE(trace.find("\"World\": " + std::to_string(saved)), std::string::npos) << trace;
  }
}

// A saved-progress store the game cannot use for a reason outside its contents, and one that fills
// up mid-run: the player's progress is never thrown away, and the exit status tells a launcher.
class StoreFaultRunTest : public ScenarioRunTest {
 protected:
  std::filesystem::path Data() const { return dir_ / "data"; }
  // A run on the data folder's store whose trace comes back on standard output; long enough for the
  // loading screen to end (a notice is shown only once it has).
  Result Play(const std::string& scenario, rlim_t fileSizeCap = RLIM_INFINITY) {
    WriteFile(dir_ / "run.jsonl", scenario);
    return RunGame("--headless --seconds 3 --seed 5 --data " + Data().string() + " --scenario " +
                       (dir_ / "run.jsonl").string() + " --trace /dev/stdout",
                   fileSizeCap);
  }
  // The "store" object of the trace's final line.
  static std::string FinalStore(const Result& r) {
    const std::vector<std::string> lines = SplitLines(r.out);
    if (lines.empty()) return "";
    const std::string& last = lines.back();
    const size_t start = last.find(R"("store": {)");
    return start == std::string::npos ? "" : last.substr(start, last.find('}', start) - start + 1);
  }
  bool NothingMovedAside() const {
    for (const auto& entry : std::filesystem::directory_iterator(Data()))
      if (entry.path().filename().string().find(".damaged-") != std::string::npos) return false;
    return true;
  }
};

TEST_F(StoreFaultRunTest, AStoreThatCannotBeReadStopsWithCodeTwoAndIsKept) {
  ASSERT_EQ(Play("{\"t\": 0, \"store\": {\"Money\": 77}}\n").code, 0);
  const std::string before = ReadFile(Data() / "progress.db");
  std::filesystem::create_directory(Data() / "progress.db-wal");

  Result blocked = Play("");
  EXPECT_EQ(blocked.code, 2) << blocked.err;
  EXPECT_EQ(Lines(blocked.err), 1) << blocked.err;
  EXPECT_NE(blocked.err.find((Data() / "progress.db").string()), std::string::npos) << blocked.err;
  EXPECT_NE(blocked.err.find("Is a directory"), std::string::npos) << blocked.err;
  EXPECT_EQ(blocked.out, "") << "nothing was played";
  EXPECT_TRUE(NothingMovedAside());
  EXPECT_EQ(ReadFile(Data() / "progress.db"), before);

  std::filesystem::remove(Data() / "progress.db-wal");
  Result again = Play("");
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_NE(FinalStore(again).find(R"("Money": 77)"), std::string::npos) << FinalStore(again);
}

TEST_F(StoreFaultRunTest, AFullDiskShowsANoticeTracesNoLostWriteAndEndsWithCodeThree) {
  ASSERT_EQ(Play("{\"t\": 0, \"store\": {\"Money\": 77}}\n").code, 0);
  // Below one page of the store's log: no write reaches the file.
  Result full = Play("{\"t\": 0, \"store\": {\"Money\": 500}}\n", 4000);
  EXPECT_EQ(full.code, 3) << full.err;
  EXPECT_NE(full.out.find(R"("kind": "notice", "text": "无法保存进度")"), std::string::npos) << full.out;
  // Rewriting a value the file already holds costs no disk space, so only the changed key is lost.
  EXPECT_EQ(full.out.find(R"("kind": "store", "key": "Money")"), std::string::npos) << "a lost write was traced:\n"
                                                                                     << full.out;
  // The run played on with what it was given.
  EXPECT_NE(FinalStore(full).find(R"("Money": 500)"), std::string::npos) << FinalStore(full);
  EXPECT_NE(full.err.find("could not be written"), std::string::npos) << full.err;
  EXPECT_TRUE(NothingMovedAside());

  // The progress saved before the disk filled is all there.
  Result after = Play("");
  ASSERT_EQ(after.code, 0) << after.err;
  EXPECT_NE(FinalStore(after).find(R"("Money": 77)"), std::string::npos) << FinalStore(after);
}

TEST(CommandTest, HelpNamesEveryExitStatus) {
  Result help = RunGame("--help");
  for (const char* status : {"0 done", "2 a bad flag", "3 the run ended with progress"})
    EXPECT_NE(help.out.find(status), std::string::npos) << status;
}

}  // namespace
