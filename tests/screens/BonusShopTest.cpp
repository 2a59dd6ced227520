// The bonus shop inside a running game: the panel is shown as the hub shows it after every sixth win,
// and the test buys through the shop's own operations, then reads the cards, the saved counters, the
// equipment rotation keys and the trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HubFixture.h"
#include "level/TimerAds.h"
#include "screens/MainBonusShop.h"

namespace shackle::hubtest {
namespace {

class BonusShop : public HubTest {
 protected:
  void Open(const Keys& keys, bool ready = true) {
    Boot(keys, ready);
    ASSERT_NE(Shop(), nullptr);
    Mark();
    Hub()->PanelBonusShop->SetActive(true);
    Frame();
  }
  MainBonusShop* Shop() const {
    return Hub() && Hub()->PanelBonusShop ? Hub()->PanelBonusShop->GetComponent<MainBonusShop>() : nullptr;
  }
  static bool Buyable(const ObjectRef& button) { return Shown(button); }
  std::vector<std::string> Notices() const {
    std::vector<std::string> list;
    for (const auto& j : TraceOf("notice")) list.push_back(j["text"].get<std::string>());
    return list;
  }
};

TEST_F(BonusShop, AFreshInstallOffersTheFirstTwoPowersAtTheFirstTwoPrices) {
  Open({});
  MainBonusShop& shop = *Shop();
  EXPECT_EQ(Store().GetInt("FirstTime_BonusShop"), 1);
  EXPECT_EQ(Store().GetInt("UnlockedLengthBonusPower_01"), 0);
  EXPECT_EQ(Store().GetInt("UnlockedLengthBonusPower_02"), 1);
  EXPECT_EQ(Store().GetInt("LengthPriceBonusCard_01"), 0);
  EXPECT_EQ(Store().GetInt("LengthPriceBonusCard_02"), 1);
  EXPECT_EQ(shop.PowerCard_01->Sprite, shop.PowersSprite[0]);
  EXPECT_EQ(shop.PowerCard_02->Sprite, shop.PowersSprite[1]);
  EXPECT_EQ(shop.ShownPrice(0), shop.PricePowerCard[0]);
  EXPECT_EQ(shop.ShownPrice(1), shop.PricePowerCard[1]);
  EXPECT_TRUE(Buyable(shop.ButtonCard_01) && Buyable(shop.ButtonCard_02));
  EXPECT_TRUE(Shown(shop.ButtonFreeCoins));
  EXPECT_EQ(DesignNames(), std::vector<std::string>{"Rewarded:BonusCurrencyShop:Suggested:1"});
}

TEST_F(BonusShop, EveryStepPastTheLastPriceCostsTheLastPrice) {
  Open({});
  const std::vector<int>& prices = Shop()->PricePowerCard;
  ASSERT_GE(prices.size(), 2u);
  int last = int(prices.size()) - 1;
  struct Step {
    int step;
    int price;
  };
  for (Step s : {Step{0, prices[0]}, Step{last, prices.back()}, Step{last + 1, prices.back()},
                 Step{last + 40, prices.back()}, Step{-3, prices[0]}})
    EXPECT_EQ(Shop()->PriceOfStep(s.step), s.price) << s.step;
}

TEST_F(BonusShop, BuyingBothCardsUnlocksEachShownPowerInItsSlotAndChargesOnce) {
  Open({{"Money", 20000}, {"Length_ChooseEquipment_01", 1}, {"Length_ChooseEquipment_03", 1}, {"ProgressLevel", 9}});
  MainBonusShop& shop = *Shop();
  int price1 = shop.ShownPrice(0), price2 = shop.ShownPrice(1);
  Mark();
  shop.ButtonPurchase(0);
  EXPECT_EQ(Store().GetInt("Money"), 20000 - price1);
  EXPECT_FALSE(Buyable(shop.ButtonCard_01));
  EXPECT_TRUE(shop.TextCard_01->Object().ActiveInHierarchy());
  EXPECT_EQ(shop.TextCard_01->Content, "已解锁");
  // Power 0 joins slot 1 at its index there: the next equipment settle offers it.
  EXPECT_EQ(Store().GetInt("LengthPower_01"), shop.LengthPower_ChooseEquipment[0]);
  EXPECT_EQ(Store().GetInt("Length_ChooseEquipment_01"), 2);
  EXPECT_EQ(DesignNames(), (std::vector<std::string>{"BonusShopPurchase:" + std::to_string(price1) + ":8",
                                                     "Clicked:BonusShopPurchase:" + std::to_string(price1)}));
  // A second press on the bought card charges nothing more.
  shop.ButtonPurchase(0);
  EXPECT_EQ(Store().GetInt("Money"), 20000 - price1);

  shop.ButtonPurchase(1);
  EXPECT_EQ(Store().GetInt("Money"), 20000 - price1 - price2);
  EXPECT_EQ(Store().GetInt("LengthPower_03"), shop.LengthPower_ChooseEquipment[1]);
  EXPECT_EQ(Store().GetInt("Length_ChooseEquipment_03"), 2);
  // The shared counters moved twice: the next showing offers the next two powers at the next steps.
  EXPECT_EQ(Store().GetInt("UnlockedLengthBonusPower_01"), 2);
  EXPECT_EQ(Store().GetInt("UnlockedLengthBonusPower_02"), 3);
  EXPECT_EQ(Store().GetInt("LengthPriceBonusCard_01"), 2);
  EXPECT_EQ(Store().GetInt("LengthPriceBonusCard_02"), 3);

  // The display counts down to what is left.
  RunFor(12.0);
  EXPECT_EQ(shop.Money->Content, std::to_string(20000 - price1 - price2));
}

// The hub's counter shows above the shop: it follows money spent on a card and money won by the video
// on the frames that follow, not only in the next level's scene.
TEST_F(BonusShop, TheHubsCounterFollowsMoneySpentAndWonInTheShop) {
  Open({{"Money", 5000}});
  MainBonusShop& shop = *Shop();
  ASSERT_TRUE(Hub()->Money);
  ASSERT_EQ(Hub()->Money->Content, "5000");
  int price = shop.ShownPrice(0);
  ASSERT_GT(price, 0);
  shop.ButtonPurchase(0);
  Frame();
  int shown = std::stoi(Hub()->Money->Content);
  EXPECT_LT(shown, 5000) << "the hub's counter starts down on the next frame";
  EXPECT_GT(shown, 5000 - price);
  RunFor(double(price) / 500.0 + 0.5);
  EXPECT_EQ(Hub()->Money->Content, std::to_string(5000 - price));
  EXPECT_FALSE(Hub()->CountMoney);

  shop.WatchAds();
  RunFor(2.0);
  EXPECT_EQ(Hub()->Money->Content, std::to_string(5000 - price + 500));
}

TEST_F(BonusShop, NotEnoughMoneySaysSoAndChangesNothing) {
  Open({{"Money", 100}});
  MainBonusShop& shop = *Shop();
  Mark();
  shop.ButtonPurchase(1);
  EXPECT_EQ(Notices(), std::vector<std::string>{"绿票不足!"});
  EXPECT_EQ(Store().GetInt("Money"), 100);
  EXPECT_TRUE(Buyable(shop.ButtonCard_02));
  EXPECT_EQ(Store().GetInt("LengthBonusCard"), 1);
  EXPECT_TRUE(DesignNames().empty());
}

TEST_F(BonusShop, ACardPastTheLastPowerIsComingSoonWhileTheOtherStaysForSale) {
  Open({{"FirstTime_BonusShop", 1}, {"UnlockedLengthBonusPower_01", 2}, {"UnlockedLengthBonusPower_02", 3},
        {"LengthPriceBonusCard_01", 2}, {"LengthPriceBonusCard_02", 3}, {"Money", 20000}});
  MainBonusShop& shop = *Shop();
  ASSERT_EQ(shop.PowersSprite.size(), 3u);
  EXPECT_TRUE(Buyable(shop.ButtonCard_01));
  EXPECT_EQ(shop.PowerCard_01->Sprite, shop.PowersSprite[2]);
  EXPECT_FALSE(Buyable(shop.ButtonCard_02));
  EXPECT_EQ(shop.PowerCard_02->Sprite, shop.ComingSoon[1]);
  EXPECT_EQ(shop.TextCard_02->Content, "更多精彩加载中");
  shop.ButtonPurchase(1);
  EXPECT_EQ(Store().GetInt("Money"), 20000);
}

TEST_F(BonusShop, TheVideoPaysFiveHundredOnceAndTheCoinsFlyOnTheNextFrame) {
  Open({{"Money", 40}});
  MainBonusShop& shop = *Shop();
  shop.WatchAds();
  EXPECT_EQ(Store().GetInt("Money"), 540);
  EXPECT_TRUE(shop.FreeCoins);
  Frame();
  EXPECT_FALSE(shop.FreeCoins);
  EXPECT_FALSE(TimerAds::Instance(*engine_)->RewardedVideoAdClosed);
  RunFor(0.15);
  EXPECT_EQ(shop.ListFX_Money.size(), 10u);
  RunFor(3.0);
  EXPECT_EQ(Store().GetInt("Money"), 540);
  EXPECT_EQ(shop.Money->Content, "540");
  EXPECT_TRUE(shop.ListFX_Money.empty());

  // A skipped view pays nothing and says so; so does a press with no video ready.
  Outside().Headless()->SetWatchedToTheEnd(false);
  Mark();
  shop.WatchAds();
  RunFor(0.2);
  EXPECT_EQ(Store().GetInt("Money"), 540);
  EXPECT_EQ(Notices().size(), 1u);
  Outside().Headless()->SetWatchedToTheEnd(true);
  Outside().Readiness().SetReady("gold_kwpd", false);
  shop.WatchAds();
  RunFor(0.2);
  EXPECT_EQ(Store().GetInt("Money"), 540);
}

}  // namespace
}  // namespace shackle::hubtest
