// The daily missions played by the executable headless, read back from the trace: the bot's own play
// fills the counters, the level start opens the panel, the bot takes the money and the gift car, and
// the clock's next day wipes it all; and the panel's rows as the interface shows them at each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace {

using nlohmann::json;

class DailyMissionRuns : public RunFolderTest {
 protected:
  void Run(const std::string& scenario, double seconds) {
    const std::filesystem::path trace = dir_ / "trace.jsonl";
    const std::string args = "--headless --store :memory: --seed 1 --seconds " + std::to_string(seconds) + " --data '" +
                             dir_.string() + "' --trace '" + trace.string() + "' --scenario '" + SHACKLE_TEST_DIR +
                             "/scenarios/" + scenario + "'";
    Result r = RunGame(args);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const std::string& line : SplitLines(ReadFile(trace))) trace_.push_back(json::parse(line));
    ASSERT_FALSE(trace_.empty());
    ASSERT_EQ(trace_.back()["kind"], "final");
    for (const json& line : trace_) ASSERT_NE(line["kind"], "scenario-error") << line.dump();
  }

  static bool Fits(const json& line, const json& pattern) {
    for (const auto& [key, value] : pattern.items())
      if (!line.contains(key) || line[key] != value) return false;
    return true;
  }
  // The index of the first line at or after `from` that fits `pattern`; nullopt when there is none.
  std::optional<size_t> Seek(const json& pattern, size_t from = 0) const {
    for (size_t i = from; i < trace_.size(); ++i)
      if (Fits(trace_[i], pattern)) return i;
    return std::nullopt;
  }
  // As Seek, failing the test when nothing fits; the index past the end then.
  size_t Must(const json& pattern, size_t from = 0) const {
    std::optional<size_t> at = Seek(pattern, from);
    EXPECT_TRUE(at.has_value()) << "nothing fits " << pattern.dump() << " from line " << from;
    return at.value_or(trace_.size());
  }
  double TimeOf(size_t line) const { return line < trace_.size() ? trace_[line]["t"].get<double>() : -1.0; }
  // The last value written to `key` before line `before`; -1 when none.
  int ValueBefore(const std::string& key, size_t before) const {
    int value = -1;
    for (size_t i = 0; i < before && i < trace_.size(); ++i)
      if (Fits(trace_[i], {{"kind", "store"}, {"key", key}}) && trace_[i].contains("value"))
        value = trace_[i]["value"].get<int>();
    return value;
  }
  static json Event(const std::string& name) { return {{"kind", "design"}, {"name", name}}; }
  static json Wrote(const std::string& key) { return {{"kind", "store"}, {"key", key}}; }
  static json Wrote(const std::string& key, int value) { return {{"kind", "store"}, {"key", key}, {"value", value}}; }
  static json Deleted(const std::string& key) { return {{"kind", "store"}, {"key", key}, {"deleted", true}}; }

  // The texts under the missions panel in the "ui" line at time t, by path below the panel.
  std::map<std::string, std::string> PanelAt(double t) const {
    const std::string panel = "Canvas/PanelDailyMission/";
    std::map<std::string, std::string> shown;
    for (const json& line : trace_) {
      if (line["kind"] != "ui" || line["t"].get<double>() < t - 1e-6 || line["t"].get<double>() > t + 1e-6) continue;
      for (const json& element : line["elements"]) {
        const std::string path = element["path"].get<std::string>();
        if (path.rfind(panel, 0) == 0) shown[path.substr(panel.size())] = element.value("text", "");
      }
      return shown;
    }
    ADD_FAILURE() << "no ui line at " << t;
    return shown;
  }

  std::vector<json> trace_;
};

// The bot plays from level 1: freed prisoners, knocked-out officers and won levels fill the three
// counters; the next level start opens the panel, the bot claims each mission as it completes and the
// gift car once all three are done. The next day (the device clock moved on during a level) the
// panel opens again at the level start, wiped, with the second mission set and the next gift car.
TEST_F(DailyMissionRuns, TheBotsPlayFillsTheMissionsWhichPayOnceAndResetTheNextDay) {
  Run("daily_missions_play.jsonl", 135);
  struct Mission {
    const char* word;
    const char* progress;
    const char* claimed;
    int price;  // the first set's reward, as the panel ships it
  };
  const Mission missions[] = {{"Short", "Length_MissionPanel01", "Mission_Panel01Close", 300},
                              {"Medium", "Length_MissionPanel02", "Mission_Panel02Close", 500},
                              {"Long", "Length_MissionPanel03", "Mission_Panel03Close", 800}};
  const size_t newDay = Must(Wrote("MissionDelete", 1));
  for (const Mission& m : missions) {
    SCOPED_TRACE(m.word);
    // Counted from play first, then completed on the panel, then paid exactly once.
    const size_t counted = Must(Wrote(m.progress));
    const size_t completed = Must(Event(std::string("DailyMission:Completed:") + m.word), counted);
    const size_t claim = Must(Event(std::string("DailyMission:Claimed:") + m.word), completed);
    EXPECT_LT(claim, newDay) << "claimed on the first day";
    const size_t paid = Must(Wrote("Money"), claim);
    EXPECT_EQ(TimeOf(paid), TimeOf(claim));
    EXPECT_EQ(trace_[paid]["value"].get<int>() - ValueBefore("Money", claim), m.price);
    Must(Wrote(m.claimed, 1), claim);
    EXPECT_FALSE(Seek(Event(std::string("DailyMission:Claimed:") + m.word), claim + 1)) << "paid twice";
  }
  // Each claim was made on the panel the level start opened, before that level was played.
  const size_t opened = Must(Wrote("Show_DailyMission", 1));
  EXPECT_LT(opened, Must(Event("DailyMission:Claimed:Short")));
  // The gift car, once.
  const size_t gift = Must(Event("DailyMission:BonusReward:Claimed"));
  EXPECT_LT(gift, newDay);
  EXPECT_EQ(ValueBefore("Cars", gift + 1), 1);
  EXPECT_EQ(ValueBefore("AllItemCars02", gift + 1), 1);
  EXPECT_FALSE(Seek(Event("DailyMission:BonusReward:Claimed"), gift + 1));

  // The new day: the next level start opens the panel, which wipes the day.
  const size_t wiped = Must(Event("DailyMission:Reset:Short"), newDay);
  for (const char* key : {"Length_MissionPanel01", "Mission_Panel01Close", "Mission_GiftClose", "Length_PanelGift"})
    Must(Deleted(key), newDay);
  Must(Wrote("LengthOfMissions", 1), wiped);
  Must(Wrote("Length_GiftMission", 1), newDay);
  const size_t closed = Must(Event("Clicked:Exit DailyMission"), wiped);
  // Played on from zero: the second set counts again, and a won level no longer counts for it.
  const size_t again = Must(Wrote("Length_MissionPanel01"), closed);
  EXPECT_LT(trace_[again]["value"].get<int>(), 10);
  const size_t nextWin = Must({{"kind", "progression"}, {"status", "Complete"}}, closed);
  EXPECT_FALSE(Seek(Wrote("Length_MissionPanel03"), closed)) << "line " << nextWin;
  const json& saved = trace_.back()["store"];
  EXPECT_EQ(saved.value("LengthOfMissions", -1), 1);
  EXPECT_EQ(saved.value("Mission_Panel01Close", 0), 0);
  EXPECT_EQ(saved.value("MissionDelete", -1), 0);
}

// The panel at each step of a day, without the bot: what the player reads in each row.
TEST_F(DailyMissionRuns, ThePanelShowsEachStateOfTheDay) {
  Run("daily_missions_panel.jsonl", 12.5);
  // What each "ui" line must show, beside the scenario: text by path, null for what must not be there.
  const json expected =
      json::parse(ReadFile(std::string(SHACKLE_TEST_DIR) + "/scenarios/daily_missions_panel.expected.json"));
  ASSERT_EQ(expected.size(), 4u);
  for (const json& moment : expected) {
    const double t = moment["t"].get<double>();
    SCOPED_TRACE(moment["what"].get<std::string>());
    std::map<std::string, std::string> panel = PanelAt(t);
    for (const auto& [path, text] : moment["shown"].items()) {
      auto found = panel.find(path);
      if (text.is_null())
        EXPECT_EQ(found, panel.end()) << path << " is shown";
      else if (found == panel.end())
        ADD_FAILURE() << path << " is not shown";
      else
        EXPECT_EQ(found->second, text.get<std::string>()) << path;
    }
  }
  const std::string timer = PanelAt(2.5)["Frame/Timer"];
  EXPECT_EQ(timer.rfind("刷新倒计时:  23:59:", 0), 0u) << timer;
  const json& saved = trace_.back()["store"];
  EXPECT_EQ(saved.value("Cars", -1), 1) << "the gift car is the one driven now";
  EXPECT_EQ(saved.value("AllItemCars02", -1), 1);
  EXPECT_EQ(saved.value("Money", -1), 200 + 300 + 500 + 800);
  // Closed before play: the level starts again.
  Must({{"kind", "scene"}, {"name", "World 1"}}, Must(Event("Clicked:Exit DailyMission")));
}

}  // namespace
