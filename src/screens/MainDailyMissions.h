// The daily missions: three missions a day (free prisoners, knock out officers, win levels, and from the
// second mission set on, blow up barrels), each paying money once its counter reaches the day's target,
// and a gift car for completing enough of them. Play raises the counters in the saved progress; this
// screen shows them, pays out with the coin burst, and wipes the day when the clock starts a new one.
//
// Lives on the hub's "PanelDailyMission". The hub reads the day's targets through MissionTargets to
// open the screen by itself when a mission has been completed and not yet seen.
#pragma once

#include <string>
#include <vector>

#include "level/MainGame.h"
#include "level/MoneyFamily.h"
#include "level/faces/MissionTargets.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class MainDailyMissions : public Component, public MoneyFamily, public MissionTargets {
 public:
  MainDailyMissions() : MoneyFamily(MoneyRules::DailyMissions()) {}

  // A mission of this name shows only its target, as "REACH LEVEL " and the target.
  static constexpr const char* kReachLevel = "REACH LEVEL";
  static constexpr const char* kCountdownLabel = "刷新倒计时:  ";
  static constexpr float kTurnSpeed = 40.0f;  // degrees per second of the decoration and the gift car
  static constexpr const char* kSkipVideo = "mission_kwpd";

  // ---- Set in the editor; the mission arrays are indexed by the saved "LengthOfMissions" ----
  std::vector<std::string> NameMission_01, NameMission_02, NameMission_03;
  std::vector<int> ProgressValueMission_01, ProgressValueMission_02, ProgressValueMission_03;
  std::vector<int> PriceMission_01, PriceMission_02, PriceMission_03;
  // Per mission: the in-progress look (0), the completed look (1), the reach-level look (2).
  std::vector<ObjectRef> AllPanel_01, AllPanel_02, AllPanel_03;
  // Per mission, one per look: the name and the reward texts.
  std::vector<Ref<Text>> TextNameMission_01, TextNameMission_02, TextNameMission_03;
  std::vector<Ref<Text>> TextPriceMission_01, TextPriceMission_02, TextPriceMission_03;
  // The in-progress look's "c/T" and its bar.
  Ref<Text> TextProgressValueMission_01, TextProgressValueMission_02, TextProgressValueMission_03;
  Ref<UiImage> ImageProgressMission_01, ImageProgressMission_02, ImageProgressMission_03;
  // Per mission: the video skip, the claim button, the done mark and the dimming filter.
  std::vector<ObjectRef> AllButtonSkip, AllButtonClaim, AllDoneMission, AllFilterMission;
  int ProgressValueGift = 3;             // completed missions that earn the gift car
  std::vector<ObjectRef> AllPanel_Gift;  // gift in progress (0), gift earned (1)
  Ref<Text> TextProgressValueGift;
  Ref<UiImage> ImageProgressGift;
  ObjectRef ButtonClaimGift, ButtonDoneGift, FilterGift;
  std::vector<ObjectRef> AllGift;     // the gift cars; each object's name is the car item's name
  std::vector<int> LengthGift_Store;  // each gift car's index in the store ("Cars")
  ObjectRef panelGift;                // the whole gift area
  ObjectRef Transparent;              // the spinning rays behind the gift car
  Ref<Text> Timer;                    // the countdown to the next day
  ObjectRef PanelDailyMission;        // the whole panel, hidden on the way out
  Ref<UiImage> MoneyLogo;             // where the coins fly to

  // ---- Run time ----
  int Length_Button_Selected = 0;  // the mission of a pending skip
  bool IsSkiped = false;           // the skip video has paid; the next frame completes the mission
  Ref<AudioSource> AS;
  Ref<MainGame> MG;

  // ---- Buttons ----
  void Skip(int n);        // 0 short, 1 medium, 2 long: complete it for a rewarded video
  void ClaimMoney(int n);  // pay a completed mission's reward
  void ClaimGift();        // take the gift car once enough missions are completed
  void Exit();

  // Wipes the day's missions and gift, moves to the next gift car and to the second mission set.
  void DeleteKey();
  // Shows mission n as its saved counter stands against today's target.
  void RefreshMission(int n);
  void RefreshGift();

  // ---- Money family ----
  void ManageMoney(bool Counter) { StepMoneyCounter(Counter); }
  // The burst from mission `LengthPanel`'s row; only the first claim on this panel shows coins.
  void ManageFX_Money(int LengthPanel);
  void ManageCountFX_Money() { StepCoinFlight(); }

  // MissionTargets: entry `set` of the mission's target array.
  bool TargetOf(int mission, int set, int& target) const override;

  void OnCreate() override;
  void OnShown() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<MainDailyMissions>& c);

 private:
  struct Today;
  struct Looks;
  enum class MissionState { Unknown, InProgress, Completed, Claimed };
  Today TodayOf(int n) const;
  // Unknown when the editor holds nothing for mission n in today's set.
  MissionState StateOf(int n) const;
  Looks LooksOf(int n) const;
  void WipeDay();
  void RefreshMissions();
  void ShowGiftCar();
  void ShowCountdown();
  void ApplyPendingSkip();
  void Turn(float dt);

  Component& MoneyOwner() override { return *this; }
  SceneObject* CoinTarget() const override { return MoneyLogo ? &MoneyLogo->Object() : nullptr; }

  // Each refresh of the three missions bumps this, so a delayed refresh of an earlier one (before a
  // reset, say) shows nothing stale and sends no second event.
  int refreshRound_ = 0;
};

}  // namespace shackle
