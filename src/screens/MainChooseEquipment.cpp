// The equipment screen: opening, the spin and its stop, the free and paid takes, the clothes card, the
// re-spin and Continue.
#include "screens/MainChooseEquipment.h"

#include <algorithm>

#include "level/DVR.h"
#include "level/RewardedVideo.h"
#include "level/SavedKeys.h"
#include "level/TimerAds.h"
#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "screens/ScreenSound.h"
#include "services/GAEvent.h"
#include "services/TQManager.h"

namespace shackle {

SHACKLE_COMPONENT(MainChooseEquipment)

namespace {

void Show(SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void SetPicture(SceneObject* object, const std::string& sprite) {
  if (!object || sprite.empty()) return;
  if (auto* image = object->GetComponent<UiImage>()) image->SetSprite(sprite);
}

void SetTint(SceneObject* object, Color color) {
  if (!object) return;
  if (auto* image = object->GetComponent<UiImage>()) image->SetColor(color);
}

// A random entry, or empty when the list is.
const std::string& AnyOf(const std::vector<std::string>& list, Random& random) {
  static const std::string none;
  return list.empty() ? none : list[size_t(random.Range(0, int(list.size())))];
}

const std::string& EntryOr(const std::vector<std::string>& list, int index) {
  static const std::string none;
  return index >= 0 && index < int(list.size()) ? list[size_t(index)] : none;
}

bool ExtraCardVideoReady(Engine& engine) {
  TQManager* tq = TQManager::Instance(engine);
  return tq && tq->IsADReady(MainChooseEquipment::kExtraCardVideo);
}

}  // namespace

const std::vector<std::string>& MainChooseEquipment::PowerFlags() {
  static const std::vector<std::string> flags = {keys::kTwoBalls, keys::kLongRope, keys::kTornado, keys::kSpeedUp,
                                                 keys::kHideUp,   keys::kShuriken, keys::kCyclops};
  return flags;
}

bool MainChooseEquipment::IsTurnedOff(const SceneObject* object) { return !object || object->Name() == kTurnOff; }

SceneObject* MainChooseEquipment::CardOf(int slot) const {
  if (slot == 0 && clothesMode_) return Card_Skin.Get();
  return slot >= 0 && slot < int(AllCard.size()) ? AllCard[size_t(slot)].Get() : nullptr;
}

SceneObject* MainChooseEquipment::ButtonOf(int slot) const {
  if (slot == 0 && clothesMode_) return ButtonFree_Skin.Get();
  return slot >= 0 && slot < int(AllButtonFree.size()) ? AllButtonFree[size_t(slot)].Get() : nullptr;
}

int MainChooseEquipment::LevelID() const {
  TimerAds* ads = TimerAds::Instance(GetEngine());
  return ads ? ads->LevelID : 0;
}

void MainChooseEquipment::PlayOnce(const AudioClipRef& clip) {
  if (AS && clip) AS->PlayOneShot(clip);
}

void MainChooseEquipment::Haptic(const std::string& kind) {
  if (MG) MG->Haptic(kind);
}

// ---- Opening, spin and stop -------------------------------------------------------------------

// The screen opens just before its first frame, once the hub has finished its own start (the level
// number of the events is set by then).
void MainChooseEquipment::OnStart() {
  if (!opened_) Open();
}

void MainChooseEquipment::Open() {
  opened_ = true;
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  AS = Object().GetComponent<AudioSource>();
  MG = MainGame::Find(engine);
  // With every outfit owned the clothes card would give an owned outfit again (and count it twice):
  // slot 1 then stays a power card.
  clothesMode_ = DVR::Get(engine).META_GATCH_SKINS && Card_Skin && FirstOutfitNotOwned() >= 0;
  // In clothes mode the clothes card stands in slot 1's place.
  if (!AllCard.empty()) Show(AllCard[0].Get(), !clothesMode_);
  Show(Card_Skin.Get(), clothesMode_);
  for (const ObjectRef& button : AllButtonFree) Show(button.Get(), false);
  Show(ButtonFree_Skin.Get(), false);
  Show(Button_Continue.Get(), false);
  Show(Button_Reroll.Get(), false);

  for (const std::string& flag : PowerFlags()) saved.SetInt(flag, 0);
  ManageMoney(false);
  LengthExtraStartBonus = 1;
  StartSpin();
  GAEvent::Design(engine, "Rewarded:REROLL Extra Bonus:Suggested:" + std::to_string(LevelID()));
}

void MainChooseEquipment::StartSpin() {
  PlayOnce(Sfx_SpinWin);
  spinning_ = true;
  StartRoutine(Spin());
  StartRoutine(Stop(kSpinSeconds));
}

Routine MainChooseEquipment::Spin() {
  while (true) {
    for (int slot = 0; slot < 3; ++slot) {
      SceneObject* card = CardOf(slot);
      if (IsTurnedOff(card)) continue;
      SetTint(card, Color::White());
      bool clothes = slot == 0 && clothesMode_;
      SetPicture(card, AnyOf(clothes ? AllSkin : AllIconsAnimation, Rand()));
      if (slot < int(AllCardTitle.size()) && AllCardTitle[size_t(slot)]) AllCardTitle[size_t(slot)]->SetText("?");
    }
    Haptic("Light");
    co_await Seconds(kSpinFrame);
  }
}

Routine MainChooseEquipment::Stop(double seconds) {
  co_await Seconds(seconds);
  StopAllRoutines();  // ends the spin (this routine runs to its end)
  spinning_ = false;
  Settle();
  for (int slot = 0; slot < 3; ++slot)
    if (SceneObject* button = ButtonOf(slot); !IsTurnedOff(button)) Show(button, true);
  PlayOnce(Sfx_SpinPressCollect);
  ManageReroll();
}

void MainChooseEquipment::Settle() {
  if (IsTurnedOff(CardOf(0))) {
  } else if (clothesMode_) {
    SettleClothes();
  } else {
    SettleRotation(0, AllPowerName_01, AllIcons_01, AllTitles_01, keys::kLengthPower01,
                   keys::kLengthChooseEquipment01);
  }
  if (!IsTurnedOff(CardOf(1)) && !AllPowerName_02.empty()) {
    // Slot 2 draws from its whole list each settle; pictures and names share the index.
    int count = int(std::min(AllPowerName_02.size(), std::max<size_t>(AllIcons_02.size(), 1)));
    int r = Rand().Range(0, count);
    Present(1, AllPowerName_02[size_t(r)], EntryOr(AllIcons_02, r), EntryOr(AllTitles_02, r));
  }
  if (!IsTurnedOff(CardOf(2)))
    SettleRotation(2, AllPowerName_03, AllIcons_03, AllTitles_03, keys::kLengthPower03,
                   keys::kLengthChooseEquipment03);
}

// Slots 1 and 3 step through their unlocked entries, one per settle: the saved index is offered and
// then advanced, wrapping after the highest unlocked one.
void MainChooseEquipment::SettleRotation(int slot, const std::vector<std::string>& names,
                                         const std::vector<std::string>& icons,
                                         const std::vector<std::string>& titles, const char* indexKey,
                                         const char* lengthKey) {
  if (names.empty()) return;
  ProgressStore& saved = Saved(GetEngine());
  int i = saved.GetInt(indexKey);
  // A saved index outside the list (an older save, edited data) offers the first entry rather than
  // reading past the list.
  if (i < 0 || i >= int(names.size())) i = 0;
  Present(slot, names[size_t(i)], EntryOr(icons, i), EntryOr(titles, i));
  saved.SetInt(indexKey, i < saved.GetInt(lengthKey) ? i + 1 : 0);
}

int MainChooseEquipment::FirstOutfitNotOwned() const {
  ProgressStore& saved = Saved(GetEngine());
  for (int i = 0; i < int(AllSkin.size()) && i < int(AllSkinName.size()); ++i)
    if (saved.GetInt(keys::ItemOwned(keys::kAllItemClothes, AllSkinName[size_t(i)])) == 0) return i;
  return -1;
}

void MainChooseEquipment::SettleClothes() {
  int i = FirstOutfitNotOwned();
  if (i < 0) return;
  Length_SkinSelected = i;
  SceneObject* card = CardOf(0);
  SetTint(card, Color::White());
  SetPicture(card, AllSkin[size_t(i)]);
}

void MainChooseEquipment::Present(int slot, const std::string& name, const std::string& sprite,
                                  const std::string& title) {
  NamePowerSelected[size_t(slot)] = name;
  SceneObject* card = CardOf(slot);
  SetTint(card, Color::White());
  SetPicture(card, sprite);
  if (slot < int(AllCardTitle.size()) && AllCardTitle[size_t(slot)]) AllCardTitle[size_t(slot)]->SetText(title);
}

// ---- Takes ------------------------------------------------------------------------------------

void MainChooseEquipment::FreeButton(int Length) {
  // A press can only come from a shown take button; a scripted call on a taken, missing or still
  // spinning slot is refused.
  if (Length < 0 || Length > 2 || spinning_ || IsTurnedOff(CardOf(Length)) || (Length == 0 && clothesMode_)) return;
  Length_Button_Selected = Length;
  if (!Switch_Button_Free) {
    ManageButtonSelected(Length);
    Show(Button_Continue.Get(), true);
    Switch_Button_Free = true;
    GAEvent::Design(GetEngine(), "Clicked:ExtraStartBonus:0");
    return;
  }
  // A paid card waits for a video watched to the end; the grant comes on the next frame.
  Engine* engine = &GetEngine();
  WhenRewarded(*this, kExtraCardVideo, [this, engine] {
    Button_Free_IsPressed = true;
    LengthExtraStartBonus += 1;
    if (TimerAds* ads = TimerAds::Instance(*engine)) ads->RewardedVideoAdClosed = true;
  });
}

void MainChooseEquipment::ManageButtonSelected(int slot) {
  Engine& engine = GetEngine();
  bool videoReady = ExtraCardVideoReady(engine);
  for (int j = 0; j < 3; ++j) {
    SceneObject* card = j < int(AllCard.size()) ? AllCard[size_t(j)].Get() : nullptr;
    SceneObject* button = j < int(AllButtonFree.size()) ? AllButtonFree[size_t(j)].Get() : nullptr;
    if (j == slot) {
      TurnOffSlot(card, button);
      Grant(j);
    } else if (videoReady) {
      SetPicture(button, IMG_FreeVideo);
      SetPicture(ButtonFree_Skin.Get(), IMG_FreeVideo);
      GAEvent::Design(engine, "Rewarded:ExtraStartBonus:" + std::to_string(LengthExtraStartBonus) + ":Suggested:" +
                                  std::to_string(LevelID()));
    } else {
      // Without a video to pay for it, a card not taken now is lost.
      TurnOffSlot(card, button);
    }
  }
  ManageReroll();
}

void MainChooseEquipment::Grant(int slot) {
  const std::string& name = NamePowerSelected[size_t(slot)];
  if (name.empty()) return;
  ProgressStore& saved = Saved(GetEngine());
  if (name != kMoneyCard) {
    PlayOnce(Clip_UI);
    saved.SetInt(name, 1);
    return;
  }
  saved.AddInt(keys::kMoney, Rand().Range(kMoneyCardMin, kMoneyCardMax + 1));
  CountMoney = true;
  Invoke("ManageFX_Money", 0.1);
}

void MainChooseEquipment::TurnOffSlot(SceneObject* card, SceneObject* button) {
  Show(button, false);
  if (card) {
    // The card's breathing stops; it rests at its own scale.
    if (auto* animation = card->GetComponent<Pulse>()) animation->SetEnabled(false);
    SetTint(card, Color_TurnOff_Card);
    if (card->ChildCount() > 0) Show(card->Child(0), false);
    card->SetName(kTurnOff);
  }
  if (button) button->SetName(kTurnOff);
}

void MainChooseEquipment::FreeButtonSkin() {
  Engine& engine = GetEngine();
  if (!clothesMode_ || spinning_ || IsTurnedOff(Card_Skin.Get())) return;
  if (!Switch_Button_Free) {
    ManageButtonSelected_Skin();
    Show(Button_Continue.Get(), true);
    Switch_Button_Free = true;
    GAEvent::Design(engine, "Clicked:ExtraStartBonus:Skin");
    return;
  }
  if (engine.Service<OutsideService>().Services().Mediation().IsRewardedVideoAdAvailable()) {
    if (MG) MG->ManageRewardVideo("ExtraStartBonus:" + std::to_string(LengthExtraStartBonus));
    GAEvent::Design(engine, "Clicked:ExtraStartBonus:" + std::to_string(LengthExtraStartBonus));
    Button_FreeSkin_IsPressed = true;
    LengthExtraStartBonus += 1;
    return;
  }
  auto* animation = ButtonFree_Skin ? ButtonFree_Skin->GetComponent<UiAnimator>() : nullptr;
  if (animation && animation->IsInState(kButtonInvalid)) return;
  PlayOnce(ClipErrorDeep);
  Haptic("Medium");
  if (animation) animation->SetTrigger(kButtonInvalid);
  ShowNoVideoText();
}

// The refusal floats above the clothes card, as wide as the card, and goes after 1.5 s.
void MainChooseEquipment::ShowNoVideoText() {
  SceneObject* card = Card_Skin.Get();
  if (!card || !FX_Text) return;
  SceneObject* fx = GetEngine().Instantiate(FX_Text, card->Position(), Quaternion::Identity(), card);
  if (!fx) return;
  fx->SetLocalPosition({0, 175, 0});
  auto* cardRect = card->GetComponent<RectTransform>();
  auto fitWidth = [cardRect](SceneObject* object) {
    auto* rect = object ? object->GetComponent<RectTransform>() : nullptr;
    if (rect && cardRect) rect->SetSize({cardRect->SizeDelta.x, rect->SizeDelta.y});
  };
  fitWidth(fx);
  if (fx->ChildCount() > 0) fitWidth(fx->Child(0));
  if (auto* text = fx->GetComponent<Text>()) text->SetText(kNoVideoText);
  fx->SetParent(card->Parent(), true);
  GetEngine().Destroy(fx, 1.5);
}

void MainChooseEquipment::ManageButtonSelected_Skin() {
  Engine& engine = GetEngine();
  TurnOffSlot(Card_Skin.Get(), ButtonFree_Skin.Get());
  for (const ObjectRef& button : AllButtonFree) SetPicture(button.Get(), IMG_FreeVideo);
  ProgressStore& saved = Saved(engine);
  int index = Length_SkinSelected;
  if (index >= 0 && index < int(Length_Clothes.size())) saved.SetInt(keys::kClothes, Length_Clothes[size_t(index)]);
  if (index >= 0 && index < int(AllSkinName.size()))
    saved.SetInt(keys::ItemOwned(keys::kAllItemClothes, AllSkinName[size_t(index)]), 1);
  saved.AddInt(keys::kCollectNumberOfClothes, 1);
  for (size_t i = 0; i < AllCard.size(); ++i)
    GAEvent::Design(engine, "Rewarded:ExtraStartBonus:" + std::to_string(LengthExtraStartBonus) + ":Suggested:" +
                                std::to_string(LevelID()));
  ManageReroll();
}

// ---- Re-spin and Continue ---------------------------------------------------------------------

void MainChooseEquipment::Reroll() {
  if (spinning_) return;
  // Only a video watched to the end buys the re-spin: a skipped or failed view grants nothing.
  Engine* engine = &GetEngine();
  WhenRewarded(*this, kRerollVideo, [this, engine] {
    Button_Reroll_IsPressed = true;
    if (TimerAds* ads = TimerAds::Instance(*engine)) ads->RewardedVideoAdClosed = true;
  });
}

// The re-spin button is toggled once per open card when a video is ready (the rule the shipped
// screen follows): it ends shown when the open cards, plus one if it was shown, are odd.
void MainChooseEquipment::ManageReroll() {
  SceneObject* button = Button_Reroll.Get();
  if (!button) return;
  TQManager* tq = TQManager::Instance(GetEngine());
  for (const ObjectRef& card : AllCard) {
    if (IsTurnedOff(card.Get())) continue;
    if (button->ActiveSelf()) Show(button, false);
    else Show(button, tq && tq->IsADReady(kRerollVideo));
  }
}

void MainChooseEquipment::Continue() {
  Engine& engine = GetEngine();
  GAEvent::Design(engine, "Clicked:ChooseEquipment_Continue");
  engine.LoadScene(engine.ActiveSceneIndex());
}

// ---- Per frame --------------------------------------------------------------------------------

void MainChooseEquipment::OnFrame() {
  Engine& engine = GetEngine();
  FollowSoundSetting(engine, AS.Get());
  TimerAds* ads = TimerAds::Instance(engine);
  if (ads && ads->RewardedVideoAdClosed) {
    if (Button_Free_IsPressed) {
      ManageButtonSelected(Length_Button_Selected);
      ads->RewardedVideoAdClosed = false;
      Show(Button_Reroll.Get(), false);
      Button_Free_IsPressed = false;
    } else if (Button_FreeSkin_IsPressed) {
      ManageButtonSelected_Skin();
      ads->RewardedVideoAdClosed = false;
      Show(Button_Reroll.Get(), false);
      Button_FreeSkin_IsPressed = false;
    } else if (Button_Reroll_IsPressed) {
      for (const ObjectRef& button : AllButtonFree) Show(button.Get(), false);
      Show(ButtonFree_Skin.Get(), false);
      Show(Button_Reroll.Get(), false);
      StartSpin();
      ads->RewardedVideoAdClosed = false;
      Button_Reroll_IsPressed = false;
    }
  }
  StepMoneyFamily();
}

void MainChooseEquipment::Describe(ClassBuilder<MainChooseEquipment>& c) {
  SHACKLE_FIELD(c, AllCard);
  SHACKLE_FIELD(c, AllButtonFree);
  SHACKLE_FIELD(c, AllCardTitle);
  SHACKLE_FIELD(c, Card_Skin);
  SHACKLE_FIELD(c, ButtonFree_Skin);
  SHACKLE_FIELD(c, Button_Continue);
  SHACKLE_FIELD(c, Button_Reroll);
  SHACKLE_FIELD(c, FX_Text);
  DescribeMoneyFields(c);
  SHACKLE_FIELD(c, MoneyLogo);
  SHACKLE_FIELD(c, AllPowerName_01);
  SHACKLE_FIELD(c, AllPowerName_02);
  SHACKLE_FIELD(c, AllPowerName_03);
  SHACKLE_FIELD(c, AllIcons_01);
  SHACKLE_FIELD(c, AllIcons_02);
  SHACKLE_FIELD(c, AllIcons_03);
  SHACKLE_FIELD(c, AllTitles_01);
  SHACKLE_FIELD(c, AllTitles_02);
  SHACKLE_FIELD(c, AllTitles_03);
  SHACKLE_FIELD(c, AllIconsAnimation);
  SHACKLE_FIELD(c, AllSkin);
  SHACKLE_FIELD(c, AllSkinName);
  SHACKLE_FIELD(c, Length_Clothes);
  SHACKLE_FIELD(c, IMG_FreeVideo);
  SHACKLE_FIELD(c, Color_TurnOff_Card);
  SHACKLE_FIELD(c, Sfx_SpinWin);
  SHACKLE_FIELD(c, Sfx_SpinPressCollect);
  SHACKLE_FIELD(c, ClipErrorDeep);
  SHACKLE_FIELD(c, Clip_UI);
  SHACKLE_OPERATION(c, FreeButton);
  SHACKLE_OPERATION(c, FreeButtonSkin);
  SHACKLE_OPERATION(c, Reroll);
  SHACKLE_OPERATION(c, Continue);
  SHACKLE_OPERATION(c, ManageMoney);
  SHACKLE_OPERATION(c, ManageFX_Money);
  SHACKLE_OPERATION(c, ManageCountFX_Money);
}

}  // namespace shackle
