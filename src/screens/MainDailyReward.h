// The daily reward calendar: a three-day cycle (day 1 pays 300 money, day 2 pays 1500, day 3 gives the
// cycle's gift car), a day unlocked by each day change the run-long level::Clock decides or by a
// rewarded video, the first-launch countdown before day 1, and the countdown to the next change.
//
// Lives on the hub's "PanelDailyReward". The state is only in saved keys ("Length_Day", "Reward_Today",
// "DayClosed", "DayClaimed", "Length_GiftDailyReward"), so a scene load loses nothing; the component
// keeps only whether its one coin burst has been shown.
#pragma once

#include <string>
#include <vector>

#include "level/MoneyFamily.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class MainGame;

class MainDailyReward : public Component, public MoneyFamily {
 public:
  MainDailyReward() : MoneyFamily(MoneyRules::DailyReward()) {}

  static constexpr int kDays = 3;
  static constexpr int kDay1Money = 300;
  static constexpr int kDay2Money = 1500;
  static constexpr float kSpinDegreesPerSecond = 40.0f;
  static constexpr const char* kVideo = "sign_kwpd";
  static constexpr const char* kTimerLabel = "刷新倒计时:  ";

  // ---- Set in the editor ----
  // Per day 1 to 3 (entries 0 to 2): the claimable-today, not-yet and done looks of the day's panel.
  std::vector<ObjectRef> PanelReward_Today, PanelUnReward_Today, PanelClosed;
  std::vector<ObjectRef> AllGift;          // the gift cars, one shown on day 3; named as the store's car
  std::vector<int> LengthGift_Store;       // each gift's car index in the store, written to "Cars"
  ObjectRef ButtonClaimOpen;               // claim today's reward
  ObjectRef ButtonClaimVideo;              // a video for the next day
  ObjectRef ButtonClaimClose;              // come back later (inactive look)
  std::vector<ObjectRef> Transparent;      // decorations that spin
  std::vector<Ref<Text>> Timer;            // the countdown with its label (0) and alone (1)
  ObjectRef PanelDailyReward;              // the whole calendar
  Ref<UiImage> MoneyLogo;                  // where the coins fly to

  // ---- Run time ----
  Ref<AudioSource> AS;
  Ref<MainGame> MG;

  // ---- Buttons ----
  // Claims the current day, if it is not claimed yet.
  void ButtonClaim();
  // Claims `day` (1 to 3) when it is the current day and not claimed yet.
  void ButtonClaimPanel(int day);
  // A watched "sign_kwpd" video starts the next day at once.
  void VideoForNewDay();
  // Back to the menu: hides the calendar during play, rebuilds the level before it.
  void Exit();

  // The next day of the cycle (after day 3 a new cycle with the next gift car); an unclaimed day is lost.
  void NewDay();
  // Shows each day's look, the claim buttons and the cycle's gift car from the saved keys.
  void RefreshDays();

  // ---- Money family ----
  void ManageMoney(bool Counter) { StepMoneyCounter(Counter); }
  // The burst from the claimable look of day LengthPanel + 1 (once per calendar object).
  void ManageFX_Money(int LengthPanel);
  void ManageCountFX_Money() { StepCoinFlight(); }

  // The countdown texts as the two timer widgets show them.
  static std::string CountdownText(int hours, int minutes, int seconds);
  static std::string FirstLaunchCountdownText(int minutesLeft, int seconds);

  void OnCreate() override;
  void OnShown() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<MainDailyReward>& c);

 private:
  enum class Look { Claimable, NotYet, Done };

  // ---- Days ----
  void StartNewDayIfFlagged();
  void RefreshDay(int day);
  void ShowLook(int day, Look look);
  // The video button when a video is ready, else the come-back-later button; never the claim button.
  void ShowButtonsAfterClaim();
  void RefreshGift();
  bool AnyGiftCarLeft();
  void Claim(int day);
  void FindHub();

  // ---- Countdowns ----
  void StepCountdown();
  void StepFirstLaunchCountdown();
  void ShowTimers(const std::string& withoutLabel);

  // ---- Money family: the coins fly into this screen's own money logo ----
  Component& MoneyOwner() override { return *this; }
  SceneObject* CoinTarget() const override { return MoneyLogo ? &MoneyLogo->Object() : nullptr; }
};

}  // namespace shackle
