// The loading screen: its texts, the bar filling over the first world scene, the percentage that
// never shows 99, and what it starts when it is full.
#include <algorithm>

#include "StartupFixture.h"
#include "level/LoadingScreen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "services/TQManager.h"

namespace shackle::startuptest {
namespace {

TEST(LoadingScreenTexts, PercentageSkips99AndDotsCycle) {
  struct Case {
    float progress;
    const char* shown;
  } cases[] = {{0.0f, "0%"},    {0.004f, "0%"},    {0.5f, "50%"},   {0.989f, "98%"},
               {0.99f, "100%"}, {0.995f, "100%"}, {1.0f, "100%"}, {1.5f, "100%"}};
  for (const Case& c : cases) EXPECT_EQ(LoadingScreen::PercentText(c.progress), c.shown) << c.progress;
  const char* dots[] = {"加载中", "加载中.", "加载中. .", "加载中. . .", "加载中"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LoadingScreen::LoadingText(i), dots[i]) << i;
}

TEST_F(StartupTest, BarFillsInTwoSecondsThenStartsBannerAndMusicAndGoes) {
  Boot();
  LoadStartup();
  LoadingScreen* screen = LoadingScreen::Instance(*engine_);
  ASSERT_NE(screen, nullptr);
  Text* percent = screen->Pourcentage.Get();
  Text* word = screen->Text_Loading.Get();
  UiImage* bar = screen->Progress.Get();
  ASSERT_TRUE(percent && word && bar);
  Ref<LoadingScreen> ref = screen;

  std::vector<std::string> percents, words;
  std::vector<float> fills;
  int lastValue = -1;
  bool increasing = true;
  while (ref && engine_->Time().unscaledTime < 3.0) {
    engine_->Frame(kFrame);
    if (!ref) break;
    percents.push_back(percent->GetText());
    fills.push_back(bar->FillAmount);
    if (words.empty() || words.back() != word->GetText()) words.push_back(word->GetText());
    int value = std::stoi(percents.back());
    increasing = increasing && value >= lastValue;
    lastValue = value;
    ASSERT_TRUE(TQManager::Instance(*engine_) && !TQManager::Instance(*engine_)->firstIntoMainView)
        << "hand-over before the bar is full";
  }
  EXPECT_FALSE(ref) << "the loading screen is still there after 3 s";
  // Full after 2 s of filling: the last frame of it is the one that shows 100.
  EXPECT_NEAR(engine_->Time().unscaledTime, 1.98, 0.05);
  EXPECT_TRUE(increasing);
  EXPECT_EQ(std::count(percents.begin(), percents.end(), "99%"), 0);
  EXPECT_EQ(percents.front(), "0%");
  // The last frame before the full one shows 98; the next reaches 99 and shows 100 as it goes.
  EXPECT_EQ(percents.back(), "98%");
  for (size_t i = 0; i < fills.size(); ++i)
    EXPECT_EQ(percents[i], LoadingScreen::PercentText(fills[i])) << "text and bar agree, frame " << i;
  // The world scene was loaded half a second in, under the loading screen.
  EXPECT_EQ(loadedScenes_, (std::vector<std::string>{"Startup", "World 1"}));
  // Dots advance every half second: four texts, then back to the first.
  ASSERT_GE(words.size(), 4u);
  EXPECT_EQ(words[0], "加载中");
  EXPECT_EQ(words[1], "加载中.");
  EXPECT_EQ(words[2], "加载中. .");
  EXPECT_EQ(words[3], "加载中. . .");

  RunFor(0.1);
  EXPECT_TRUE(TQManager::Instance(*engine_)->firstIntoMainView);
  std::vector<std::string> ads = AdOps();
  EXPECT_NE(std::find(ads.begin(), ads.end(), "Tq OpenAd banner"), ads.end()) << "banner after the bar";
  EXPECT_EQ(engine_->Find("LoadingScreen"), nullptr);
}

}  // namespace
}  // namespace shackle::startuptest
