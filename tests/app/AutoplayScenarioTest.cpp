// Whole levels played by the bot: the executable runs headless with autoplay on, and its trace is read
// back. The tutorial from a fresh install, each layout of world 1 from its saved level, and a catch
// that the bot answers with the revive offer.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "CaseNames.h"

namespace {

using nlohmann::json;

// Game time the bot is given to win one level, start-up and the win panel's two seconds included.
constexpr double kLevelBound = 150.0;

bool Matches(const json& line, const json& pattern) {
  for (const auto& [key, value] : pattern.items())
    if (!line.contains(key) || line[key] != value) return false;
  return true;
}

// Runs the executable on this scenario text for `seconds` of game time; the trace's lines.
std::vector<json> RunScenario(const std::string& name, const std::string& scenario, double seconds,
                              std::string& failure, int seed = 1) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("shacklerun-autoplay-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "scenario.jsonl") << scenario;
  std::filesystem::path trace = dir / "trace.jsonl";
  std::string command = std::string(SHACKLERUN) + " --headless --store :memory: --data '" + dir.string() +
                        "' --seconds " + std::to_string(seconds) + " --seed " + std::to_string(seed) + " --scenario '" +
                        (dir / "scenario.jsonl").string() + "' --trace '" + trace.string() + "' 2>'" +
                        (dir / "err.txt").string() + "'";
  int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::ifstream err(dir / "err.txt");
    failure = "exit status " + std::to_string(status) + ": " +
              std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  }
  std::vector<json> lines;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  std::filesystem::remove_all(dir);
  return lines;
}

// The time of the first line matching `pattern` at or after line `from`, or -1; `at` is left past it.
double FirstTime(const std::vector<json>& lines, const json& pattern, size_t& at) {
  for (; at < lines.size(); ++at)
    if (Matches(lines[at], pattern)) return lines[at++]["t"].get<double>();
  return -1;
}

void ExpectCleanRun(const std::vector<json>& lines, const std::string& failure) {
  ASSERT_TRUE(failure.empty()) << failure;
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines.back()["kind"], "final");
  for (const json& line : lines) EXPECT_NE(line["kind"], "scenario-error") << line.dump();
}

// A fresh install: the bot wins the tutorial, which saves "FirstLoading", and goes on from its win
// panel to level 1.
TEST(AutoplayScenario, FreshInstallWinsTheTutorialAndReachesLevelOne) {
  std::string failure;
  std::vector<json> lines = RunScenario("tutorial", R"({"t": 0, "autoplay": true})", kLevelBound, failure);
  ExpectCleanRun(lines, failure);
  size_t at = 0;
  double started = FirstTime(lines, {{"kind", "progression"}, {"status", "Start"}, {"name", "Tutorial Level"}}, at);
  ASSERT_GE(started, 0) << "the tutorial never started";
  double won = FirstTime(lines, {{"kind", "progression"}, {"status", "Complete"}, {"name", "Tutorial Level"}}, at);
  ASSERT_GE(won, 0) << "the bot did not win the tutorial in " << kLevelBound << " s";
  double next = FirstTime(lines, {{"kind", "progression"}, {"status", "Start"}, {"name", "Level1"}}, at);
  EXPECT_GE(next, 0) << "level 1 never started after the tutorial";
  for (const json& line : lines)
    EXPECT_FALSE(Matches(line, {{"kind", "progression"}, {"status", "Fail"}, {"name", "Tutorial Level"}}))
        << line.dump();
  EXPECT_EQ(lines.back()["store"].value("FirstLoading", 0), 1);
  std::cout << "tutorial won at t = " << won << " s, level 1 started at t = " << next << " s\n";
}

// Layout index and the level number its events carry.
struct LayoutCase {
  int layout;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << "layout " << c.layout; }

class AutoplayLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AutoplayLayouts, BotWinsTheLayout) {
  const int layout = GetParam().layout;
  const std::string level = "Level" + std::to_string(layout + 1);
  std::string scenario = R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": )" +
                         std::to_string(layout) + R"(, "ProgressLevel": )" + std::to_string(layout + 1) +
                         "}}\n" + R"({"t": 0, "autoplay": true})";
  std::string failure;
  std::vector<json> lines = RunScenario("layout" + std::to_string(layout), scenario, kLevelBound, failure);
  ExpectCleanRun(lines, failure);
  size_t at = 0;
  double started = FirstTime(lines, {{"kind", "progression"}, {"status", "Start"}, {"name", level}}, at);
  ASSERT_GE(started, 0) << level << " never started";
  size_t failAt = 0;
  double failed = FirstTime(lines, {{"kind", "progression"}, {"status", "Fail"}, {"name", level}}, failAt);
  double won = FirstTime(lines, {{"kind", "progression"}, {"status", "Complete"}, {"name", level}}, at);
  EXPECT_GE(won, 0) << "the bot did not win " << level << " in " << kLevelBound << " s"
                    << (failed >= 0 ? " (it failed at t = " + std::to_string(failed) + ")" : "");
  if (won >= 0) std::cout << level << " won at t = " << won << " s\n";
}

INSTANTIATE_TEST_SUITE_P(WorldOne, AutoplayLayouts,
                         ::testing::Values(LayoutCase{0}, LayoutCase{1}, LayoutCase{2}, LayoutCase{3},
                                           LayoutCase{4}, LayoutCase{5}),
                         ::shackle::testing::PrintedName{});

// With no revive video to fall back on, the bot wins the fifth layout on its first try: it is never
// caught there. Five guards who run at 6 make this a run the bot wins uncaught on some seeds only
// (tools/officer-threat.sh shows how often); seed 2 is one of them.
TEST(AutoplayScenario, WinsLevelFiveWithoutBeingCaught) {
  const std::string scenario = R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": 4, "ProgressLevel": 5}}
{"t": 0, "ads": {"ready": false}}
{"t": 0, "autoplay": true})";
  std::string failure;
  std::vector<json> lines = RunScenario("uncaught", scenario, kLevelBound, failure, 2);
  ExpectCleanRun(lines, failure);
  size_t at = 0;
  double won = FirstTime(lines, {{"kind", "progression"}, {"status", "Complete"}, {"name", "Level5"}}, at);
  ASSERT_GE(won, 0) << "the bot did not win Level5 in " << kLevelBound << " s";
  for (const json& line : lines) {
    if (line["t"].get<double>() > won) break;
    EXPECT_FALSE(Matches(line, {{"kind", "progression"}, {"status", "Fail"}})) << line.dump();
  }
  std::cout << "Level5 won uncaught at t = " << won << " s\n";
}

// Caught while the bot is off; once on, it takes the revive offer: the video plays and the level is
// never failed.
TEST(AutoplayScenario, BotTakesTheReviveAfterACatch) {
  const std::string scenario = R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": 0, "ProgressLevel": 1}}
{"t": 0, "ads": {"ready": true}}
{"t": 1.5, "joystick": [0, 1]}
{"t": 1.8, "joystick": [0, 0]}
{"t": 2.5, "invoke": {"tag": "Character", "op": "YouLose"}}
{"t": 3, "autoplay": true})";
  std::string failure;
  std::vector<json> lines = RunScenario("revive", scenario, 16, failure);
  ExpectCleanRun(lines, failure);
  size_t at = 0;
  double offered = FirstTime(lines, {{"kind", "design"}, {"name", "Rewarded:Revive:Suggested:1"}}, at);
  ASSERT_GE(offered, 0) << "no revive offer after the catch";
  double video = FirstTime(lines, {{"kind", "ad"}, {"service", "Tq"}, {"placement", "level_fail_kwpd"}}, at);
  EXPECT_GE(video, offered) << "the bot never tapped the revive";
  EXPECT_LE(video, offered + 2.0);
  for (const json& line : lines) {
    EXPECT_FALSE(Matches(line, {{"kind", "progression"}, {"status", "Fail"}})) << line.dump();
    EXPECT_FALSE(Matches(line, {{"kind", "stats"}, {"op", "FailLevel"}})) << line.dump();
  }
}

}  // namespace
