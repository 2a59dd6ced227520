// Whole paths through the equipment screen and the bonus shop, played by the executable headless with
// a scenario beside this file (the cards taken by the autoplay bot's taps) and read back from the
// trace: the order of what happened, and the saved progress of the final line.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace {

using nlohmann::json;

class ScreenPaths : public RunFolderTest {
 protected:
  // Plays the scenario for `seconds` of game time and keeps its trace.
  void Play(const std::string& scenario, double seconds) {
    std::filesystem::path trace = dir_ / "trace.jsonl";
    Result r = RunGame("--headless --store :memory: --seed 1 --data '" + dir_.string() + "' --seconds " +
                       std::to_string(seconds) + " --scenario '" + SHACKLE_TEST_DIR + "/scenarios/" + scenario +
                       "' --trace '" + trace.string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const std::string& line : SplitLines(ReadFile(trace))) lines_.push_back(json::parse(line));
    ASSERT_FALSE(lines_.empty());
    ASSERT_EQ(lines_.back()["kind"], "final");
    for (const json& line : lines_) ASSERT_NE(line["kind"], "scenario-error") << line.dump();
  }

  // Steps through the trace: the next line after the last one found that has every field of `fields`;
  // a failure names what was looked for. Returns its time, or -1.
  double Next(const json& fields) {
    for (size_t i = cursor_; i < lines_.size(); ++i) {
      bool same = true;
      for (const auto& [key, value] : fields.items()) same = same && lines_[i].value(key, json()) == value;
      if (!same) continue;
      cursor_ = i + 1;
      return lines_[i]["t"].get<double>();
    }
    ADD_FAILURE() << "not found after line " << cursor_ << ": " << fields.dump();
    return -1;
  }
  static json Design(const std::string& name) { return {{"kind", "design"}, {"name", name}}; }
  static json Saved(const std::string& key, int value) { return {{"kind", "store"}, {"key", key}, {"value", value}}; }
  int Final(const std::string& key) const { return lines_.back()["store"].value(key, -1); }
  // Lines of this kind and name at or after time `from`.
  int CountFrom(double from, const json& fields) const {
    int count = 0;
    for (const json& line : lines_) {
      if (line["t"].get<double>() < from) continue;
      bool same = true;
      for (const auto& [key, value] : fields.items()) same = same && line.value(key, json()) == value;
      count += same;
    }
    return count;
  }

  std::vector<json> lines_;
  size_t cursor_ = 0;
};

// A win brings "ChooseEquipment" to 4: the next level opens the cards instead of its menu; the free
// card is taken and Continue starts the level at once with that power saved.
TEST_F(ScreenPaths, AWinLeadsToTheCardsAndTheTakenPowerCarriesIntoTheLevel) {
  Play("equipment_after_win.jsonl", 8);
  Next(Saved("ChooseEquipment", 4));
  Next({{"kind", "scene"}, {"name", "World 1"}});
  Next(Saved("ChooseEquipment_IsOpen", 1));
  // Opening clears the flag a previous screen left, spins, and settles 1.3 s later.
  double opened = Next(Saved("TWO BALLS", 0));
  Next(Design("Rewarded:REROLL Extra Bonus:Suggested:4"));
  double settled = Next(Saved("LengthPower_01", 0));
  EXPECT_NEAR(settled - opened, 1.3, 0.05);
  double taken = Next(Saved("LONG ROPE", 1));
  EXPECT_GE(taken, settled);
  Next(Design("Clicked:ExtraStartBonus:0"));
  double pressed = Next(Design("Clicked:ChooseEquipment_Continue"));
  Next({{"kind", "scene"}, {"name", "World 1"}});
  // The reloaded level starts without its menu: no drag to start it.
  double started = Next({{"kind", "stats"}, {"op", "StartLevel"}, {"level", "L_4"}});
  EXPECT_LT(started - pressed, 0.1);
  Next(Saved("ChooseEquipment_Closed", 1));
  EXPECT_EQ(CountFrom(pressed, Design("Clicked:Drag To Move")), 0);
  EXPECT_EQ(CountFrom(pressed, Design("Rewarded:REROLL Extra Bonus:Suggested:4")), 0);
  EXPECT_EQ(Final("LONG ROPE"), 1);
  EXPECT_EQ(Final("TWO BALLS"), 0);
  EXPECT_EQ(Final("ChooseEquipment_IsOpen"), 0);
}

// After the sixth win the bonus shop opens; the tornado bought there is the first card of the next
// equipment screen, and taking it saves its flag.
TEST_F(ScreenPaths, ThePowerBoughtInTheBonusShopIsOfferedByTheNextCards) {
  Play("bonus_shop_to_cards.jsonl", 10);
  Next(Saved("BonusShop", 6));
  Next({{"kind", "stats"}, {"op", "FinishLevel"}, {"level", "L_3"}});
  Next(Saved("FirstTime_BonusShop", 1));
  Next(Design("Rewarded:BonusCurrencyShop:Suggested:3"));
  Next(Saved("BonusShop", 0));
  Next(Saved("Money", 500));
  Next(Design("BonusShopPurchase:1500:3"));
  Next(Saved("LengthPower_01", 2));
  Next(Saved("Length_ChooseEquipment_01", 2));
  // The video pays 500, once.
  double paid = Next(Saved("Money", 1000));
  EXPECT_EQ(CountFrom(paid, {{"kind", "store"}, {"key", "Money"}}), 2);  // and the next level's 100
  Next(Design("Clicked:Next Level"));
  Next(Saved("ChooseEquipment_IsOpen", 1));
  Next(Saved("TORNADO", 0));
  Next(Saved("TORNADO", 1));
  Next(Design("Clicked:ChooseEquipment_Continue"));
  Next({{"kind", "stats"}, {"op", "StartLevel"}, {"level", "L_4"}});
  EXPECT_EQ(Final("TORNADO"), 1);
  EXPECT_EQ(Final("Money"), 1100);
  EXPECT_EQ(Final("UnlockedLengthBonusPower_01"), 2);
  EXPECT_EQ(Final("UnlockedLengthBonusPower_02"), 1);
}

// The bot alone over four levels: it takes the free card and presses Continue when the cards come
// (before level 4 and, the cycle restarted, before level 7) and moves on from the bonus shop after
// level 4, the sixth win of its counter.
TEST_F(ScreenPaths, AnAutoplayRunPassesThroughTheCardsAndTheBonusShop) {
  Play("autoplay_through_screens.jsonl", 280);
  Next({{"kind", "progression"}, {"status", "Complete"}, {"name", "Level3"}});
  Next(Saved("LONG ROPE", 1));
  Next(Design("Clicked:ChooseEquipment_Continue"));
  Next({{"kind", "progression"}, {"status", "Start"}, {"name", "Level4"}});
  Next({{"kind", "progression"}, {"status", "Complete"}, {"name", "Level4"}});
  Next(Design("Rewarded:BonusCurrencyShop:Suggested:4"));
  Next(Design("Clicked:Next Level"));
  Next({{"kind", "progression"}, {"status", "Complete"}, {"name", "Level5"}});
  Next({{"kind", "progression"}, {"status", "Complete"}, {"name", "Level6"}});
  Next(Saved("ChooseEquipment", 1));
  Next({{"kind", "scene"}, {"name", "World 2"}});
  Next(Design("Clicked:ExtraStartBonus:0"));
  Next(Design("Clicked:ChooseEquipment_Continue"));
  Next({{"kind", "progression"}, {"status", "Start"}, {"name", "Level7"}});
}

}  // namespace
