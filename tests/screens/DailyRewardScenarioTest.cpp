// The daily reward calendar played by the executable across day changes of the device's clock: the
// first-launch wait, each day unlocked and claimed through the calendar's buttons, the coins counted,
// the hub opening the calendar by itself after a change, and a game closed for days, all read back
// from the trace.
//
// A day change also owes the daily missions screen, which the hub shows first; these runs clear that
// flag after each change ("Show_DailyMission" 0) so that the next level start reaches the calendar,
// except the last run, which reads that order itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "ScratchFolder.h"

namespace shackle::testing {
namespace {

using nlohmann::json;

struct DailyRun {
  std::vector<json> ui, errors;
  std::vector<std::string> designs;
  std::vector<std::pair<double, std::string>> haptics;  // time and type
  std::vector<int> money;  // the saved "Money" as it was written
  json final;
};

DailyRun ReadTrace(const std::string& path) {
  DailyRun run;
  for (const std::string& line : SplitLines(ReadFile(path))) {
    json j = json::parse(line);
    if (j["kind"] == "ui") run.ui.push_back(j);
    if (j["kind"] == "scenario-error") run.errors.push_back(j);
    if (j["kind"] == "design") run.designs.push_back(j["name"]);
    if (j["kind"] == "haptic") run.haptics.emplace_back(j["t"].get<double>(), j["type"]);
    if (j["kind"] == "store" && j["key"] == "Money" && j.contains("value")) run.money.push_back(j["value"]);
    if (j["kind"] == "final") run.final = j;
  }
  return run;
}

Result Play(TestFolder& dir, const std::string& scenario, const std::string& trace, const std::string& store) {
  return RunGame("--headless --store '" + store + "' --data '" + dir.Path().string() + "' --seconds 30 --scenario '" +
                 SHACKLE_TEST_DIR "/scenarios/" + scenario + "' --trace '" + trace + "'");
}

// Where the calendar's elements are, in "ui" lines.
const std::string kDaily = "Canvas/PanelDailyReward/";

// A "ui" line as path -> text ("" for an element without one).
std::map<std::string, std::string> Screen(const json& ui) {
  std::map<std::string, std::string> shown;
  for (const json& e : ui["elements"]) shown[e["path"].get<std::string>()] = e.value("text", "");
  return shown;
}

// The three days' looks on screen: C claimable, N not yet, D done, ? for none or several.
std::string Looks(const std::map<std::string, std::string>& screen) {
  std::string looks;
  for (int day = 1; day <= 3; ++day) {
    std::string card = kDaily + "Days/Day" + std::to_string(day) + "/";
    bool c = screen.count(card + "Reward"), n = screen.count(card + "UnReward"), d = screen.count(card + "Closed");
    looks += c + n + d != 1 ? '?' : c ? 'C' : n ? 'N' : 'D';
  }
  return looks;
}

// The calendar's lower button on screen: "open", "video", "close", or "" for none.
std::string Button(const std::map<std::string, std::string>& screen) {
  std::string shown;
  for (auto [path, name] : {std::pair{"ButtonClaimOpen", "open"}, std::pair{"ButtonClaimVideo", "video"},
                            std::pair{"ButtonClaimClose", "close"}})
    if (screen.count(kDaily + path)) shown += (shown.empty() ? "" : "+") + std::string(name);
  return shown;
}

std::vector<std::string> DailyEvents(const std::vector<std::string>& designs) {
  std::vector<std::string> daily;
  for (const std::string& d : designs)
    if (d.find("Daily") != std::string::npos || d.rfind("Clicked:ClaimDay", 0) == 0) daily.push_back(d);
  return daily;
}

TEST(DailyRewardScenario, EachDayChangeUnlocksTheNextDayAndEveryClaimPaysOnce) {
  TestFolder dir("shacklerun-daily");
  std::string trace = (dir.Path() / "trace.jsonl").string();
  Result result = Play(dir, "daily_reward_days.jsonl", trace, ":memory:");
  ASSERT_EQ(result.code, 0) << result.err;
  DailyRun run = ReadTrace(trace);
  ASSERT_EQ(run.ui.size(), 10u);

  // Opened from the menu before the first-launch wait is over: every day locked, the wait counting.
  auto waiting = Screen(run.ui[0]);
  EXPECT_EQ(Looks(waiting), "NNN");
  EXPECT_EQ(waiting[kDaily + "Timer"].substr(0, std::string("刷新倒计时:  00:02:").size()), "刷新倒计时:  00:02:");
  EXPECT_EQ(Button(waiting), "video");
  EXPECT_EQ(waiting[kDaily + "MoneyBar/Money"], "600");
  EXPECT_FALSE(waiting.count("Canvas/PanelMainMenu"));
  // The wait over: day 1 is today's.
  auto day1 = Screen(run.ui[1]);
  EXPECT_EQ(Looks(day1), "CNN");
  EXPECT_EQ(Button(day1), "open");
  auto claimed1 = Screen(run.ui[2]);
  EXPECT_EQ(Looks(claimed1), "DNN");
  EXPECT_EQ(Button(claimed1), "video");
  EXPECT_EQ(claimed1[kDaily + "MoneyBar/Money"], "900") << "counted up to the 300 paid";

  // The next day, after the reset hour: the level start opens the calendar in place of the menu.
  auto day2 = Screen(run.ui[3]);
  EXPECT_EQ(Looks(day2), "DCN");
  EXPECT_FALSE(day2.count("Canvas/PanelMainMenu"));
  auto claimed2 = Screen(run.ui[4]);
  EXPECT_EQ(Looks(claimed2), "DDN");
  EXPECT_EQ(claimed2[kDaily + "MoneyBar/Money"], "2400");

  // A day change while the calendar is open shows at once; day 3 is the first gift car.
  auto day3 = Screen(run.ui[5]);
  EXPECT_EQ(Looks(day3), "DDC");
  EXPECT_TRUE(day3.count(kDaily + "Days/Day3/Gifts/05"));
  EXPECT_FALSE(day3.count(kDaily + "Days/Day3/Gifts/06"));
  auto claimed3 = Screen(run.ui[6]);
  EXPECT_EQ(Looks(claimed3), "DDD");
  EXPECT_EQ(Button(claimed3), "video");
  // That change still owed the calendar at the next level start; leaving it again reaches the menu.
  EXPECT_EQ(Looks(Screen(run.ui[7])), "DDD");
  auto menu = Screen(run.ui[8]);
  EXPECT_TRUE(menu.count("Canvas/PanelMainMenu/ButtonDaily")) << "two gift cars are still to be won";
  EXPECT_FALSE(menu.count(kDaily + "Days"));
  EXPECT_EQ(menu["Canvas/HUD/Money"], "2400");
  // The day after day 3: a new cycle with the next gift car.
  auto cycle2 = Screen(run.ui[9]);
  EXPECT_EQ(Looks(cycle2), "CNN");
  EXPECT_TRUE(cycle2.count(kDaily + "Days/Day3/Gifts/06"));

  // A claim with nothing claimable, and a day that is not today, have no button to press.
  ASSERT_EQ(run.errors.size(), 2u);
  EXPECT_EQ(run.errors[0]["message"], "no visible, active button bound to \"ButtonClaim\"");
  EXPECT_EQ(run.errors[1]["message"], "no visible, active button bound to \"ButtonClaimPanel\" with argument 3");

  EXPECT_EQ(run.money, (std::vector<int>{600, 900, 2400}));
  EXPECT_EQ(DailyEvents(run.designs),
            (std::vector<std::string>{"Clicked:DailyReward", "Clicked:ClaimDay1", "Clicked:Exit DailyReward",
                                      "Clicked:ClaimDay2", "Clicked:ClaimDay3", "Clicked:Exit DailyReward",
                                      "Clicked:Exit DailyReward"}));
  // One burst per calendar shown: days 1 and 2 were claimed on two calendars (the level was rebuilt
  // between them), each a medium pulse and ten coins landing with a light one in the next seconds.
  auto pulses = [&run](const std::string& type, double from, double to) {
    return std::count_if(run.haptics.begin(), run.haptics.end(),
                         [&](const auto& h) { return h.second == type && h.first >= from && h.first < to; });
  };
  EXPECT_EQ(pulses("Medium", 0, 100), 2);
  EXPECT_EQ(pulses("Medium", 2, 2.1), 1);
  EXPECT_EQ(pulses("Light", 2, 4), 10);
  EXPECT_EQ(pulses("Medium", 7.3, 7.4), 1);
  EXPECT_EQ(pulses("Light", 7.3, 11), 10);
  EXPECT_EQ(pulses("Light", 12.2, 15), 0) << "the car day bursts no coins";
  const json& store = run.final["store"];
  EXPECT_EQ(store["Cars"], 4);
  EXPECT_EQ(store["AllItemCars05"], 1);
  EXPECT_EQ(store["AllPurchaseCars00"], 1);
  EXPECT_EQ(store["Length_GiftDailyReward"], 1);
  EXPECT_EQ(store["Length_Day"], 1);
  EXPECT_EQ(store["DayClaimed"], 0);
  EXPECT_EQ(store["Show_DailyReward"], 0);
}

TEST(DailyRewardScenario, AGameClosedForDaysUnlocksOnlyTheNextDayAndShowsTheMissionsFirst) {
  TestFolder dir("shacklerun-daily-closed");
  std::string store = (dir.Path() / "progress.db").string();
  std::string first = (dir.Path() / "first.jsonl").string(), later = (dir.Path() / "later.jsonl").string();
  Result a = Play(dir, "daily_reward_claim_and_quit.jsonl", first, store);
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(ReadTrace(first).final["store"]["DayClaimed"], 1);
  // Three days later, well past the reset hour: the clock has missed two changes, and sees one.
  Result b = Play(dir, "daily_reward_days_later.jsonl", later, store);
  ASSERT_EQ(b.code, 0) << b.err;
  DailyRun run = ReadTrace(later);
  ASSERT_EQ(run.ui.size(), 2u);
  auto start = Screen(run.ui[0]);
  EXPECT_TRUE(start.count("Canvas/PanelDailyMission")) << "the missions come first after a day change";
  EXPECT_FALSE(start.count(kDaily + "Days"));
  auto opened = Screen(run.ui[1]);
  EXPECT_EQ(Looks(opened), "DCN");
  EXPECT_EQ(Button(opened), "open");
  EXPECT_EQ(opened[kDaily + "MoneyBar/Money"], "900");
  const json& saved = run.final["store"];
  EXPECT_EQ(saved["Length_Day"], 2);
  EXPECT_EQ(saved["DayClosed"], 1);
  EXPECT_EQ(saved["DayClaimed"], 1);
  EXPECT_EQ(saved["Show_DailyReward"], 1) << "still owed to the next level start";
  EXPECT_TRUE(run.errors.empty());
}

}  // namespace
}  // namespace shackle::testing
