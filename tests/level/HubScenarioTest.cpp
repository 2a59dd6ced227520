// Whole level flows as a player meets them: the executable runs headless with a scenario beside this
// file, and its trace is read back line by line. Each case lists trace lines that must appear in
// order (with a window for their time) and lines that must not appear at all.
#include <gtest/gtest.h>

#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "CaseNames.h"

namespace {

using nlohmann::json;

// A trace line to look for: its kind, fields that must match, and when it may happen.
struct Expect {
  json match;
  double from = 0;
  double to = 1e9;
};

struct FlowCase {
  const char* scenario;
  double seconds;
  std::vector<Expect> inOrder;
  std::vector<json> never;
  json finalStore;  // keys the final line's store must hold
  const char* aspect = nullptr;  // what a second case on the same scenario looks at
};

bool Matches(const json& line, const json& pattern) {
  for (const auto& [key, value] : pattern.items())
    if (!line.contains(key) || line[key] != value) return false;
  return true;
}

std::vector<json> RunScenario(const std::string& scenario, double seconds, std::string& failure) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("shacklerun-hubflow-" + std::to_string(::getpid()) + "-" + scenario);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::path trace = dir / "trace.jsonl";
  std::string command = std::string(SHACKLERUN) + " --headless --store :memory: --data '" + dir.string() +
                        "' --seconds " + std::to_string(seconds) + " --scenario '" + SHACKLE_TEST_DIR +
                        "/scenarios/" + scenario + "' --trace '" + trace.string() + "' 2>'" +
                        (dir / "err.txt").string() + "'";
  int status = std::system(command.c_str());
  std::vector<json> lines;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::ifstream err(dir / "err.txt");
    failure = "exit status " + std::to_string(status) + ": " +
              std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  }
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  std::filesystem::remove_all(dir);
  return lines;
}

// Names the case in failure messages.
void PrintTo(const FlowCase& c, std::ostream* os) {
  *os << c.scenario;
  if (c.aspect) *os << " " << c.aspect;
}

class HubFlows : public ::testing::TestWithParam<FlowCase> {};

TEST_P(HubFlows, TraceShowsTheFlow) {
  const FlowCase& c = GetParam();
  std::string failure;
  std::vector<json> lines = RunScenario(c.scenario, c.seconds, failure);
  ASSERT_TRUE(failure.empty()) << failure;
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines.back()["kind"], "final");
  for (const json& line : lines) EXPECT_NE(line["kind"], "scenario-error") << line.dump();

  size_t at = 0;
  for (const Expect& e : c.inOrder) {
    bool found = false;
    for (; at < lines.size(); ++at) {
      if (!Matches(lines[at], e.match)) continue;
      double t = lines[at]["t"].get<double>();
      EXPECT_GE(t, e.from) << e.match.dump();
      EXPECT_LE(t, e.to) << e.match.dump();
      found = true;
      ++at;
      break;
    }
    EXPECT_TRUE(found) << c.scenario << ": missing, or out of order: " << e.match.dump();
  }
  for (const json& pattern : c.never)
    for (const json& line : lines) EXPECT_FALSE(Matches(line, pattern)) << c.scenario << ": unexpected " << line.dump();
  const json& store = lines.back()["store"];
  for (const auto& [key, value] : c.finalStore.items()) EXPECT_EQ(store.value(key, json()), value) << key;
}

// What a result panel writes as it appears at `t`: the banner closed, then the native ad opened in
// its place; `then` follows.
std::vector<Expect> NativeAdShownAt(double t, std::vector<Expect> then = {}) {
  std::vector<Expect> lines = {{{{"kind", "ad"}, {"op", "CloseAd"}, {"placement", "banner"}}, t, t + 0.05},
                               {{{"kind", "ad"}, {"op", "OpenYsAd"}, {"placement", "load_msg"}}, t, t + 0.05}};
  lines.insert(lines.end(), then.begin(), then.end());
  return lines;
}

const json kStartLevel = {{"kind", "stats"}, {"op", "StartLevel"}};
const json kFail = {{"kind", "progression"}, {"status", "Fail"}};
const json kFailStats = {{"kind", "stats"}, {"op", "FailLevel"}};

INSTANTIATE_TEST_SUITE_P(
    Scenarios, HubFlows,
    ::testing::Values(
        // Play starts on the first deflection, not on a centred stick, and only once.
        FlowCase{"hub_play_start.jsonl", 4.5,
                 {{{{"kind", "scene"}, {"name", "World 2"}}},
                  {{{"kind", "progression"}, {"status", "Start"}, {"name", "Level3"}}, 0, 2.5},
                  {{{"kind", "stats"}, {"op", "StartLevel"}, {"level", "L_3"}}, 2.5, 2.6},
                  {{{"kind", "design"}, {"name", "Clicked:Drag To Move"}}, 2.5, 2.6}},
                 {},
                 {{"ProgressLevel", 3}, {"LevelReached", 1}}},
        // Pause and resume by their buttons; the win, then the panel's button to the next level.
        FlowCase{"hub_win_next.jsonl", 6.5,
                 {{{{"kind", "design"}, {"name", "Clicked: Pause"}}, 2, 2.1},
                  {{{"kind", "design"}, {"name", "Clicked:Play_AfterPause"}}, 2.5, 2.6},
                  {{{"kind", "progression"}, {"status", "Complete"}, {"name", "Level3"}}, 3, 3.1},
                  {{{"kind", "stats"}, {"op", "FinishLevel"}, {"level", "L_3"}}, 5, 5.1},
                  {{{"kind", "ad"}, {"service", "Tq"}, {"placement", "level_win"}}, 5.5, 5.6},
                  {{{"kind", "scene"}, {"name", "World 2"}}, 5.5, 5.7},
                  {{{"kind", "progression"}, {"status", "Start"}, {"name", "Level4"}}, 5.5, 5.8}},
                 {},
                 {{"World", 2}, {"Level", 0}, {"LengthDataPolice", 6}, {"ProgressLevel", 4}, {"Money", 150}}},
        // A watched revive video: back to play, and no failure however long the player waits.
        FlowCase{"hub_revive.jsonl", 22,
                 {{{{"kind", "design"}, {"name", "Rewarded:Revive:Suggested:3"}}, 6, 6.1},
                  {{{"kind", "ad"}, {"service", "Tq"}, {"placement", "level_fail_kwpd"}}, 7, 7.1}},
                 {kFail, kFailStats},
                 {}},
        // The offer's 10 s countdown ends in the failure panel; the restart shows its ad.
        FlowCase{"hub_countdown.jsonl", 17.5,
                 {{{{"kind", "design"}, {"name", "Rewarded:Revive:Suggested:3"}}, 6, 6.1},
                  {{{"kind", "stats"}, {"op", "FailLevel"}, {"level", "L_3"}}, 16, 16.1},
                  {{{"kind", "progression"}, {"status", "Fail"}, {"name", "Level3"}}, 16, 16.1},
                  {{{"kind", "ad"}, {"service", "Tq"}, {"placement", "level_fail"}}, 17, 17.1},
                  {{{"kind", "scene"}, {"name", "World 1"}}, 17, 17.2}},
                 {},
                 {}},
        // Without a ready revive video the loss fails at once and the failure panel follows.
        FlowCase{"hub_no_video.jsonl", 12,
                 {{{{"kind", "progression"}, {"status", "Fail"}, {"name", "Level3"}}, 3, 3.05},
                  {{{"kind", "stats"}, {"op", "FailLevel"}, {"level", "L_3"}}, 6, 6.1}},
                 {{{"kind", "design"}, {"name", "Rewarded:Revive:Suggested:3"}}},
                 {}},
        // Declining the revive fails the level at the press; nothing more when the countdown would end.
        FlowCase{"hub_no_thanks.jsonl", 15,
                 {{{{"kind", "design"}, {"name", "Rewarded:Revive:Suggested:3"}}, 6, 6.1},
                  {{{"kind", "stats"}, {"op", "FailLevel"}, {"level", "L_3"}}, 7, 7.05},
                  {{{"kind", "progression"}, {"status", "Fail"}, {"name", "Level3"}}, 7, 7.05},
                  {{{"kind", "design"}, {"name", "Clicked:No Thanks Revive"}}, 7, 7.05}},
                 {{{"kind", "ad"}, {"service", "PelioVorla"}}},
                 {}},
        // Five wins of world 1 bring its sixth level, the boss level: the helicopter is there to be
        // alarmed (an invoke on a missing tag would be a scenario error). The third and fourth wins
        // bring the clothes and the balls gift, which the player lets go.
        FlowCase{"boss_five_wins.jsonl", 31,
                 {{{{"kind", "progression"}, {"status", "Complete"}, {"name", "Level1"}}, 2, 2.1},
                  {{{"kind", "design"}, {"name", "Clicked:No Thanks BeforeOpen Gift"}}, 16.2, 16.3},
                  {{{"kind", "design"}, {"name", "Clicked:No Thanks BeforeOpen Gift"}}, 24.2, 24.3},
                  {{{"kind", "progression"}, {"status", "Complete"}, {"name", "Level5"}}, 26, 26.1},
                  {{{"kind", "store"}, {"key", "BossFight"}, {"value", 5}}, 26, 26.1},
                  {{{"kind", "progression"}, {"status", "Start"}, {"name", "Level6"}}, 28.5, 28.7}},
                 {},
                 {{"BossFight", 5}, {"LengthDataPolice", 5}, {"Level", 5}}},
        // On the helicopter level a prisoner who stands still is locked on and caught by the rocket.
        FlowCase{"boss_rocket.jsonl", 9,
                 {{{{"kind", "progression"}, {"status", "Start"}, {"name", "Level6"}}, 0, 1},
                  {{{"kind", "progression"}, {"status", "Fail"}, {"name", "Level6"}}, 6.5, 8},
                  {{{"kind", "haptic"}, {"type", "Medium"}}, 6.5, 8}},
                 {},
                 {}},
        // The end of loading asks for the main view's push item; leaving the menu for play closes it.
        FlowCase{"hub_play_start.jsonl", 4.5,
                 {{{{"kind", "ad"}, {"op", "OpenYsAdWhenReady"}, {"placement", "mini_video"}}, 1.9, 2.1},
                  {{{"kind", "ad"}, {"op", "CloseAd"}, {"placement", "mini_video"}}, 2.5, 2.6}},
                 {},
                 {},
                 "push item"},
        // The level-complete panel hides the banner for its native ad, closed as the next level loads;
        // the failure panel does the same.
        FlowCase{"hub_win_next.jsonl", 6.5,
                 NativeAdShownAt(5, {{{{"kind", "ad"}, {"op", "CloseAd"}, {"placement", "load_msg"}}, 5.5, 5.6}}),
                 {}, {}, "native ad"},
        FlowCase{"hub_no_video.jsonl", 12, NativeAdShownAt(6), {}, {}, "native ad"},
        // The Back key during play opens the quit panel with its ad.
        FlowCase{"hub_back_key.jsonl", 4,
                 {{{{"kind", "stats"}, {"op", "StartLevel"}, {"level", "L_3"}}, 2, 2.1},
                  {{{"kind", "ad"}, {"service", "Tq"}, {"placement", "exit_game"}}, 3, 3.1}},
                 {{{"kind", "progression"}, {"status", "Fail"}}},
                 {}}),
                         ::shackle::testing::PrintedName{});

// The paths of a "ui" line's elements, with "=text" for those that show one.
std::vector<std::string> Shown(const json& ui) {
  std::vector<std::string> shown;
  for (const json& e : ui["elements"])
    shown.push_back(e["path"].get<std::string>() + (e.contains("text") ? "=" + e["text"].get<std::string>() : ""));
  return shown;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// "ui" lines list what is on screen at their moment; a button or an operation asked with an argument
// that does not fit is a scenario-error naming what was asked, and one that fits runs.
TEST(HubUiLines, UiLinesListTheShownInterfaceAndArgumentsAreMatched) {
  std::string failure;
  std::vector<json> lines = RunScenario("hub_ui.jsonl", 3.5, failure);
  ASSERT_TRUE(failure.empty()) << failure;
  std::vector<json> ui, errors, haptics;
  for (const json& line : lines) {
    if (line["kind"] == "ui") ui.push_back(line);
    if (line["kind"] == "scenario-error") errors.push_back(line);
    if (line["kind"] == "haptic") haptics.push_back(line);
  }
  ASSERT_EQ(ui.size(), 2u);
  std::vector<std::string> before = Shown(ui[0]), paused = Shown(ui[1]);
  EXPECT_TRUE(Has(before, "Canvas/HUD/Money=50"));
  EXPECT_TRUE(Has(before, "Canvas/PanelMainMenu/ButtonStore/Text=商店"));
  EXPECT_FALSE(Has(before, "Canvas/PanelPause")) << "a hidden panel is not listed";
  EXPECT_TRUE(Has(paused, "Canvas/PanelPause"));
  EXPECT_TRUE(Has(paused, "Canvas/PanelPause/Frame/ButtonPlay"));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0]["message"], "no visible, active button bound to \"Pause\" with argument 1");
  EXPECT_EQ(errors[1]["message"], "\"Haptic\" of MainGame takes a text, not [3]");
  ASSERT_EQ(haptics.size(), 1u);
  EXPECT_EQ(haptics[0]["type"], "Heavy");
}

// The fourth win's panel offers the next level as usual; the fifth announces the boss: its title and
// the button's text read "Boss Fight", with the boss's icon in its slot.
TEST(HubUiLines, TheFifthWinAnnouncesTheBossFight) {
  std::string failure;
  std::vector<json> lines = RunScenario("boss_five_wins.jsonl", 29, failure);
  ASSERT_TRUE(failure.empty()) << failure;
  std::vector<json> ui;
  for (const json& line : lines)
    if (line["kind"] == "ui") ui.push_back(line);
  ASSERT_EQ(ui.size(), 2u);
  std::vector<std::string> fourth = Shown(ui[0]), fifth = Shown(ui[1]);
  EXPECT_TRUE(Has(fourth, "Canvas/LevelCompleteButtons/ButtonNext"));
  EXPECT_FALSE(Has(fourth, "Canvas/LevelCompleteButtons/ButtonNext/Text=Boss Fight"));
  EXPECT_FALSE(Has(fourth, "Canvas/LevelToBoss"));
  EXPECT_TRUE(Has(fifth, "Canvas/LevelToBoss/Frame/Title=Boss Fight"));
  EXPECT_TRUE(Has(fifth, "Canvas/LevelToBoss/Frame/Icon_BossFighter"));
  EXPECT_TRUE(Has(fifth, "Canvas/LevelCompleteButtons/ButtonNext/Text=Boss Fight"));
}

// The "ui" lines of a scenario's run; a run that fails fails the test.
std::vector<json> UiLinesOf(const std::string& scenario, double seconds) {
  std::string failure;
  std::vector<json> ui;
  for (json& line : RunScenario(scenario, seconds, failure))
    if (line["kind"] == "ui") ui.push_back(std::move(line));
  EXPECT_TRUE(failure.empty()) << failure;
  return ui;
}

// The won panel names the level just won and the coins its button pays, beside its star; the next
// level's failure panel names that level. Both are read from the panels as shown.
TEST(HubUiLines, TheResultPanelsNameTheLevelAndTheReward) {
  std::vector<json> ui = UiLinesOf("hub_result_panels.jsonl", 12);
  ASSERT_EQ(ui.size(), 2u);
  std::vector<std::string> won = Shown(ui[0]), lost = Shown(ui[1]);
  for (const char* item : {"Canvas/LevelComplete/Frame/Title=过关!", "Canvas/LevelComplete/Frame/LevelName=关卡 3",
                           "Canvas/LevelComplete/Frame/Stars", "Canvas/LevelComplete/Frame/Reward/Coin",
                           "Canvas/LevelComplete/Frame/Reward/Amount=+100"})
    EXPECT_TRUE(Has(won, item)) << item;
  EXPECT_TRUE(Has(won, "Canvas/LevelCompleteButtons/ButtonNext") ||
              Has(won, "Canvas/LevelCompleteButtons/ButtonFreeCoins"));
  EXPECT_FALSE(Has(won, "Canvas/LevelFailed"));
  for (const char* item : {"Canvas/LevelFailed/Frame/Title=被抓住了!", "Canvas/LevelFailed/Frame/LevelName=关卡 4",
                           "Canvas/LevelFailed/Frame/Officer", "Canvas/LevelFailed/Frame/ButtonRestart/Text=重新开始"})
    EXPECT_TRUE(Has(lost, item)) << item;
  EXPECT_FALSE(Has(lost, "Canvas/LevelComplete"));
}

}  // namespace
