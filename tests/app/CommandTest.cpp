// The executable as a user meets it: help, version, refusals with exit code 2, a headless run that
// saves to its store, and scenario runs with their traces.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

// Caps the size of every file the game writes, as a full disk would (a write past the cap fails
// with EFBIG, SIGXFSZ ignored); the game inherits both. Standard output is a pipe, which no cap limits.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) : on_(bytes != RLIM_INFINITY) {
    if (!on_) return;
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = old_;
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeCap() {
    if (!on_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  bool on_;
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

Result RunGame(const std::string& args, rlim_t fileSizeCap = RLIM_INFINITY) {
  std::string errFile = std::filesystem::temp_directory_path() / ("shacklerun-err-" + std::to_string(::getpid()));
  std::string command = std::string(SHACKLERUN) + " " + args + " 2>" + errFile;
  Result r;
  std::optional<FileSizeCap> cap;
  cap.emplace(fileSizeCap);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  int status = ::pclose(pipe);
  cap.reset();
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* f = std::fopen(errFile.c_str(), "r")) {
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) r.err.append(buffer.data(), n);
    std::fclose(f);
  }
  std::filesystem::remove(errFile);
  return r;
}

int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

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

std::string ReadFile(const std::filesystem::path& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) text.append(buffer.data(), n);
    std::fclose(f);
  }
  return text;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class ScenarioRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("shacklerun-scenario-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Base() const { return "--headless --store :memory: --data " + (dir_ / "data").string(); }
  std::filesystem::path dir_;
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
