// Whole paths through the equipment screen and the bonus shop, played by the executable headless with
// a scenario beside this file and read back from the trace: the order of what happened, the interface
// shown at the scenario's "ui" lines, and the saved progress of the final line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace {

using nlohmann::json;

class ScreenPaths : public RunFolderTest {
 protected:
  // Plays the scenario for `seconds` of game time with this seed and keeps its trace.
  void Play(const std::string& scenario, double seconds, int seed = 1) {
    std::filesystem::path trace = dir_ / "trace.jsonl";
    Result r = RunGame("--headless --store :memory: --seed " + std::to_string(seed) + " --data '" + dir_.string() +
                       "' --seconds " +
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
  // The final line's saved progress holds these values.
  void ExpectFinal(const std::map<std::string, int>& keys) const {
    for (const auto& [key, value] : keys) EXPECT_EQ(lines_.back()["store"].value(key, -1), value) << key;
  }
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

  // The interface shown at time t (a "ui" line): text by element path, "" for elements without one.
  using Shown = std::map<std::string, std::string>;
  Shown UiAt(double t) const {
    Shown shown;
    for (const json& line : lines_) {
      if (line["kind"] != "ui" || std::abs(line["t"].get<double>() - t) > 1e-6) continue;
      for (const json& e : line["elements"]) shown[e["path"].get<std::string>()] = e.value("text", "");
      return shown;
    }
    ADD_FAILURE() << "no ui line at t = " << t;
    return shown;
  }
  inline static const std::string kScreen = "Canvas/PanelChooseEquipment/";
  inline static const std::string kCards = kScreen + "Cards/";

  std::vector<json> lines_;
  size_t cursor_ = 0;
};

// A win brings "ChooseEquipment" to 4: the next level opens the cards instead of its menu. Slot 3 is
// taken free, slot 1 for a video, and Continue starts the level at once with both powers saved.
TEST_F(ScreenPaths, AWinLeadsToTheCardsAndTheTakenPowersCarryIntoTheLevel) {
  Play("equipment_after_win.jsonl", 7);
  Next(Saved("ChooseEquipment", 4));
  Next({{"kind", "scene"}, {"name", "World 1"}});
  Next(Saved("ChooseEquipment_IsOpen", 1));
  // Opening clears the flag a previous screen left, spins, and settles 1.3 s later.
  double opened = Next(Saved("TWO BALLS", 0));
  Next(Design("Rewarded:REROLL Extra Bonus:Suggested:4"));
  double settled = Next(Saved("LengthPower_01", 0));
  EXPECT_NEAR(settled - opened, 1.3, 0.05);

  // While spinning: no names and nothing to take. Settled: three named cards, their take buttons and
  // the re-spin; Continue waits for a take.
  Shown spinning = UiAt(4);
  EXPECT_EQ(spinning.count(kCards + "ButtonFree1"), 0u);
  EXPECT_EQ(spinning[kCards + "Card1/Title"], "?");
  Shown open = UiAt(5);
  EXPECT_EQ(open[kCards + "Card1/Title"], "长绳");
  EXPECT_EQ(open[kCards + "Card2/Title"], "金币");
  EXPECT_EQ(open[kCards + "Card3/Title"], "加速");
  for (const char* button : {"ButtonFree1/Text", "ButtonFree2/Text", "ButtonFree3/Text"})
    EXPECT_EQ(open[kCards + button], "领取") << button;
  EXPECT_EQ(open[kScreen + "ButtonReroll/Text"], "再转一次");
  EXPECT_EQ(open.count(kScreen + "ButtonContinue"), 0u);

  Next(Saved("SPEED UP", 1));
  Next(Design("Clicked:ExtraStartBonus:0"));
  Next({{"kind", "ad"}, {"placement", "dj_kwpd"}});
  Next(Saved("LONG ROPE", 1));
  Next(Design("Rewarded:ExtraStartBonus:2:Suggested:4"));
  // Two taken cards, the money card still open for a video, and the way on.
  Shown taken = UiAt(5.8);
  EXPECT_EQ(taken.count(kCards + "ButtonFree1"), 0u);
  EXPECT_EQ(taken.count(kCards + "ButtonFree3"), 0u);
  EXPECT_EQ(taken[kCards + "ButtonFree2/Text"], "领取");
  EXPECT_EQ(taken[kScreen + "ButtonContinue/Text"], "继续");
  EXPECT_EQ(taken.count(kCards + "Card1"), 0u);  // taken cards are named "TurnOff"
  EXPECT_EQ(taken.count(kCards + "Card3"), 0u);
  EXPECT_EQ(taken.count(kCards + "TurnOff"), 1u);

  double pressed = Next(Design("Clicked:ChooseEquipment_Continue"));
  Next({{"kind", "scene"}, {"name", "World 1"}});
  // The reloaded level starts without its menu: no drag to start it.
  double started = Next({{"kind", "stats"}, {"op", "StartLevel"}, {"level", "L_4"}});
  EXPECT_LT(started - pressed, 0.1);
  Next(Saved("ChooseEquipment_Closed", 1));
  EXPECT_EQ(CountFrom(pressed, Design("Clicked:Drag To Move")), 0);
  EXPECT_EQ(CountFrom(pressed, Design("Rewarded:REROLL Extra Bonus:Suggested:4")), 0);
  ExpectFinal({{"LONG ROPE", 1}, {"SPEED UP", 1}, {"TWO BALLS", 0}, {"ChooseEquipment_IsOpen", 0}});
}

// After the sixth win the bonus shop opens. The shuriken is too dear, the video pays 500 and the
// tornado is bought; the tornado is then the first card of the next equipment screen.
TEST_F(ScreenPaths, ThePowerBoughtInTheBonusShopIsOfferedByTheNextCards) {
  Play("bonus_shop_to_cards.jsonl", 9);
  Next(Saved("BonusShop", 6));
  Next({{"kind", "stats"}, {"op", "FinishLevel"}, {"level", "L_3"}});
  Next(Saved("FirstTime_BonusShop", 1));
  Next(Design("Rewarded:BonusCurrencyShop:Suggested:3"));
  Next(Saved("BonusShop", 0));
  const std::string shop = "Canvas/PanelBonusShop/";
  Shown offer = UiAt(3.2);
  EXPECT_EQ(offer[shop + "Card1/Title"], "龙卷风");
  EXPECT_EQ(offer[shop + "Card1/ButtonBuy/Price"], "1500");
  EXPECT_EQ(offer[shop + "Card2/Title"], "飞镖");
  EXPECT_EQ(offer[shop + "Card2/ButtonBuy/Price"], "3000");
  EXPECT_EQ(offer[shop + "MoneyBar/Money"], "2000");
  EXPECT_EQ(offer[shop + "ButtonFreeCoins/Text"], "+500");

  double refused = Next({{"kind", "notice"}, {"text", "绿票不足!"}});
  double paid = Next(Saved("Money", 2500));  // the video pays 500, once
  EXPECT_EQ(CountFrom(refused, Design("Clicked:BonusShopPurchase:3000")), 0);
  Next(Saved("Money", 1000));
  Next(Design("BonusShopPurchase:1500:3"));
  Next(Saved("LengthPower_01", 2));
  Next(Saved("Length_ChooseEquipment_01", 2));
  EXPECT_EQ(CountFrom(paid, {{"kind", "store"}, {"key", "Money"}}), 3);  // video, purchase, next level
  Shown bought = UiAt(5.5);
  EXPECT_EQ(bought[shop + "Card1/Text"], "已解锁");
  EXPECT_EQ(bought.count(shop + "Card1/ButtonBuy"), 0u);
  EXPECT_EQ(bought[shop + "Card2/ButtonBuy/Price"], "3000");

  Next(Design("Clicked:Next Level"));
  Next(Saved("ChooseEquipment_IsOpen", 1));
  for (const json& step : {Saved("TORNADO", 0), Saved("TORNADO", 1), Design("Clicked:ChooseEquipment_Continue"),
                          json{{"kind", "stats"}, {"op", "StartLevel"}, {"level", "L_4"}}})
    Next(step);
  ExpectFinal({{"TORNADO", 1}, {"Money", 1100}, {"UnlockedLengthBonusPower_01", 2}, {"UnlockedLengthBonusPower_02", 1}});
}

// The bot alone over four levels: it takes the free card and presses Continue when the cards come
// (before level 4 and, the cycle restarted, before level 7) and moves on from the bonus shop after
// level 4, the sixth win of its counter. (Seed 2: on seed 1 the bot, revived beside a prison of level 5,
// stays stuck among the officers there; a bot weakness, not a screen's.)
TEST_F(ScreenPaths, AnAutoplayRunPassesThroughTheCardsAndTheBonusShop) {
  Play("autoplay_through_screens.jsonl", 280, 2);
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

// The bot at a level start that opens the daily reward calendar: it claims today's money, closes the
// calendar (the level is rebuilt before play) and plays the level from its menu.
TEST_F(ScreenPaths, AnAutoplayRunClaimsTheDailyRewardThenPlays) {
  Play("autoplay_daily_reward.jsonl", 20);
  double opened = Next(Saved("Show_DailyReward", 0));
  Next(Saved("Money", 900));
  double claimed = Next(Design("Clicked:ClaimDay1"));
  Next(Design("Clicked:Exit DailyReward"));
  Next({{"kind", "scene"}, {"name", "World 1"}});
  Next({{"kind", "stats"}, {"op", "StartLevel"}, {"level", "L_3"}});
  Next(Design("Clicked:Drag To Move"));
  EXPECT_LT(claimed - opened, 2.0) << "the bot answers the calendar at once";
  EXPECT_EQ(CountFrom(0, Design("Clicked:ClaimDay1")), 1);
  ExpectFinal({{"DayClaimed", 1}, {"Length_Day", 1}});
}

}  // namespace
