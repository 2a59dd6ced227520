// The bonus shop, shown after every sixth won level: two power cards for money, each adding its super
// power to the equipment screen's rotation (slot 1 or slot 3) so the power can be offered there from
// then on, and a rewarded video that pays 500 money. The cards and the price steps come from shared
// saved counters that only grow, so a power is offered once and bought at most once.
//
// Lives on the hub's "PanelBonusShop" and lays itself out on its first showing after a scene load.
#pragma once

#include <string>
#include <vector>

#include "level/MainGame.h"
#include "level/MoneyFamily.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class MainBonusShop : public Component, public MoneyFamily {
 public:
  MainBonusShop() : MoneyFamily(MoneyRules::Screen()) {}

  // The equipment slot a power joins.
  enum class TypeCard : int { Card_01 = 0, Card_03 = 1 };

  static constexpr int kFreeCoins = 500;
  static constexpr const char* kCoinsVideo = "gold_kwpd";
  static constexpr const char* kNotEnoughMoney = "绿票不足!";
  static constexpr const char* kComingSoon = "更多精彩加载中";
  static constexpr const char* kUnlocked = "已解锁";

  // ---- Set in the editor ----
  std::vector<std::string> PowersSprite;          // card picture per power number
  std::vector<std::string> PowersTitle;           // name shown under each power's card
  std::vector<TypeCard> Card;                     // the slot each power joins
  std::vector<int> LengthPower_ChooseEquipment;   // the power's index in that slot's name list
  std::vector<int> PricePowerCard;                // price per step; later steps cost the last entry
  Ref<UiImage> PowerCard_01, PowerCard_02;
  ObjectRef ButtonCard_01, ButtonCard_02;         // buy buttons; a child text shows the price
  Ref<Text> TextCard_01, TextCard_02;             // shown instead of a buy button
  Ref<Text> TitleCard_01, TitleCard_02;           // the power's name (optional)
  std::vector<std::string> ComingSoon;            // card 1 and card 2 pictures when nothing is left
  ObjectRef ButtonFreeCoins;
  Ref<UiImage> MoneyLogo;                         // where the coins fly to
  AudioClipRef ClipGift, ClipPurchase;            // ClipMoney: MoneyFamily

  // ---- Run time ----
  bool FreeCoins = false;  // the coins video has paid; its coins fly on the next frame
  Ref<AudioSource> AS;
  Ref<MainGame> MG;

  // ---- Buttons ----
  void ButtonPurchase(int card);  // 0: card 1, 1: card 2
  void WatchAds();
  // The way on from the shop: the hub's next level.
  void NextLevel();

  // ---- Money family ----
  void ManageMoney(bool Counter) { StepMoneyCounter(Counter); }
  void ManageFX_Money() { StartMoneyBurst(); }
  void ManageCountFX_Money() { StepCoinFlight(); }

  // The price of a step: its entry of PricePowerCard, the last entry beyond the end, 0 without prices.
  int PriceOfStep(int step) const;
  // Lays out card 1 (0) or card 2 (1) from its saved power and price step.
  void LayOutCard(int card);
  // The price the card's buy button shows; -1 when it shows none.
  int ShownPrice(int card) const;

  void OnShown() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<MainBonusShop>& c);

 private:
  Component& MoneyOwner() override { return *this; }
  SceneObject* CoinTarget() const override { return MoneyLogo ? &MoneyLogo->Object() : nullptr; }
  void Open();
  void FirstOpening();
  void UnlockPower(int power);
  void ShowFreeCoinsWhenReady();
  void HubCountsMoney();
  void PlayOnce(const AudioClipRef& clip);

  bool opened_ = false;
};

}  // namespace shackle
