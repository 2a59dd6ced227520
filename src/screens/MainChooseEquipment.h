// The equipment screen shown before some levels: three cards spin like a slot machine for 1.3 s and
// settle on three offers. The first take is free; each further card and every re-spin costs a
// rewarded video. A taken card sets its super-power flag in the saved progress (the level reads it
// when it starts) or, for the money card, pays 300 to 1499 coins at once. In clothes mode (remote
// "B_META_GATCH_SKINS") slot 1 is a clothes card offering the first outfit the player does not own;
// once every outfit is owned, slot 1 is a power card again.
// Continue reloads the level scene, which then starts at once with the chosen powers.
//
// Lives on the hub's "PanelChooseEquipment"; the hub shows the panel and this screen opens itself on
// its first showing. Card and button objects that are taken or given up are renamed "TurnOff".
#pragma once

#include <string>
#include <vector>

#include "level/MainGame.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"
#include "level/MoneyFamily.h"

namespace shackle {

class MainChooseEquipment : public Component, public MoneyFamily {
 public:
  MainChooseEquipment() : MoneyFamily(MoneyRules::Screen()) {}

  static constexpr double kSpinSeconds = 1.3;
  static constexpr double kSpinFrame = 0.1;        // seconds between two spin pictures
  static constexpr int kMoneyCardMin = 300;        // the money card pays kMoneyCardMin..kMoneyCardMax
  static constexpr int kMoneyCardMax = 1499;
  static constexpr const char* kTurnOff = "TurnOff";
  static constexpr const char* kExtraCardVideo = "dj_kwpd";
  static constexpr const char* kRerollVideo = "extra_kwpd";
  static constexpr const char* kMoneyCard = "MONEY";
  static constexpr const char* kNoVideoText = "NO REWARD ADS AVAILABLE !";
  static constexpr const char* kButtonInvalid = "Button Invalid";
  // The seven power flags, each also the name a card offers.
  static const std::vector<std::string>& PowerFlags();

  // ---- Set in the editor ----
  std::vector<ObjectRef> AllCard;        // slots 1 to 3: picture, animation, first child a decoration
  std::vector<ObjectRef> AllButtonFree;  // each card's take button
  std::vector<Ref<Text>> AllCardTitle;   // the name under each card (optional)
  ObjectRef Card_Skin, ButtonFree_Skin;  // clothes mode's slot 1 and its take button
  ObjectRef Button_Continue, Button_Reroll;
  TemplateRef FX_Text;                   // the refusal text, with a child panel behind it
  Ref<UiImage> MoneyLogo;                // where the coins fly to (the counter: MoneyFamily)
  std::vector<std::string> AllPowerName_01, AllPowerName_02, AllPowerName_03;
  std::vector<std::string> AllIcons_01, AllIcons_02, AllIcons_03;   // sprite per name, same index
  std::vector<std::string> AllTitles_01, AllTitles_02, AllTitles_03;  // shown title per name
  std::vector<std::string> AllIconsAnimation;  // sprites flashed while the cards spin
  std::vector<std::string> AllSkin;            // one sprite per clothes item
  // The item name of each AllSkin entry, as the store names the item ("AllItemClothes" + name is its
  // ownership key). Our sprites are named by their recipes, so the name is kept beside the picture.
  std::vector<std::string> AllSkinName;
  std::vector<int> Length_Clothes;             // "Clothes" index of each AllSkin entry
  std::string IMG_FreeVideo;                   // the watch-a-video look of a take button
  Color Color_TurnOff_Card{0.45f, 0.45f, 0.45f, 1};
  AudioClipRef Sfx_SpinWin, Sfx_SpinPressCollect, ClipErrorDeep, Clip_UI;  // ClipMoney: MoneyFamily

  // ---- Run time ----
  std::vector<std::string> NamePowerSelected = std::vector<std::string>(3);
  int Length_Button_Selected = 0;
  int LengthExtraStartBonus = 0;
  int Length_SkinSelected = 0;
  bool Switch_Button_Free = false;  // the free pick has been used
  bool Button_Free_IsPressed = false;
  bool Button_FreeSkin_IsPressed = false;
  bool Button_Reroll_IsPressed = false;
  Ref<AudioSource> AS;
  Ref<MainGame> MG;

  // ---- Buttons ----
  void FreeButton(int Length);
  void FreeButtonSkin();
  void Reroll();
  void Continue();

  // ---- Money family (MoneyFamily) ----
  void ManageMoney(bool Counter) { StepMoneyCounter(Counter); }
  void ManageFX_Money() { StartMoneyBurst(); }
  void ManageCountFX_Money() { StepCoinFlight(); }

  // ---- Steps, public for the screen's tests ----
  void ManageButtonSelected(int slot);
  void ManageButtonSelected_Skin();
  void ManageReroll();
  // Slot 1 is the clothes card for this showing.
  bool ClothesMode() const { return clothesMode_; }
  // The card object of a slot (0..2): Card_Skin for slot 0 in clothes mode.
  SceneObject* CardOf(int slot) const;
  SceneObject* ButtonOf(int slot) const;
  // Taken or given up: the object is absent or renamed "TurnOff".
  static bool IsTurnedOff(const SceneObject* object);
  bool Spinning() const { return spinning_; }

  void OnStart() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<MainChooseEquipment>& c);

 private:
  Component& MoneyOwner() override { return *this; }
  SceneObject* CoinTarget() const override { return MoneyLogo ? &MoneyLogo->Object() : nullptr; }
  void Open();
  Routine Spin();
  Routine Stop(double seconds);
  void StartSpin();
  void Settle();
  void SettleRotation(int slot, const std::vector<std::string>& names, const std::vector<std::string>& icons,
                      const std::vector<std::string>& titles, const char* indexKey, const char* lengthKey);
  void SettleClothes();
  // Index into AllSkin of the first outfit not owned yet; -1 when every one is owned.
  int FirstOutfitNotOwned() const;
  void Present(int slot, const std::string& name, const std::string& sprite, const std::string& title);
  void TurnOffSlot(SceneObject* card, SceneObject* button);
  void Grant(int slot);
  void ShowNoVideoText();
  void PlayOnce(const AudioClipRef& clip);
  void Haptic(const std::string& kind);
  int LevelID() const;

  bool opened_ = false;
  bool clothesMode_ = false;
  bool spinning_ = false;
};

}  // namespace shackle
