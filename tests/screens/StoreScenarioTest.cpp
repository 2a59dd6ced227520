// Buying in the store as a player does, in a headless run of the executable: taps on the shop's
// buttons, "ui" lines read back from the trace, and the level that starts again with the purchase.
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

// A "ui" line as path -> text ("" for an element without one), the shop's paths shortened.
std::map<std::string, std::string> Screen(const json& ui) {
  std::map<std::string, std::string> shown;
  for (const json& e : ui["elements"]) {
    std::string path = e["path"];
    const std::string shop = "Canvas/PanelShop/Frame/";
    if (path.rfind(shop, 0) == 0) path = "Shop/" + path.substr(shop.size());
    shown[path] = e.value("text", "");
  }
  return shown;
}

TEST(StoreScenario, ABoughtOutfitIsSelectedPaidForAndSavedForTheRestartedLevel) {
  TestFolder dir("shacklerun-store");
  std::string trace = (dir.Path() / "trace.jsonl").string();
  Result run = RunGame("--headless --store :memory: --data '" + dir.Path().string() + "' --seconds 4 --scenario '" +
                       SHACKLE_TEST_DIR "/scenarios/store_buy.jsonl' --trace '" + trace + "'");
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<json> ui, errors;
  std::vector<std::string> designs, scenes;
  json final;
  for (const std::string& line : SplitLines(ReadFile(trace))) {
    json j = json::parse(line);
    if (j["kind"] == "ui") ui.push_back(j);
    if (j["kind"] == "scenario-error") errors.push_back(j);
    if (j["kind"] == "design") designs.push_back(j["name"]);
    if (j["kind"] == "scene") scenes.push_back(j["name"]);
    if (j["kind"] == "final") final = j;
  }
  ASSERT_EQ(ui.size(), 3u);
  // The shop as it opens: tab 0, the money under its name, every clothes item locked, price 500.
  auto opened = Screen(ui[0]);
  EXPECT_EQ(opened["Shop/MoneyBar/Label"], "绿票");
  EXPECT_EQ(opened["Shop/MoneyBar/Money"], "600");
  EXPECT_EQ(opened["Shop/RandomUnlockBtn/Price"], "500");
  EXPECT_TRUE(opened.count("Shop/Tabs/Tab0On") && !opened.count("Shop/Tabs/Tab0Off"));
  EXPECT_TRUE(opened.count("Shop/PageClothes/01/Selected"));
  for (int i = 2; i <= 6; ++i) EXPECT_EQ(opened["Shop/PageClothes/Lock0" + std::to_string(i) + "/Label"], "未解锁") << i;

  // The random unlock bought one item: which one the trace's event says.
  auto bought = std::find_if(designs.begin(), designs.end(),
                             [](const std::string& d) { return d.rfind("Clicked:PurchaseCloth:", 0) == 0; });
  ASSERT_NE(bought, designs.end());
  int index = std::stoi(bought->substr(std::string("Clicked:PurchaseCloth:").size()));
  ASSERT_GE(index, 1);
  std::string name = "0" + std::to_string(index + 1);
  auto after = Screen(ui[1]);
  EXPECT_EQ(after["Shop/MoneyBar/Money"], "100") << "counted down to what is left";
  EXPECT_EQ(after["Shop/RandomUnlockBtn/Price"], "1500");
  EXPECT_FALSE(after.count("Shop/PageClothes/Lock" + name)) << "its lock is gone";
  EXPECT_TRUE(after.count("Shop/PageClothes/" + name + "/Selected"));
  EXPECT_FALSE(after.count("Shop/PageClothes/01/Selected"));

  // A locked ball's button cannot be pressed; the default ball can.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["message"], "no visible, active button bound to \"ItemBalls\" with argument 3");
  EXPECT_NE(std::find(designs.begin(), designs.end(), "Clicked:SelectBall:0"), designs.end());

  // Closing before play starts the level again, whose loadout reads the saved choice.
  EXPECT_NE(std::find(designs.begin(), designs.end(), "Clicked: Exit Shop"), designs.end());
  EXPECT_EQ(scenes, (std::vector<std::string>{"Startup", "World 1", "World 1"}));
  auto restarted = Screen(ui[2]);
  EXPECT_EQ(restarted["Canvas/HUD/Money"], "100");
  EXPECT_FALSE(restarted.count("Shop/MoneyBar")) << "the shop is closed";
  const json& store = final["store"];
  EXPECT_EQ(store["Clothes"], index);
  EXPECT_EQ(store["AllItemClothes" + name], 1);
  EXPECT_EQ(store["Money"], 100);
  EXPECT_EQ(store["Balls"], 0);
  EXPECT_EQ(store["CollectNumberOfClothes"], 1);
}

}  // namespace
}  // namespace shackle::testing
