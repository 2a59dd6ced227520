// The progress gift: a panel that fills a bar, then shows a gift box; a watched rewarded video opens
// the box, which bursts and hands over the next item of one group (clothes, balls or cars) that the
// player does not own yet. Collecting it also selects it for the next level; dismissing keeps it owned
// but leaves the selection as it was. Closing hands the end of the level on to the boss announcement
// when the boss level is next and no second gift waits.
//
// One panel per group (GiftGroup). The hub shows its "GiftClothes" / "GiftBalls" panels at the end of
// a level whose gift is due; the panel has its own canvas and a 3D stage (box, items, background)
// placed in front of the main camera while it is up, and the hub's canvas is hidden meanwhile.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "level/MainGame.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class MainGift : public Component {
 public:
  enum Group : int { kClothes = 0, kBalls = 1, kCars = 2 };

  static constexpr float kFillPerSecond = 0.1f;   // an empty bar fills in 10 s
  static constexpr float kGlowDegrees = 20.0f;    // per second, about the glow's backward axis
  static constexpr float kItemDegrees = 25.0f;    // per second, about the revealed item's upward axis
  static constexpr double kRevealDelay = 0.1;     // from the paid-out video to the burst
  static constexpr double kCollectDelay = 2.0;    // from the burst to the collect buttons
  static constexpr float kPieceLift = 2.0f;       // upward impulse on each flying box piece
  static constexpr float kPieceBlast = 20.0f;     // explosion force from the box's centre, any distance
  static constexpr double kPieceLife = 3.0;       // seconds a flying piece lasts
  static constexpr const char* kOpenVideo = "gift_kwpd";

  // ---- Set in the editor ----
  int GiftGroup = kClothes;
  // The items that can be revealed, each object named as the store's item (its ownership key is
  // "AllItem<Group>" + that name). The default items are owned from the start and are not listed.
  std::vector<ObjectRef> AllClothes, AllBalls, AllCars;
  std::vector<int> CollectLength_Clothes, CollectLength_Balls;  // store index per listed item
  std::vector<std::string> Text_Gift;                          // caption per group
  ObjectRef BG;                                                // carries a SpriteRenderer
  std::vector<Color> ListBG;                                   // backdrop colours, one drawn at random
  ObjectRef GiftBox;          // its first child holds the box pieces
  ObjectRef GiftProgress;     // its second child is the fill (an Image)
  Ref<Text> GiftPercentage;
  ObjectRef ButtonOpen, ButtonNoThanksOpen, ButtonNoThanksCollect;
  std::vector<ObjectRef> AllButtonCollect;  // one per group
  ObjectRef FX_Confetti, Transparent, PanelGift;
  Ref<Text> TextGift;
  AudioClipRef ClipGift, ClipCadeau, ClipFireWork;
  bool CountProgress = true;
  bool GiftIsOpen = false;
  // The 3D part of the panel, kept StageDistance units in front of the main camera while shown.
  ObjectRef Stage;
  float StageDistance = 6.0f;

  // ---- Run time ----
  std::array<bool, 3> RotateObject{};
  int LengthGiftClothes = -1, LengthGiftBalls = -1;  // index of the revealed item, -1 before
  Ref<MainGame> MG;
  Ref<AudioSource> AS;

  // ---- Buttons ----
  // Asks for the rewarded video that opens the box; the reveal follows once it has paid out.
  void Open();
  void Collect(int group);
  void NoThanks();

  // Reveals the group's next unowned item and bursts the box (called by name after the video).
  void ShowGift();
  // The object revealed, null before the reveal or when the group had nothing left.
  SceneObject* Revealed() const { return revealed_.Get(); }
  // The saved ownership key of an item of a group: "AllItemClothes" + the item's name, and so on.
  static std::string ItemKey(int group, const std::string& name);

  void OnShown() override;
  void OnFrame() override;
  void OnLateFrame() override;

  static void Describe(ClassBuilder<MainGift>& c);

 private:
  void FirstShowing();
  void AdvanceBar();
  void BurstBox();
  void ShowCollectButtons();
  void Close();
  void HideHubCanvas(bool hidden);
  void PlayOnce(const AudioClipRef& clip);
  const std::vector<ObjectRef>& Items() const;

  bool shown_ = false;
  bool revealStarted_ = false;  // the box opens once, whatever videos pay out later
  bool closed_ = false;
  float wobble_ = 0.0f;
  ObjectRef revealed_;
};

}  // namespace shackle
