// The shop panel's tabs, selections, random unlocks and the video for money.
#include "screens/Store.h"

#include <string>

#include "level/MainGame.h"
#include "level/RewardedVideo.h"
#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"
#include "screens/ScreenLeave.h"
#include "services/GAEvent.h"
#include "services/TqVideoStr.h"
#include "services/UIFloatText.h"  // complete before TQManager.h: its field table needs the type
#include "services/TQManager.h"

namespace shackle {

// Runs the three item kinds through the same code: the tab number picks the lists, and KindOf
// picks the saved keys and event names. ButtonPanel opens a tab, marks it in ChargeProgress and
// has ManagerAlllockItem rebuild LockedItemIndex and the price, which UnlockRandomItem and
// Purchase then rely on. Money changes go to the saved amount first and set CountMoney, and
// OnFrame moves the display towards it. Item 0 is the default and has no lock, so lock n belongs
// to item n + 1.
SHACKLE_COMPONENT(Store)

// What differs between the three kinds of item: their saved keys and their event names.
struct Store::Kind {
  const char* selected;   // "Clothes"
  const char* owned;      // "AllItemClothes", followed by the item button's name
  const char* collected;  // "CollectNumberOfClothes"
  const char* select;     // "Clicked:SelectCloth:"
  const char* purchase;   // "Clicked:PurchaseCloth:"
};

// The tab indexes the table unchecked, so it must be 0, 1 or 2.
const Store::Kind& Store::KindOf(int tab) {
  static const Kind kKinds[3] = {
      {keys::kClothes, keys::kAllItemClothes, keys::kCollectNumberOfClothes, "Clicked:SelectCloth:",
       "Clicked:PurchaseCloth:"},
      {keys::kBalls, keys::kAllItemBalls, keys::kCollectNumberOfBalls, "Clicked:SelectBall:", "Clicked:PurchaseBall:"},
      {keys::kCars, keys::kAllItemCars, keys::kCollectNumberOfCars, "Clicked:SelectCar:", "Clicked:PurchaseCar:"},
  };
  return kKinds[tab];
}

namespace {
void Show(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}
// Gives null for an index outside the list as well as for an empty entry, so lists of different
// lengths can be walked together.
SceneObject* At(const std::vector<ObjectRef>& list, int i) {
  return i >= 0 && i < int(list.size()) ? list[size_t(i)].Get() : nullptr;
}
bool ValidTab(int tab) { return tab >= 0 && tab < 3; }
}  // namespace

const std::vector<ObjectRef>& Store::Items(int tab) const {
  return tab == 0 ? AllItemClothes : tab == 1 ? AllItemBalls : AllItemCars;
}
const std::vector<ObjectRef>& Store::Locks(int tab) const {
  return tab == 0 ? AllLockedClothes : tab == 1 ? AllLockedBalls : AllLockedCars;
}
const std::vector<std::string>& Store::Sprites(int tab) const {
  return tab == 0 ? AllSpriteClothes : tab == 1 ? AllSpriteBalls : AllSpriteCars;
}

bool Store::Owned(int tab, int i) const {
  // The default item counts as owned without any saved key.
  if (i == 0) return true;
  SceneObject* item = At(Items(tab), i);
  // Only a saved 1 counts. The gift panel writes the same kind of key, so items won there show as
  // owned here.
  return item && Saved(GetEngine()).GetInt(keys::ItemOwned(KindOf(tab).owned, item->Name())) == 1;
}

MainGame* Store::Hub() const { return MainGame::Find(GetEngine()); }

void Store::Haptic() {
  if (MainGame* hub = Hub()) hub->Haptic("Light");
}

void Store::ShowNotice(const std::string& text) {
  if (TQManager* tq = TQManager::Instance(GetEngine())) tq->ShowFloatText(text);
}

void Store::OnCreate() {
  // Puts time back to normal speed in case the game was paused or slowed.
  GetEngine().SetTimeScale(1.0f);
  AS = Object().GetComponent<AudioSource>();
}

void Store::OnShown() {
  ProgressStore& saved = Saved(GetEngine());
  if (!shownBefore_) {
    shownBefore_ = true;
    // Checked on the first showing only: a saved 5 goes back to 1, while 4 stays.
    if (saved.GetInt(keys::kNew) > 4) saved.SetInt(keys::kNew, 1);
  }
  if (AS) AS->Mute = saved.GetInt(keys::kSound, 1) == 0;
  ChargeProgress.assign(3, false);
  ButtonPanel(0);
  CountMoney = false;
  // Shows the saved amount directly, without a count left running from an earlier showing.
  StepMoneyCounter(false);
  if (TQManager* tq = TQManager::Instance(GetEngine())) tq->ShowPushItem(false);
}

void Store::OnFrame() {
  ProgressStore& saved = Saved(GetEngine());
  if (AS) {
    // Read with default 1, so a missing setting counts as sound on; FollowSoundSetting reads the
    // key without that default.
    int sound = saved.GetInt(keys::kSound, 1);
    if (!AS->Mute && sound == 0) AS->Mute = true;
    else if (AS->Mute && sound == 1) AS->Mute = false;
  }
  if (VideoWatched) {
    // Cleared before paying, so one watched video pays once.
    VideoWatched = false;
    saved.AddInt(keys::kMoney, kVideoMoney);
    CountMoney = true;
  }
  // Counting runs towards the saved amount; otherwise the display simply shows it (rewritten only when
  // the amount changed, so an idle shop frame writes no text).
  if (CountMoney || CurrentMoney != float(saved.GetInt(keys::kMoney))) StepMoneyCounter(CountMoney);
}

void Store::ButtonPanel(int tab) {
  if (!ValidTab(tab)) return;
  for (int i = 0; i < 3; ++i) {
    if (SceneObject* o = At(AllButtonEnabled, i)) o->SetActive(i == tab);
    if (SceneObject* o = At(AllPanel, i)) o->SetActive(i == tab);
    if (SceneObject* o = At(AllButtonDisabled, i)) o->SetActive(i != tab);
  }
  const std::vector<ObjectRef>& locks = Locks(tab);
  for (int i = 0; i < int(locks.size()); ++i) {
    SceneObject* lock = locks[size_t(i)].Get();
    // Lock 0 covers item 1, hence the shift by one.
    if (!lock || Owned(tab, i + 1)) continue;
    lock->SetActive(true);
    if (!lock->Children().empty())
      if (Text* text = lock->Children().front()->GetComponent<Text>()) text->SetText(kNotUnlocked);
  }
  ChargeProgress.assign(3, false);
  // Exactly one entry is true after this, and UnlockRandomItem finds the open tab by it.
  ChargeProgress[size_t(tab)] = true;
  ManagerAlllockItem(tab);

  // With nothing saved this reads 0, the default item.
  int selected = Saved(GetEngine()).GetInt(KindOf(tab).selected);
  const std::vector<ObjectRef>& items = Items(tab);
  for (int i = 0; i < int(items.size()); ++i) {
    SceneObject* item = items[size_t(i)].Get();
    if (!item) continue;
    if (selected == i) ShowFrame(tab, i, true);
    if (i > 0 && Owned(tab, i))
      if (Button* button = item->GetComponent<Button>()) button->SetInteractable(true);
    if (i < int(Sprites(tab).size()))
      if (UiImage* picture = item->GetComponent<UiImage>()) picture->SetSprite(Sprites(tab)[size_t(i)]);
  }
  Haptic();
}

void Store::ManagerAlllockItem(int tab) {
  if (!ValidTab(tab)) return;
  // Rebuilt from the saved keys each time, so it holds only the locked items of the tab passed
  // last.
  LockedItemIndex.clear();
  const std::vector<ObjectRef>& items = Items(tab);
  for (int i = 1; i < int(items.size()); ++i)
    if (!Owned(tab, i)) LockedItemIndex.push_back(i);
  // Every owned non-default item of the kind, bought or won, raises the price.
  int kinds = tab == 2 ? int(AllLockedCars.size()) + 1 : int(Locks(tab).size());
  // The difference is the number of owned items. With 6 clothes locks and 4 items still locked, 2
  // are owned, and the price is two steps above the first price.
  curCostMoney = kPriceStep * (kinds - int(LockedItemIndex.size())) + kFirstPrice;
  if (RandomUnlockMoney) RandomUnlockMoney->SetText(std::to_string(curCostMoney));
  // Cars are not offered for random unlocking, and the button also goes once nothing is locked.
  Show(RandomUnlockBtn, tab != 2 && !LockedItemIndex.empty());
  TQManager* tq = TQManager::Instance(GetEngine());
  // Readiness is sampled when this runs, not every frame, so the button keeps its state until the
  // next tab change or unlock.
  Show(VideoForMoney, tq && tq->IsADReady(std::string(TqVideoStr::home_kwpd)));
}

void Store::ShowFrame(int tab, int i, bool shown) {
  SceneObject* item = At(Items(tab), i);
  if (!item || item->Children().empty()) return;
  // The selection frame must be the first child of the item button.
  SceneObject& frame = *item->Children().front();
  frame.SetActive(shown);
  if (UiImage* picture = frame.GetComponent<UiImage>(); picture && shown) picture->SetColor(SelectionColor);
}

void Store::SelectItem(int tab, int i) {
  // A locked item's button is not clickable; a call by name for one changes nothing either.
  if (!At(Items(tab), i) || !Owned(tab, i)) return;
  Saved(GetEngine()).SetInt(KindOf(tab).selected, i);
  GAEvent::Design(GetEngine(), KindOf(tab).select + std::to_string(i));
  // Goes over the whole list so the previous choice loses its frame as the new one gains it.
  for (int k = 0; k < int(Items(tab).size()); ++k) ShowFrame(tab, k, k == i);
  Haptic();
}

void Store::UnlockRandomItem() {
  if (LockedItemIndex.empty()) {
    ShowNotice(kNothingToUnlock);
    return;
  }
  int tab = 0;
  while (tab < int(ChargeProgress.size()) && !ChargeProgress[size_t(tab)]) ++tab;
  // If no tab is marked, the search ends at 3 and is turned away here.
  if (!ValidTab(tab)) return;
  // The list holds item indexes, not positions: with {2, 5}, drawing position 1 buys item 5.
  int pick = LockedItemIndex[size_t(Rand().Range(0, int(LockedItemIndex.size())))];
  Purchase(tab, pick);
  // Takes the bought item out of the pool and raises the price before the next press.
  ManagerAlllockItem(tab);
}

void Store::Purchase(int tab, int i) {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  SceneObject* item = At(Items(tab), i);
  if (!item) return;
  // Tested before anything is written, so a refused purchase leaves money, ownership and selection
  // as they were. Having exactly the price is enough.
  if (saved.GetInt(keys::kMoney) < curCostMoney) {
    ShowNotice(kNotEnoughMoney);
    return;
  }
  for (int k = 0; k < int(Items(tab).size()); ++k)
    if (k != i) ShowFrame(tab, k, false);
  const Kind& kind = KindOf(tab);
  // Buying also selects the item, replacing the earlier choice.
  saved.SetInt(kind.selected, i);
  saved.SetInt(keys::ItemOwned(kind.owned, item->Name()), 1);
  GAEvent::Design(engine, kind.purchase + std::to_string(i));
  saved.SetInt(keys::kMoney, saved.GetInt(keys::kMoney) - curCostMoney);
  if (Button* button = item->GetComponent<Button>()) button->SetInteractable(true);
  ShowFrame(tab, i, true);
  // Item 3 has lock 2. For item 0 the index would be -1, which At answers with null.
  if (SceneObject* lock = At(Locks(tab), i - 1)) lock->SetActive(false);
  // Lets the display count down to the new amount instead of jumping to it.
  CountMoney = true;
  if (AS && ClipPurchase) AS->PlayOneShot(ClipPurchase);
  Haptic();
  saved.AddInt(kind.collected, 1);
}

void Store::OnVideoForMoney() {
  // The callback only raises a flag; the next OnFrame adds the money and starts the counter.
  WhenRewarded(*this, TqVideoStr::home_kwpd, [this] { VideoWatched = true; });
}

void Store::Exit() { LeaveScreen(GetEngine(), Hub(), PanelShop, "Clicked: Exit Shop"); }

void Store::Describe(ClassBuilder<Store>& c) {
  SHACKLE_FIELD(c, AllButtonEnabled);
  SHACKLE_FIELD(c, AllButtonDisabled);
  SHACKLE_FIELD(c, AllPanel);
  SHACKLE_FIELD(c, AllItemClothes);
  SHACKLE_FIELD(c, AllItemBalls);
  SHACKLE_FIELD(c, AllItemCars);
  SHACKLE_FIELD(c, AllLockedClothes);
  SHACKLE_FIELD(c, AllLockedBalls);
  SHACKLE_FIELD(c, AllLockedCars);
  SHACKLE_FIELD(c, AllSpriteClothes);
  SHACKLE_FIELD(c, AllSpriteBalls);
  SHACKLE_FIELD(c, AllSpriteCars);
  SHACKLE_FIELD(c, PanelShop);
  SHACKLE_FIELD(c, VideoForMoney);
  SHACKLE_FIELD(c, RandomUnlockBtn);
  SHACKLE_FIELD(c, RandomUnlockMoney);
  SHACKLE_FIELD(c, SelectionColor);
  SHACKLE_FIELD(c, ClipPurchase);
  // The money counter's fields are registered by this shared call rather than listed one by one
  // here.
  DescribeMoneyFields(c);
  SHACKLE_OPERATION(c, ButtonPanel);
  SHACKLE_OPERATION(c, ItemClothes);
  SHACKLE_OPERATION(c, ItemBalls);
  SHACKLE_OPERATION(c, ItemCars);
  SHACKLE_OPERATION(c, UnlockRandomItem);
  SHACKLE_OPERATION(c, OnVideoForMoney);
  SHACKLE_OPERATION(c, Exit);
  SHACKLE_OPERATION(c, PurchaseClothes);
  SHACKLE_OPERATION(c, PurchaseBalls);
  SHACKLE_OPERATION(c, PurchaseCars);
  SHACKLE_OPERATION(c, ManagerAlllockItem);
}

}  // namespace shackle
