// The shop panel: three tabs (clothes 0, balls 1, cars 2), selecting an owned item as the one worn or
// used in levels, buying a random locked clothes or ball item at a price that grows by 1000 with each
// owned item of the kind, and 500 money for a rewarded video. Ownership and selection live only in
// the saved keys ("Clothes", "AllItemClothes" + button name, ...), which the level's loadout reads.
//
// The item buttons call ItemClothes(i), ItemBalls(i) or ItemCars(i); the tab buttons ButtonPanel(tab);
// the random-unlock button UnlockRandomItem; the video button OnVideoForMoney; the close button Exit.
#pragma once

#include <string>
#include <vector>

#include "level/MoneyFamily.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class MainGame;

class Store : public Component, public MoneyFamily {
 public:
  static constexpr int kPriceStep = 1000;    // each owned item of a kind raises the price this much
  static constexpr int kFirstPrice = 500;    // the price while only the default item is owned
  static constexpr int kVideoMoney = 500;    // paid for a watched "home_kwpd" video
  static constexpr float kCounterRate = 5000.0f;
  static constexpr const char* kNotUnlocked = "未解锁";
  static constexpr const char* kNotEnoughMoney = "绿票不足!";
  static constexpr const char* kNothingToUnlock = "没有可解锁对象";

  Store() : MoneyFamily({kCounterRate, true, false, false}) {}

  // ---- Editor fields ----
  std::vector<ObjectRef> AllButtonEnabled, AllButtonDisabled, AllPanel;  // per tab
  std::vector<ObjectRef> AllItemClothes, AllItemBalls, AllItemCars;      // item buttons; item 0 is owned
  std::vector<ObjectRef> AllLockedClothes, AllLockedBalls, AllLockedCars; // overlay i covers item i + 1
  std::vector<std::string> AllSpriteClothes, AllSpriteBalls, AllSpriteCars;
  ObjectRef PanelShop;
  ObjectRef VideoForMoney;
  ObjectRef RandomUnlockBtn;
  Ref<Text> RandomUnlockMoney;
  Color SelectionColor = Color::White();
  AudioClipRef ClipPurchase;

  // ---- Run-time state ----
  std::vector<bool> ChargeProgress;  // which tab is open
  std::vector<int> LockedItemIndex;  // locked item indices (never 0) of the open tab
  int curCostMoney = 0;
  Ref<AudioSource> AS;
  bool VideoWatched = false;  // set by the video's answer, paid by the next frame

  // ---- Buttons ----
  void ButtonPanel(int tab);
  void ItemClothes(int i) { SelectItem(0, i); }
  void ItemBalls(int i) { SelectItem(1, i); }
  void ItemCars(int i) { SelectItem(2, i); }
  void UnlockRandomItem();
  void OnVideoForMoney();
  void Exit();

  void PurchaseClothes(int i) { Purchase(0, i); }
  void PurchaseBalls(int i) { Purchase(1, i); }
  void PurchaseCars(int i) { Purchase(2, i); }
  // Rebuilds LockedItemIndex, the price and which of the unlock and video buttons show.
  void ManagerAlllockItem(int tab);

  void OnCreate() override;
  void OnShown() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<Store>& c);

 private:
  struct Kind;
  static const Kind& KindOf(int tab);
  const std::vector<ObjectRef>& Items(int tab) const;
  const std::vector<ObjectRef>& Locks(int tab) const;
  const std::vector<std::string>& Sprites(int tab) const;
  bool Owned(int tab, int i) const;
  void SelectItem(int tab, int i);
  void Purchase(int tab, int i);
  void ShowFrame(int tab, int i, bool shown);
  void ShowNotice(const std::string& text);
  void Haptic();
  MainGame* Hub() const;

  Component& MoneyOwner() override { return *this; }
  SceneObject* CoinTarget() const override { return nullptr; }

  bool shownBefore_ = false;
};

}  // namespace shackle
