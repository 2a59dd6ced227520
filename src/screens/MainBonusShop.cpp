// The bonus shop: first-opening set-up, laying out the two cards, buying a power for money and the
// 500-money video.
#include "screens/MainBonusShop.h"

#include <charconv>

#include "level/RewardedVideo.h"
#include "level/SavedKeys.h"
#include "level/TimerAds.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"
#include "screens/ScreenSound.h"
#include "services/GAEvent.h"
#include "services/TQManager.h"

namespace shackle {

SHACKLE_COMPONENT(MainBonusShop)

namespace {

struct CardKeys {
  const char* power;
  const char* priceStep;
};
constexpr CardKeys kCardKeys[2] = {{keys::kUnlockedLengthBonusPower01, keys::kLengthPriceBonusCard01},
                                   {keys::kUnlockedLengthBonusPower02, keys::kLengthPriceBonusCard02}};

Text* PriceText(const ObjectRef& button) {
  return button ? button->GetComponentInChildren<Text>(true) : nullptr;
}

}  // namespace

int MainBonusShop::PriceOfStep(int step) const {
  if (PricePowerCard.empty()) return 0;
  if (step < 0) step = 0;
  return PricePowerCard[size_t(std::min(step, int(PricePowerCard.size()) - 1))];
}

void MainBonusShop::PlayOnce(const AudioClipRef& clip) {
  if (AS && clip) AS->PlayOneShot(clip);
}

void MainBonusShop::OnShown() {
  if (!opened_) Open();
}

void MainBonusShop::Open() {
  opened_ = true;
  Engine& engine = GetEngine();
  AS = Object().GetComponent<AudioSource>();
  FirstOpening();
  LayOutCard(0);
  LayOutCard(1);
  ManageMoney(false);
  PlayOnce(ClipGift);
  MG = MainGame::Find(engine);
  TimerAds* ads = TimerAds::Instance(engine);
  GAEvent::Design(engine, "Rewarded:BonusCurrencyShop:Suggested:" + std::to_string(ads ? ads->LevelID : 0));
  ShowFreeCoinsWhenReady();
}

// On a fresh install card 1 offers power 0 at price step 0 and card 2 power 1 at step 1.
void MainBonusShop::FirstOpening() {
  ProgressStore& saved = Saved(GetEngine());
  if (saved.HasKey(keys::kFirstTimeBonusShop)) return;
  saved.SetInt(keys::kLengthPriceBonusCard01, saved.GetInt(keys::kLengthPriceBonusShop));
  saved.AddInt(keys::kLengthPriceBonusShop, 1);
  saved.SetInt(keys::kLengthPriceBonusCard02, saved.GetInt(keys::kLengthPriceBonusShop));
  saved.SetInt(keys::kUnlockedLengthBonusPower01, saved.GetInt(keys::kLengthBonusCard));
  saved.AddInt(keys::kLengthBonusCard, 1);
  saved.SetInt(keys::kUnlockedLengthBonusPower02, saved.GetInt(keys::kLengthBonusCard));
  saved.SetInt(keys::kFirstTimeBonusShop, 1);
}

void MainBonusShop::LayOutCard(int card) {
  if (card < 0 || card > 1) return;
  ProgressStore& saved = Saved(GetEngine());
  int power = saved.GetInt(kCardKeys[card].power);
  UiImage* picture = (card == 0 ? PowerCard_01 : PowerCard_02).Get();
  const ObjectRef& button = card == 0 ? ButtonCard_01 : ButtonCard_02;
  Text* text = (card == 0 ? TextCard_01 : TextCard_02).Get();
  Text* title = (card == 0 ? TitleCard_01 : TitleCard_02).Get();
  if (power < 0 || power >= int(PowersSprite.size())) {
    if (picture && card < int(ComingSoon.size())) picture->SetSprite(ComingSoon[size_t(card)]);
    if (button) button->SetActive(false);
    if (text) {
      text->Object().SetActive(true);
      text->SetText(kComingSoon);
    }
    if (title) title->SetText("");
    return;
  }
  if (picture) picture->SetSprite(PowersSprite[size_t(power)]);
  if (title) title->SetText(power < int(PowersTitle.size()) ? PowersTitle[size_t(power)] : "");
  if (text) text->Object().SetActive(false);
  if (button) button->SetActive(true);
  if (Text* price = PriceText(button)) price->SetText(std::to_string(PriceOfStep(saved.GetInt(kCardKeys[card].priceStep))));
}

int MainBonusShop::ShownPrice(int card) const {
  const ObjectRef& button = card == 0 ? ButtonCard_01 : ButtonCard_02;
  Text* price = PriceText(button);
  if (!price) return -1;
  const std::string& shown = price->Content;
  int value = -1;
  auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), value);
  return error == std::errc() && end == shown.data() + shown.size() ? value : -1;
}

void MainBonusShop::ButtonPurchase(int card) {
  if (card < 0 || card > 1) return;
  Engine& engine = GetEngine();
  const ObjectRef& button = card == 0 ? ButtonCard_01 : ButtonCard_02;
  // A bought or coming-soon card has no buy button: a second purchase would charge again for a power
  // the card no longer shows.
  if (!button || !button->ActiveInHierarchy()) return;
  int price = ShownPrice(card);
  if (price < 0) return;
  ProgressStore& saved = Saved(engine);
  if (saved.GetInt(keys::kMoney) < price) {
    if (TQManager* tq = TQManager::Instance(engine)) tq->ShowFloatText(kNotEnoughMoney);
    return;
  }
  CountMoney = true;
  PlayOnce(ClipPurchase);
  saved.AddInt(keys::kMoney, -price);
  HubCountsMoney();
  button->SetActive(false);
  if (Text* text = (card == 0 ? TextCard_01 : TextCard_02).Get()) {
    text->Object().SetActive(true);
    text->SetText(kUnlocked);
  }
  GAEvent::Design(engine, "BonusShopPurchase:" + std::to_string(price) + ":" +
                              std::to_string(int64_t{saved.GetInt(keys::kProgressLevel)} - 1));
  GAEvent::Design(engine, "Clicked:BonusShopPurchase:" + std::to_string(price));
  UnlockPower(saved.GetInt(kCardKeys[card].power));
  saved.AddInt(keys::kLengthBonusCard, 1);
  saved.AddInt(keys::kLengthPriceBonusShop, 1);
  saved.SetInt(kCardKeys[card].power, saved.GetInt(keys::kLengthBonusCard));
  saved.SetInt(kCardKeys[card].priceStep, saved.GetInt(keys::kLengthPriceBonusShop));
}

// The equipment screen's next settle of that slot offers the bought power, and the slot's rotation
// grows by one entry.
void MainBonusShop::UnlockPower(int power) {
  if (power < 0 || power >= int(Card.size()) || power >= int(LengthPower_ChooseEquipment.size())) return;
  ProgressStore& saved = Saved(GetEngine());
  bool slot3 = Card[size_t(power)] == TypeCard::Card_03;
  saved.SetInt(slot3 ? keys::kLengthPower03 : keys::kLengthPower01, LengthPower_ChooseEquipment[size_t(power)]);
  saved.AddInt(slot3 ? keys::kLengthChooseEquipment03 : keys::kLengthChooseEquipment01, 1);
}

void MainBonusShop::ShowFreeCoinsWhenReady() {
  TQManager* tq = TQManager::Instance(GetEngine());
  if (ButtonFreeCoins) ButtonFreeCoins->SetActive(tq && tq->IsADReady(kCoinsVideo));
}

// Only a video watched to the end pays; a skipped or failed one pays nothing and says so.
void MainBonusShop::WatchAds() {
  Engine* engine = &GetEngine();
  WhenRewarded(*this, kCoinsVideo, [this, engine] {
    Saved(*engine).AddInt(keys::kMoney, kFreeCoins);
    FreeCoins = true;
    ShowFreeCoinsWhenReady();
    if (TimerAds* ads = TimerAds::Instance(*engine)) ads->RewardedVideoAdClosed = true;
  });
}

// The hub's money counter stays on screen above the shop: it runs towards the new amount with the
// shop's own, instead of showing the old amount until the next level's scene.
void MainBonusShop::HubCountsMoney() {
  if (MG) MG->CountMoney = true;
}

void MainBonusShop::NextLevel() {
  if (MG) MG->NextLevel();
}

void MainBonusShop::OnFrame() {
  Engine& engine = GetEngine();
  FollowSoundSetting(engine, AS.Get());
  TimerAds* ads = TimerAds::Instance(engine);
  if (FreeCoins && ads && ads->RewardedVideoAdClosed) {
    Invoke("ManageFX_Money", 0.1);
    HubCountsMoney();
    FreeCoins = false;
    ads->RewardedVideoAdClosed = false;
  }
  StepMoneyFamily();
}

void MainBonusShop::Describe(ClassBuilder<MainBonusShop>& c) {
  SHACKLE_FIELD(c, PowersSprite);
  SHACKLE_FIELD(c, PowersTitle);
  SHACKLE_FIELD(c, Card);
  SHACKLE_FIELD(c, LengthPower_ChooseEquipment);
  SHACKLE_FIELD(c, PricePowerCard);
  SHACKLE_FIELD(c, PowerCard_01);
  SHACKLE_FIELD(c, PowerCard_02);
  SHACKLE_FIELD(c, ButtonCard_01);
  SHACKLE_FIELD(c, ButtonCard_02);
  SHACKLE_FIELD(c, TextCard_01);
  SHACKLE_FIELD(c, TextCard_02);
  SHACKLE_FIELD(c, TitleCard_01);
  SHACKLE_FIELD(c, TitleCard_02);
  SHACKLE_FIELD(c, ComingSoon);
  SHACKLE_FIELD(c, ButtonFreeCoins);
  DescribeMoneyFields(c);
  SHACKLE_FIELD(c, MoneyLogo);
  SHACKLE_FIELD(c, ClipGift);
  SHACKLE_FIELD(c, ClipPurchase);
  SHACKLE_OPERATION(c, ButtonPurchase);
  SHACKLE_OPERATION(c, WatchAds);
  SHACKLE_OPERATION(c, NextLevel);
  SHACKLE_OPERATION(c, ManageMoney);
  SHACKLE_OPERATION(c, ManageFX_Money);
  SHACKLE_OPERATION(c, ManageCountFX_Money);
}

}  // namespace shackle
