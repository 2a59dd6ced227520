// Start-up as the executable runs it headless: the keys a fresh install and a later launch write, the
// world scene each loads, and the day change driven by the scenario's clock, read from the trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Runs the built executable on a scenario and checks the trace it leaves behind. Play expects exit
// status 0, reads every trace line into memory and deletes the folder, so the RunTrace lookups
// work on a finished run. The tests compare the times of store writes and scene loads with each
// other, and take the end state from the last final line. Lookups that find nothing return a null
// value or -1 instead of failing, so the tests check for these themselves.
struct RunTrace {
  std::vector<nlohmann::json> lines;
  std::vector<nlohmann::json> Of(const std::string& kind) const {
    std::vector<nlohmann::json> found;
    for (const auto& j : lines)
      if (j["kind"] == kind) found.push_back(j);
    return found;
  }
  // The first "store" line writing key (null json when none).
  nlohmann::json FirstWrite(const std::string& key) const {
    for (const auto& j : Of("store"))
      if (j["key"] == key) return j;
    return {};
  }
  // Time of the first load of that scene, or -1 when it never loaded. No real time is negative, so
  // a check for at least 0.5 also proves the load, and a check for less than 0 proves that there
  // was none.
  double SceneTime(const std::string& name) const {
    for (const auto& j : Of("scene"))
      if (j["name"] == name) return j["t"].get<double>();
    return -1;
  }
};

RunTrace Play(const std::string& scenario) {
  auto dir = std::filesystem::temp_directory_path() /
             ("shacklerun-startup-run-" + std::to_string(::getpid()) + "-" + scenario);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The store lives in memory, so no saved value carries over from one run to the next.
  std::string command = std::string(SHACKLERUN) + " --headless --seconds 10 --store :memory: --data " + dir.string() +
                        " --scenario " + SHACKLE_TEST_DIR + "/scenarios/" + scenario + " --trace " +
                        (dir / "trace.jsonl").string() + " 2>/dev/null";
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  RunTrace run;
  // If the run wrote no trace, the loop reads nothing and the lookups answer as for an empty run.
  std::ifstream in(dir / "trace.jsonl");
  for (std::string line; std::getline(in, line);) run.lines.push_back(nlohmann::json::parse(line));
  std::filesystem::remove_all(dir);
  return run;
}

TEST(StartupScenario, FreshInstallWritesFirstLaunchKeysBeforeLoadingWorldOne) {
  RunTrace run = Play("fresh_install.jsonl");
  double load = run.SceneTime("World 1");
  ASSERT_GE(load, 0.5) << "World 1 loads half a second in";
  std::map<std::string, int> firstLaunch = {{"LevelReached", 0}, {"First Taken Rewarded Session", 0},
                                            {"SessionNumber", 1}, {"ProgressLevel", 1}, {"New", 1},
                                            {"Sound", 1}, {"Vibrate", 1}, {"World", 1},
                                            {"Length_ChooseEquipment_01", 1}, {"Length_ChooseEquipment_03", 1},
                                            {"IconBoss", 5}};
  // Calling back() on an empty list is undefined, so the run must have written a final line.
  ASSERT_FALSE(run.Of("final").empty());
  nlohmann::json finalLine = run.Of("final").back();
  // Each key is checked twice: its first write must have the value and come no later than the
  // world load, and the store at the end must still hold it, so a later overwrite is noticed too.
  for (const auto& [key, value] : firstLaunch) {
    nlohmann::json write = run.FirstWrite(key);
    ASSERT_FALSE(write.is_null()) << key;
    EXPECT_EQ(write["value"], value) << key;
    EXPECT_LE(write["t"].get<double>(), load) << key << " is written before the world loads";
    EXPECT_EQ(finalLine["store"][key], value) << key;
  }
  EXPECT_FALSE(finalLine["store"].contains("ChooseEquipment_IsOpen"));
  // The clock's first-run stamps: reset hour 14.
  EXPECT_EQ(finalLine["store"]["SaveDataHour"], 14);
  EXPECT_EQ(finalLine["store"]["FirstTimer"], 1);
}

TEST(StartupScenario, LaterLaunchLoadsTheSavedWorldAndKeepsProgress) {
  RunTrace run = Play("later_launch.jsonl");
  EXPECT_GE(run.SceneTime("World 4"), 0.5);
  EXPECT_LT(run.SceneTime("World 1"), 0) << "no tutorial once it was won";
  nlohmann::json finalLine = run.Of("final").back();
  EXPECT_EQ(finalLine["store"]["ProgressLevel"], 20);
  EXPECT_EQ(finalLine["store"]["SessionNumber"], 4);
  EXPECT_EQ(finalLine["store"]["ChooseEquipment_IsOpen"], 0);
  // The saved world is 4, so 4 x 5 = 20; the fresh install's 5 fits the same rule with world 1.
  EXPECT_EQ(finalLine["store"]["IconBoss"], 20) << "World x 5 when absent";
  int started = 0;
  // Each comparison adds 0 or 1, so this counts the event, and exactly 1 rules out a duplicate.
  // The 4 in the name is the session number checked above.
  for (const auto& j : run.Of("design")) started += j["name"] == "Session:4:Started";
  EXPECT_EQ(started, 1);
}

TEST(StartupScenario, ClockActionDrivesTheDayChange) {
  RunTrace run = Play("day_change.jsonl");
  nlohmann::json newDay = run.FirstWrite("NewDailyReward");
  ASSERT_FALSE(newDay.is_null()) << "no day change";
  EXPECT_EQ(newDay["value"], 1);
  // Not at 14:40 of the next day (the reset hour is 14), but at 15:00:30.
  EXPECT_GE(newDay["t"].get<double>(), 4.0);
  // This is the time of the first write, so a day change set off too early would fall below 4.0
  // and fail even if a second one came on time.
  EXPECT_LT(newDay["t"].get<double>(), 5.1);
  nlohmann::json finalLine = run.Of("final").back();
  for (const char* key : {"MissionDelete", "Show_DailyReward", "Show_DailyMission"}) EXPECT_EQ(finalLine["store"][key], 1) << key;
  // A fresh install ends with 1 here, and the day change leaves 0.
  EXPECT_EQ(finalLine["store"]["FirstTimer"], 0);
}

}  // namespace
