// The whole sequence of levels won by the bot, world by world, in headless runs of the executable with
// revives allowed (videos ready): world 1 from a fresh install (consent, tutorial, six levels), each
// later world from the store a player holds when it starts, and the wrap from world 8 back to world 2.
// Each run stops once its last level is won; the game seconds of every level are printed.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "GameProcess.h"

namespace {

using nlohmann::json;

// Game time the bot is given to win one level, start-up, screens and the win panel included.
constexpr double kLevelBound = 150.0;
constexpr int kLayouts = 6;

struct WorldRun {
  int seed;
  int world;
  bool wrap = false;  // from world 8's last level on into world 2 of the second pass
};
void PrintTo(const WorldRun& c, std::ostream* os) {
  if (c.wrap) *os << "seed " << c.seed << " wrap from world 8 to world 2";
  else *os << "seed " << c.seed << " world " << c.world;
}

// A player at the start of `world` (2 to 8), as the hub leaves the counters after the last win of the
// world before: past the tutorial, the consent answered at the first launch.
std::string WorldStartStore(int world, int level, int globalIndex, int bossFight) {
  return R"({"t": 0, "store": {"FirstLoading": 1, "World": )" + std::to_string(world) + R"(, "Level": )" +
         std::to_string(level) + R"(, "LengthDataPolice": )" + std::to_string(globalIndex) +
         R"(, "ProgressLevel": )" + std::to_string(globalIndex + 1) + R"(, "BossFight": )" +
         std::to_string(bossFight) +
         R"(, "vozoridozi.gdpr.above_required_age": 1, "vozoridozi.gdpr.terms_and_conditions": 1, )"
         R"("vozoridozi.gdpr.analytics_tracking": 1, "vozoridozi.gdpr.tailored_ads": 1}})"
         "\n";
}

// One level of the run: its progression name and the world and level the table prints.
struct Expected {
  std::string name;
  int world;
  int level;  // 1 to 6; 0 for the tutorial
};

std::vector<json> ReadTrace(const std::filesystem::path& path) {
  std::vector<json> lines;
  for (const std::string& line : SplitLines(ReadFile(path))) {
    json j = json::parse(line, nullptr, false);
    if (!j.is_discarded()) lines.push_back(j);
  }
  return lines;
}

bool IsProgression(const json& line, const char* status, const std::string& name) {
  return line.value("kind", "") == "progression" && line.value("status", "") == status &&
         line.value("name", "") == name;
}

class AutoplayWorlds : public RunFolderTest, public ::testing::WithParamInterface<WorldRun> {};

TEST_P(AutoplayWorlds, BotWinsEveryLevelInOrder) {
  const WorldRun& c = GetParam();
  std::vector<Expected> expected;
  std::string scenario;
  if (c.wrap) {
    scenario = WorldStartStore(8, kLayouts - 1, 8 * kLayouts - 1, 5);
    expected = {{"Level48", 8, 6}, {"Level49", 2, 1}};
  } else if (c.world == 1) {
    expected.push_back({"Tutorial Level", 1, 0});
  } else {
    scenario = WorldStartStore(c.world, 0, kLayouts * (c.world - 1), 0);
  }
  if (!c.wrap)
    for (int level = 1; level <= kLayouts; ++level)
      expected.push_back({"Level" + std::to_string(kLayouts * (c.world - 1) + level), c.world, level});
  scenario += R"({"t": 0, "autoplay": true})";
  WriteFile(dir_ / "scenario.jsonl", scenario);
  const std::filesystem::path trace = dir_ / "trace.jsonl";
  const double bound = kLevelBound * double(expected.size());
  RunningGame game("", "--headless --store :memory: --data '" + dir_.string() + "' --seed " + std::to_string(c.seed) +
                           " --seconds " + std::to_string(bound) + " --scenario '" + (dir_ / "scenario.jsonl").string() +
                           "' --trace '" + trace.string() + "'",
                   dir_ / "err.txt");
  ASSERT_GT(game.pid, 0);
  // The run is stopped as soon as its last level is won (or a level is failed), as a Ctrl-C would.
  const std::string last = expected.back().name;
  int status = -2;
  const std::string wonLast = R"("kind": "progression", "status": "Complete", "name": ")" + last + "\"";
  const std::string failed = R"("kind": "progression", "status": "Fail")";
  // Only what the trace gained since the last look is read, a few times a second.
  std::ifstream follow;
  std::string unread;
  bool seen = false;
  for (;;) {
    if (!follow.is_open()) follow.open(trace);
    if (follow.is_open()) {
      follow.clear();
      for (std::string line; std::getline(follow, line);) {
        if (follow.eof()) {  // a line still being written: read it whole next time
          unread += line;
          break;
        }
        line = unread + line;
        unread.clear();
        seen |= line.find(wonLast) != std::string::npos || line.find(failed) != std::string::npos;
      }
    }
    if (seen || (status = game.Wait(0.25)) != -2) break;
  }
  if (status == -2) {
    ::kill(game.pid, SIGTERM);
    status = game.Wait(60);
  }
  EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << "exit " << status << ": " << ReadFile(dir_ / "err.txt");

  const std::vector<json> lines = ReadTrace(trace);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().value("kind", ""), "final") << "the run's last line";
  for (const json& line : lines) {
    EXPECT_NE(line.value("kind", ""), "scenario-error") << line.dump();
    EXPECT_FALSE(line.value("kind", "") == "progression" && line.value("status", "") == "Fail") << line.dump();
    EXPECT_FALSE(line.value("kind", "") == "stats" && line.value("op", "") == "FailLevel") << line.dump();
  }
  // Each level starts after the one before is won, and is won. A run that stopped short says how.
  const std::string ending = "; the run ended with status " + std::to_string(status) + " at t = " +
                             std::to_string(lines.back().value("t", -1.0)) + ": " + ReadFile(dir_ / "err.txt");
  size_t at = 0;
  for (const Expected& level : expected) {
    while (at < lines.size() && !IsProgression(lines[at], "Start", level.name)) ++at;
    ASSERT_LT(at, lines.size()) << level.name << " never started (in order)" << ending;
    const double started = lines[at]["t"].get<double>();
    while (at < lines.size() && !IsProgression(lines[at], "Complete", level.name)) ++at;
    ASSERT_LT(at, lines.size()) << "the bot did not win " << level.name << ending;
    const double won = lines[at]["t"].get<double>();
    std::printf("World %d Level %d: won in %.1f s%s\n", level.world, level.level, won - started,
                level.level == 0 ? " (tutorial)" : "");
  }
  if (c.wrap) {
    // Between the two wins the counters wrap: world 2 again, and the boss table from its top.
    size_t won48 = 0;
    while (won48 < lines.size() && !IsProgression(lines[won48], "Complete", "Level48")) ++won48;
    bool world2 = false, tableTop = false;
    for (size_t i = won48; i < lines.size() && !IsProgression(lines[i], "Start", "Level49"); ++i) {
      if (lines[i].value("kind", "") != "store") continue;
      world2 |= lines[i].value("key", "") == "World" && lines[i].value("value", -1) == 2;
      tableTop |= lines[i].value("key", "") == "LengthDataPolice" && lines[i].value("value", -1) == 0;
    }
    EXPECT_TRUE(world2) << "\"World\" did not become 2 after world 8";
    EXPECT_TRUE(tableTop) << "\"LengthDataPolice\" did not start again from 0";
  }
}

std::vector<WorldRun> Runs() {
  std::vector<WorldRun> runs;
  for (int seed : {1, 2})
    for (int world = 1; world <= 8; ++world) runs.push_back({seed, world});
  runs.push_back({1, 8, true});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Sequence, AutoplayWorlds, ::testing::ValuesIn(Runs()), ::shackle::testing::PrintedName{});

}  // namespace
