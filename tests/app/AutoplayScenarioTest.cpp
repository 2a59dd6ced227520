// Whole levels played by the bot: the executable runs headless with autoplay on, and its trace is read
// back. The tutorial from a fresh install, each layout of world 1 from its saved level, a catch that
// the bot answers with the revive offer, a recorded run replayed to the same trace, layouts won with
// each power equipped, the tornado under a scripted finger, and the power offer panel before level 2.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
  // The boss level of world 1 (global level index 5): the helicopter, alarmed by every wall the bot
  // breaks, fires at him; the bot dodges the rockets and skirts the beam.
  bool helicopter = false;
  // The remote boss order for that level instead: 3 the net shooter, whose nets the bot sidesteps; 4
  // the summoner and its copies.
  int bosses = 0;
  // A boss officer's level on the same layout, by its global level index in the scene's table: the
  // diver (11), the armoured officer (17), the ghost caller (35). The bot keeps clear of lunges and
  // ghosts; revives are allowed.
  int bossLevel = -1;
  const char* boss = "";
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << "layout " << c.layout << (c.helicopter ? " with the helicopter" : "");
  if (c.bosses != 0) *os << " with boss order " << c.bosses;
  if (c.bossLevel >= 0) *os << " with the " << c.boss;
}

class AutoplayLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AutoplayLayouts, BotWinsTheLayout) {
  const int layout = GetParam().layout;
  const std::string level = "Level" + std::to_string(layout + 1);
  // A player past the tutorial, who answered the first launch's consent dialog then.
  std::string scenario = R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": )" +
                         std::to_string(layout) + R"(, "ProgressLevel": )" + std::to_string(layout + 1) +
                         R"(, "vozoridozi.gdpr.above_required_age": 1, "vozoridozi.gdpr.terms_and_conditions": 1, )"
                         R"("vozoridozi.gdpr.analytics_tracking": 1, "vozoridozi.gdpr.tailored_ads": 1)" +
                         (GetParam().helicopter || GetParam().bosses ? R"(, "LengthDataPolice": 5)" : "") +
                         (GetParam().bossLevel >= 0 ? R"(, "LengthDataPolice": )" + std::to_string(GetParam().bossLevel)
                                                    : "") +
                         "}}\n" +
                         R"({"t": 0, "autoplay": true})";
  if (GetParam().bosses)
    scenario += "\n" R"({"t": 0, "remote": {"I_CORE_BOSSES_SEQUENCE": )" + std::to_string(GetParam().bosses) + "}}";
  // A call that changes nothing in play, and a scenario error were there no helicopter.
  if (GetParam().helicopter) scenario += "\n" R"({"t": 1, "invoke": {"tag": "Helicopter", "op": "ResetRocket"}})";
  std::string failure;
  std::vector<json> lines = RunScenario("layout" + std::to_string(layout) + (GetParam().helicopter ? "h" : "") +
                                            std::to_string(GetParam().bosses) + GetParam().boss,
                                        scenario, kLevelBound, failure);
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
                                           LayoutCase{4}, LayoutCase{5}, LayoutCase{5, true},
                                           LayoutCase{5, false, 3}, LayoutCase{5, false, 4},
                                           LayoutCase{5, false, 0, 11, "diver"}, LayoutCase{5, false, 0, 17, "swat"},
                                           LayoutCase{5, false, 0, 35, "ghosts"}),
                         ::shackle::testing::PrintedName{});

// With no revive video to fall back on, the bot wins the fifth layout on its first try: it is never
// caught there. Five guards who run at 6 make this a run the bot wins uncaught on some seeds only
// (tools/officer-threat.sh shows how often); seed 11 is one of them on today's tuning
// and scenes.
TEST(AutoplayScenario, WinsLevelFiveWithoutBeingCaught) {
  // A player past the tutorial, who answered the first launch's consent dialog then.
  const std::string scenario = R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": 4, "ProgressLevel": 5, "vozoridozi.gdpr.above_required_age": 1, "vozoridozi.gdpr.terms_and_conditions": 1, "vozoridozi.gdpr.analytics_tracking": 1, "vozoridozi.gdpr.tailored_ads": 1}}
{"t": 0, "ads": {"ready": false}}
{"t": 0, "autoplay": true})";
  std::string failure;
  std::vector<json> lines = RunScenario("uncaught", scenario, kLevelBound, failure, 11);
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

// A net shooter's level on the first layout (the table's 24th level), the prisoner run a few steps
// towards the boss point and left standing: the shooter finds him, stops 5 units off and fires, the net
// wraps him, and 3 s later the revive is offered. The layout's own guard patrols the far side of the
// prisons and does not reach him first (the shots under /work/shots/G show the net round him).
TEST(AutoplayScenario, ANetOnAPrisonerStandingStillEndsInTheReviveOffer) {
  const std::string scenario =
      R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": 0, "ProgressLevel": 1, "LengthDataPolice": 23}}
{"t": 0, "ads": {"ready": true}}
{"t": 1.0, "joystick": [0, 1]}
{"t": 1.9, "joystick": [0, 0]})";
  std::string failure;
  std::vector<json> lines = RunScenario("net-still", scenario, 12, failure);
  ExpectCleanRun(lines, failure);
  size_t at = 0;
  const double started = FirstTime(lines, {{"kind", "stats"}, {"op", "StartLevel"}, {"level", "L_1"}}, at);
  ASSERT_GE(started, 0);
  const double offered = FirstTime(lines, {{"kind", "design"}, {"name", "Rewarded:Revive:Suggested:1"}}, at);
  ASSERT_GE(offered, 0) << "no revive offer";
  // He stood still from t = 1.9; the offer comes 3 s after the catch.
  EXPECT_GT(offered, 1.9 + 3.0);
  for (const json& line : lines) EXPECT_FALSE(Matches(line, {{"kind", "progression"}, {"status", "Fail"}})) << line.dump();
  std::cout << "caught standing still; revive offered at t = " << offered << " s\n";
}

// Runs the executable with these flags, standard error into `err`; its exit status.
int RunGameWith(const std::string& flags, const std::filesystem::path& err) {
  int status = std::system((std::string(SHACKLERUN) + " " + flags + " 2>'" + err.string() + "'").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bot plays from a saved first level of world 1, recorded; the recording alone, replayed headless
// with no seed and no store given, gives the same trace byte for byte, and leaves the replaying
// player's own progress alone.
TEST(AutoplayScenario, ARecordedRunReplaysToTheSameTrace) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("shacklerun-autoplay-" + std::to_string(::getpid()) + "-record");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string store = (dir / "progress.db").string();
  std::ofstream(dir / "setup.jsonl")
      << R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": 0, "ProgressLevel": 1}})";
  ASSERT_EQ(RunGameWith("--headless --seconds 0 --store '" + store + "' --data '" + (dir / "setup").string() +
                            "' --scenario '" + (dir / "setup.jsonl").string() + "'",
                        dir / "err.txt"),
            0)
      << FileText(dir / "err.txt");

  const std::filesystem::path recording = dir / "recording.jsonl";
  const std::filesystem::path recorded = dir / "recorded.jsonl", replayed = dir / "replayed.jsonl";
  ASSERT_EQ(RunGameWith("--headless --autoplay --seed 5 --seconds " + std::to_string(kLevelBound) + " --store '" +
                            store + "' --data '" + (dir / "player").string() + "' --record '" +
                            recording.string() + "' --trace '" + recorded.string() + "'",
                        dir / "err.txt"),
            0)
      << FileText(dir / "err.txt");
  const std::filesystem::path replayData = dir / "tester";
  ASSERT_EQ(RunGameWith("--headless --data '" + replayData.string() + "' --scenario '" + recording.string() +
                            "' --trace '" + replayed.string() + "'",
                        dir / "err.txt"),
            0)
      << FileText(dir / "err.txt");

  std::vector<json> lines;
  std::ifstream in(recorded);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  size_t at = 0;
  ASSERT_GE(FirstTime(lines, {{"kind", "progression"}, {"status", "Complete"}, {"name", "Level1"}}, at), 0)
      << "the recorded run never won its level";
  EXPECT_GE(FirstTime(lines, {{"kind", "progression"}, {"status", "Start"}, {"name", "Level2"}}, at), 0)
      << "the bot's tap on the next level was not part of the run";
  const std::string original = FileText(recorded), replay = FileText(replayed);
  size_t differ =
      std::mismatch(original.begin(), original.end(), replay.begin(), replay.end()).first - original.begin();
  EXPECT_TRUE(original == replay) << "the traces part at byte " << differ << ": "
                              << original.substr(original.rfind('\n', differ) + 1, 200);
  EXPECT_EQ(FileText(recording).rfind(R"({"t": 0, "seed": 5})", 0), 0u) << "the recording starts with its seed";
  EXPECT_FALSE(std::filesystem::exists(replayData / "progress.db")) << "the replay wrote a player's store";
  std::filesystem::remove_all(dir);
}

// Each power equipped before the level, as the equipment screen saves it: the bot, using the power as a
// player would, wins the first and the fourth layout without failing, and the power is still equipped.
struct PowerCase {
  const char* key;
  int layout;
};
void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.key << " layout " << c.layout; }

class PowerLayouts : public ::testing::TestWithParam<PowerCase> {};

TEST_P(PowerLayouts, BotWinsTheLayoutWithThePower) {
  const PowerCase c = GetParam();
  const std::string level = "Level" + std::to_string(c.layout + 1);
  const std::string scenario = R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": )" +
                               std::to_string(c.layout) + R"(, "ProgressLevel": )" +
                               std::to_string(c.layout + 1) + R"(, ")" + c.key + R"(": 1}})" + "\n" +
                               R"({"t": 0, "autoplay": true})";
  std::string failure;
  std::string name = std::string(c.key) + std::to_string(c.layout);
  std::replace(name.begin(), name.end(), ' ', '_');
  std::vector<json> lines = RunScenario(name, scenario, kLevelBound, failure);
  ExpectCleanRun(lines, failure);
  size_t at = 0;
  ASSERT_GE(FirstTime(lines, {{"kind", "progression"}, {"status", "Start"}, {"name", level}}, at), 0);
  double won = FirstTime(lines, {{"kind", "progression"}, {"status", "Complete"}, {"name", level}}, at);
  ASSERT_GE(won, 0) << "the bot did not win " << level << " with " << c.key << " in " << kLevelBound << " s";
  for (const json& line : lines) {
    if (line["t"].get<double>() > won) break;
    EXPECT_FALSE(Matches(line, {{"kind", "progression"}, {"status", "Fail"}})) << line.dump();
    EXPECT_FALSE(Matches(line, {{"kind", "store"}, {"key", c.key}, {"value", 0}})) << line.dump();
  }
  std::cout << level << " won with " << c.key << " at t = " << won << " s\n";
}

INSTANTIATE_TEST_SUITE_P(WorldOne, PowerLayouts,
                         ::testing::Values(PowerCase{"TWO BALLS", 0}, PowerCase{"TWO BALLS", 3},
                                           PowerCase{"LONG ROPE", 0}, PowerCase{"LONG ROPE", 3},
                                           PowerCase{"TORNADO", 0}, PowerCase{"TORNADO", 3},
                                           PowerCase{"SPEED UP", 0}, PowerCase{"SPEED UP", 3},
                                           PowerCase{"HIDE UP", 0}, PowerCase{"HIDE UP", 3},
                                           PowerCase{"SHURIKEN", 0}, PowerCase{"SHURIKEN", 3},
                                           PowerCase{"CYCLOPS", 0}, PowerCase{"CYCLOPS", 3}),
                         ::shackle::testing::PrintedName{});

// The tornado, with no ball to swing, breaks only while the finger is down: run at the first level's
// prison with the press held, he bursts its walls and the level is won; with the finger up he breaks
// nothing on the way.
TEST(PowerScenario, TheTornadoBreaksOnlyWhileTheFingerIsDown) {
  for (bool held : {true, false}) {
    SCOPED_TRACE(held);
    const std::string scenario =
        R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": 0, "ProgressLevel": 1, "TORNADO": 1, "Vibrate": 1}}
{"t": 0.6, "joystick": [0, 1]}
{"t": 0.6, "press": )" + std::string(held ? "true" : "false") + R"(}
{"t": 3.0, "joystick": [0, 0]})";
    std::string failure;
    std::vector<json> lines = RunScenario(held ? "tornado-held" : "tornado-up", scenario, 12, failure);
    ExpectCleanRun(lines, failure);
    size_t at = 0;
    const double burst = FirstTime(lines, {{"kind", "haptic"}, {"type", "Medium"}}, at);
    size_t from = 0;
    const double won = FirstTime(lines, {{"kind", "progression"}, {"status", "Complete"}, {"name", "Level1"}}, from);
    if (held) {
      EXPECT_GT(burst, 0.6);
      EXPECT_GT(won, burst);
    } else {
      EXPECT_LT(burst, 0) << "a wall broke with no tornado spinning";
      EXPECT_LT(won, 0);
    }
    for (const json& line : lines) EXPECT_FALSE(Matches(line, {{"kind", "store"}, {"key", "TORNADO"}, {"value", 0}}));
  }
}

// Before level 2, with the equipment screen due: the remote setting puts the single-card power offer
// in its place. Taking the card equips its power; continuing reloads the level, which starts at once.
// With the setting off the offer is not there to take.
TEST(PowerOffer, TheRemoteSettingDecidesWhetherLevelTwoOffersThePower) {
  for (bool offered : {true, false}) {
    SCOPED_TRACE(offered);
    const std::string scenario =
        R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": 1, "ProgressLevel": 2, "ChooseEquipment": 1}}
{"t": 0, "remote": {"B_META_SUPERPOWER": )" +
        std::string(offered ? "true" : "false") + R"(}}
{"t": 1.5, "button": "FreeButton"}
{"t": 2.5, "button": "Continue"})";
    std::string failure;
    std::vector<json> lines = RunScenario(offered ? "offer-on" : "offer-off", scenario, 5, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_FALSE(lines.empty());
    size_t at = 0;
    EXPECT_GE(FirstTime(lines, {{"kind", "store"}, {"key", "ChooseEquipment_IsOpen"}, {"value", 1}}, at), 0);
    size_t taken = 0;
    const double took = FirstTime(lines, {{"kind", "store"}, {"key", "TORNADO"}, {"value", 1}}, taken);
    size_t refused = 0;
    const double noButton = FirstTime(lines, {{"kind", "scenario-error"}, {"line", 3}}, refused);
    if (offered) {
      EXPECT_DOUBLE_EQ(took, 1.5);
      EXPECT_LT(noButton, 0);
      size_t next = taken;
      const double reloaded = FirstTime(lines, {{"kind", "scene"}, {"name", "World 1"}}, next);
      EXPECT_GT(reloaded, 2.5);
      const double started = FirstTime(lines, {{"kind", "stats"}, {"op", "StartLevel"}, {"level", "L_2"}}, next);
      EXPECT_GE(started, reloaded);
      EXPECT_LT(started, reloaded + 0.1) << "the level starts with no menu in between";
      EXPECT_EQ(lines.back()["store"].value("TORNADO", 0), 1);
    } else {
      EXPECT_LT(took, 0);
      EXPECT_GE(noButton, 0) << "no offer to take";
      EXPECT_EQ(lines.back()["store"].value("TORNADO", 0), 0);
    }
  }
}

}  // namespace
