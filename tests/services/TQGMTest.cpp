// The debug panel: the keys its level and money fields write as it closes, and the scene it loads.
#include <gtest/gtest.h>

#include "services/TQChannel.h"
#include "services/TQGM.h"
#include "services/TQManager.h"
#include "ServicesFixture.h"

namespace shackle::servicestest {
namespace {

class TQGMTest : public ServicesTest {
 protected:
  void BootPanel(bool testBuild) {
    Boot(testBuild ? R"({"isTest": true})" : "{}");
    SpawnWith<TQChannel>("services/TQChannel");
    tq_ = &SpawnWith<TQManager>("services/TQManager");
    RunFor(kFrame);
    gm_ = tq_->GMPanel->GetComponent<TQGM>();
    ASSERT_NE(gm_, nullptr);
    Store().SetInt("World", 2);
    Store().SetInt("LengthDataPolice", 7);
  }
  // Opens the panel, fills the fields, closes it with its button and lets the frame end.
  void CloseWith(const std::string& level, const std::string& money) {
    tq_->OpenGM();
    gm_->lvInput->SetValue(level);
    gm_->moneyInput->SetValue(money);
    gm_->Close();
    RunFor(kFrame);
  }

  TQManager* tq_ = nullptr;
  TQGM* gm_ = nullptr;
};

TEST_F(TQGMTest, LevelFieldSetsProgressWorldAndLayout) {
  struct Case {
    const char* level;
    int progress, world, layout, police;
  };
  // Level 49 would be world 9, which does not exist: world and the police counter stay.
  const Case cases[] = {{"13", 13, 3, 0, 12}, {"49", 49, 2, 0, 7}, {"6", 6, 1, 5, 5}, {"48", 48, 8, 5, 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    BootPanel(true);
    CloseWith(c.level, "2500");
    EXPECT_EQ(Store().GetInt("ProgressLevel"), c.progress);
    EXPECT_EQ(Store().GetInt("World"), c.world);
    EXPECT_EQ(Store().GetInt("Level"), c.layout);
    EXPECT_EQ(Store().GetInt("LengthDataPolice"), c.police);
    EXPECT_EQ(Store().GetInt("Money"), 2500);
    ASSERT_EQ(loadedScenes_.size(), 1u);
    EXPECT_EQ(loadedScenes_[0], "World " + std::to_string(c.world));
    TearDown();
  }
}

TEST_F(TQGMTest, ANonNumericFieldStopsThereAndLoadsNoScene) {
  BootPanel(true);
  CloseWith("13", "");
  EXPECT_EQ(Store().GetInt("ProgressLevel"), 13);  // written before the money field stopped it
  EXPECT_FALSE(Store().HasKey("Money"));
  EXPECT_TRUE(loadedScenes_.empty());

  CloseWith("x7", "900");
  EXPECT_EQ(Store().GetInt("ProgressLevel"), 13);
  EXPECT_FALSE(Store().HasKey("Money"));
  EXPECT_TRUE(loadedScenes_.empty());
}

TEST_F(TQGMTest, APlayerBuildCannotGiveMoney) {
  BootPanel(false);
  // Even a panel shown by other means changes nothing when it closes.
  tq_->GMPanel->SetActive(true);
  gm_->lvInput->SetValue("30");
  gm_->moneyInput->SetValue("99999");
  gm_->Close();
  RunFor(kFrame);
  EXPECT_FALSE(Store().HasKey("Money"));
  EXPECT_FALSE(Store().HasKey("ProgressLevel"));
  EXPECT_TRUE(loadedScenes_.empty());
}

}  // namespace
}  // namespace shackle::servicestest
