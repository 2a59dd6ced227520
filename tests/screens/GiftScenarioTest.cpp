// The progress gift and the rating prompt as a player meets them, in headless runs of the executable
// read back from their traces: a gift won at a level end and worn in the next level, and a rating of
// each star count.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "ScratchFolder.h"

namespace shackle::testing {
namespace {

using nlohmann::json;
using Screen = std::map<std::string, std::string>;

struct TraceRun {
  std::vector<json> lines;
  std::vector<Screen> ui;
  const json& Final() const { return lines.back(); }
  std::vector<json> Of(const std::string& kind) const {
    std::vector<json> found;
    for (const json& line : lines)
      if (line["kind"] == kind) found.push_back(line);
    return found;
  }
  // The time of the first saved write of key = value, -1 when none.
  double Wrote(const std::string& key, int value) const {
    for (const json& line : lines)
      if (line["kind"] == "store" && line["key"] == key && line.value("value", -1) == value) return line["t"];
    return -1;
  }
};

TraceRun Play(const TestFolder& dir, const std::string& scenario, double seconds) {
  TraceRun run;
  std::string trace = (dir.Path() / "trace.jsonl").string();
  Result result = RunGame("--headless --store :memory: --seed 1 --data '" + dir.Path().string() + "' --seconds " +
                          std::to_string(seconds) + " --scenario '" + scenario + "' --trace '" + trace + "'");
  EXPECT_EQ(result.code, 0) << result.err;
  for (const std::string& line : SplitLines(ReadFile(trace))) {
    json j = json::parse(line);
    EXPECT_NE(j["kind"], "scenario-error") << line;
    if (j["kind"] == "ui") {
      Screen shown;
      for (const json& e : j["elements"]) shown[e["path"]] = e.value("text", "");
      run.ui.push_back(shown);
    }
    run.lines.push_back(j);
  }
  EXPECT_FALSE(run.lines.empty());
  if (!run.lines.empty()) EXPECT_EQ(run.lines.back()["kind"], "final");
  return run;
}

bool Has(const Screen& screen, const std::string& path) { return screen.count(path) > 0; }
bool AnyUnder(const Screen& screen, const std::string& prefix) {
  for (const auto& [path, text] : screen)
    if (path.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(GiftScenario, AnOutfitWonAtALevelEndIsOwnedSelectedAndWornInTheNextLevel) {
  TestFolder dir("shacklerun-gift");
  TraceRun run = Play(dir, SHACKLE_TEST_DIR "/scenarios/gift_worn_next_level.jsonl", 13.5);
  ASSERT_EQ(run.ui.size(), 5u);

  // The panel over the won level: the bar filling, the hub's canvas out of the way.
  const Screen& filling = run.ui[0];
  EXPECT_EQ(filling.at("GiftCanvas/Title"), "进度礼物");
  ASSERT_TRUE(Has(filling, "GiftCanvas/GiftPercentage"));
  EXPECT_NE(filling.at("GiftCanvas/GiftPercentage"), "60 %") << "it has started to fill";
  EXPECT_FALSE(Has(filling, "GiftCanvas/ButtonOpen"));
  EXPECT_FALSE(AnyUnder(filling, "Canvas/HUD")) << "the hub's canvas is hidden under the gift";

  // Full: the box and its open button, the bar gone.
  const Screen& full = run.ui[1];
  EXPECT_TRUE(Has(full, "GiftCanvas/ButtonOpen"));
  EXPECT_TRUE(Has(full, "GiftCanvas/ButtonNoThanksOpen"));
  EXPECT_FALSE(Has(full, "GiftCanvas/GiftProgress"));

  // The open button's video, then the reveal: outfit 03 (02 was owned), owned at once.
  bool video = false;
  for (const json& ad : run.Of("ad")) video = video || ad.value("placement", "") == "gift_kwpd";
  EXPECT_TRUE(video);
  const Screen& revealed = run.ui[2];
  EXPECT_EQ(revealed.at("GiftCanvas/TextGift"), "新服装!");
  EXPECT_TRUE(Has(revealed, "GiftCanvas/ButtonCollectClothes"));
  EXPECT_FALSE(Has(revealed, "GiftCanvas/ButtonCollectBalls"));
  double owned = run.Wrote("AllItemClothes03", 1);
  EXPECT_GT(owned, 7.6);
  EXPECT_GT(run.Wrote("Clothes", 2), owned) << "selected only when collected";

  // Collected: the panel is gone and the level-complete panel is back.
  const Screen& back = run.ui[3];
  EXPECT_FALSE(AnyUnder(back, "GiftCanvas/"));
  EXPECT_TRUE(AnyUnder(back, "Canvas/LevelComplete"));

  // The next level: its store shows outfit 03 owned and chosen, and its prisoner wears it.
  std::vector<std::string> scenes;
  for (const json& s : run.Of("scene")) scenes.push_back(s["name"]);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Startup", "World 1", "World 1"}));
  const Screen& store = run.ui[4];
  EXPECT_TRUE(Has(store, "Canvas/PanelShop/Frame/PageClothes/03/Selected"));
  EXPECT_FALSE(Has(store, "Canvas/PanelShop/Frame/PageClothes/Lock03"));
  EXPECT_FALSE(Has(store, "Canvas/PanelShop/Frame/PageClothes/02/Selected"));

  const json& saved = run.Final()["store"];
  EXPECT_EQ(saved["Clothes"], 2);
  EXPECT_EQ(saved["AllItemClothes03"], 1);
  EXPECT_EQ(saved["CollectNumberOfClothes"], 2);
  EXPECT_EQ(saved["ProgressGiftClothes"], 0);
  EXPECT_EQ(saved["CloseGiftClothes"], 1);
  EXPECT_EQ(saved["ProgressGiftBalls"], 1);
  EXPECT_EQ(saved["ProgressLevel"], 4);
}

TEST(GiftScenario, ARatingOfEachStarCountThanksAndOnlyHighOnesOpenTheStorePage) {
  for (int stars = 1; stars <= 5; ++stars) {
    SCOPED_TRACE(stars);
    TestFolder dir("shacklerun-rating");
    std::string scenario = (dir.Path() / "rate.jsonl").string();
    std::ofstream(scenario)
        << R"({"t": 0, "store": {"FirstLoading": 1, "World": 1, "Level": 2, "ProgressLevel": 3, "LengthDataPolice": 2, "ShowReview": 6}})"
        << "\n"
        << R"({"t": 1, "invoke": {"tag": "MainGame", "op": "YouWin"}})" << "\n"
        << R"({"t": 3.3, "ui": true})" << "\n"
        << R"({"t": 3.5, "button": {"op": "Etoile", "arg": )" << stars << "}}\n"
        << R"({"t": 3.7, "button": "Submit"})" << "\n"
        << R"({"t": 3.9, "ui": true})" << "\n"
        << R"({"t": 6.2, "ui": true})" << "\n";
    TraceRun run = Play(dir, scenario, 6.5);
    ASSERT_EQ(run.ui.size(), 3u);
    EXPECT_EQ(run.ui[0].at("Canvas/PanelRate/PanelReview/Title"), "喜欢这个游戏吗?");
    EXPECT_TRUE(Has(run.ui[0], "Canvas/PanelRate/PanelReview/ButtonSubmit"));

    std::vector<json> urls = run.Of("url");
    if (stars >= 3) {
      ASSERT_EQ(urls.size(), 1u);
      EXPECT_EQ(urls[0]["address"], "https://play.google.com/store/apps/details?id=run.shackle.game");
      EXPECT_FALSE(AnyUnder(run.ui[1], "Canvas/PanelRate/Panel")) << "the thanks come a second later";
    } else {
      EXPECT_TRUE(urls.empty());
      EXPECT_EQ(run.ui[1].at("Canvas/PanelRate/Panel_ThankYou/Text"), "感谢您的评价!");
    }
    EXPECT_FALSE(AnyUnder(run.ui[2], "Canvas/PanelRate")) << "closed by itself";
    EXPECT_TRUE(AnyUnder(run.ui[2], "Canvas/LevelComplete"));
    EXPECT_EQ(run.Final()["store"]["CloseReview"], 1);
    EXPECT_EQ(run.Final()["store"]["ShowReview"], 7);
  }
}

}  // namespace
}  // namespace shackle::testing
