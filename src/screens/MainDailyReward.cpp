// The daily reward calendar: new days, the three days' looks and buttons, claiming money or the gift
// car, the video for the next day, the countdowns and leaving the calendar.
#include "screens/MainDailyReward.h"

#include <cstdio>

#include "level/Clock.h"
#include "level/MainGame.h"
#include "level/RewardedVideo.h"
#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"
#include "screens/ScreenLeave.h"
#include "screens/ScreenSound.h"
#include "services/GAEvent.h"
#include "services/UIFloatText.h"  // complete before TQManager.h: its field table needs the type
#include "services/TQManager.h"

namespace shackle {

// Runs a three-day reward cycle out of saved progress keys, which the refresh methods turn into
// panels and buttons. A day change arrives as a saved flag that is polled on creation, on show and
// in each frame; a rewarded video calls the same day change directly. Claiming saves the claimed
// day first, then redraws that day and hands out money or the gift car. The looks hold no state of
// their own, so code that changes the day keys must refresh afterwards. Before the first day
// opens, a separate minute countdown drives the timers and opens day 1 itself.
SHACKLE_COMPONENT(MainDailyReward)

namespace {

void SetShown(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}
bool IsShown(const ObjectRef& object) { return object && object->ActiveInHierarchy(); }
// Null means the index is outside the list. The entry found may itself be an empty reference, so
// callers test both or pass it to SetShown, which ignores empty ones.
const ObjectRef* Entry(const std::vector<ObjectRef>& list, int i) {
  return i >= 0 && i < int(list.size()) ? &list[size_t(i)] : nullptr;
}

}  // namespace

std::string MainDailyReward::CountdownText(int hours, int minutes, int seconds) {
  return level::Clock::HoursMinutesSeconds(hours, minutes, seconds);
}

std::string MainDailyReward::FirstLaunchCountdownText(int minutesLeft, int seconds) {
  return level::Clock::HoursMinutesSeconds(0, minutesLeft, seconds);
}

// ---- Life on the hub's canvas ---------------------------------------------------------------------

void MainDailyReward::OnCreate() {
  StartNewDayIfFlagged();
  FindHub();
}

// Also called lazily wherever MG is still empty, because a day change in OnCreate runs before the
// hub has been looked up.
void MainDailyReward::FindHub() {
  MG = MainGame::Find(GetEngine());
  AS = Object().GetComponent<AudioSource>();
}

void MainDailyReward::OnShown() {
  Engine& engine = GetEngine();
  if (!MG) FindHub();
  FollowSoundSetting(engine, AS.Get());
  // A waiting day change is applied before the refresh, so the calendar opens on the new day. The
  // refresh below is still needed when no flag was set.
  StartNewDayIfFlagged();
  RefreshDays();
  ManageMoney(false);
  if (TQManager* tq = TQManager::Instance(engine)) tq->ShowPushItem(false);
}

void MainDailyReward::OnFrame() {
  FollowSoundSetting(GetEngine(), AS.Get());
  StepMoneyFamily();
  // Scaling by the frame time keeps the speed independent of frame rate: at 40 degrees per second
  // a full turn takes 9 seconds.
  float turn = kSpinDegreesPerSecond * DeltaTime();
  for (const ObjectRef& decoration : Transparent)
    if (decoration) decoration->SetLocalRotation(decoration->LocalRotation() * Quaternion::AngleAxis(turn, {0, 0, -1}));
  StartNewDayIfFlagged();
  StepCountdown();
  if (const ObjectRef* gift = Entry(AllGift, Saved(GetEngine()).GetInt(keys::kLengthGiftDailyReward)); gift && *gift)
    (*gift)->SetLocalRotation((*gift)->LocalRotation() * Quaternion::AngleAxis(turn, Vector3::Up()));
}

// The flag is cleared once the day has moved on, so one flag advances the calendar by one day
// although three callers poll it.
void MainDailyReward::StartNewDayIfFlagged() {
  ProgressStore& saved = Saved(GetEngine());
  if (saved.GetInt(keys::kNewDailyReward) != 1) return;
  NewDay();
  saved.SetInt(keys::kNewDailyReward, 0);
}

// ---- Days -----------------------------------------------------------------------------------------

void MainDailyReward::NewDay() {
  ProgressStore& saved = Saved(GetEngine());
  // The first-launch wait still running: day 1 begins now, and the day change moves on to day 2.
  if (saved.GetInt(keys::kFirtLaunchDailyReward) == 1) {
    saved.SetInt(keys::kDayClosed, 0);
    saved.SetInt(keys::kRewardToday, 1);
    saved.SetInt(keys::kLengthDay, 1);
    saved.SetInt(keys::kFirtLaunchDailyReward, 2);
  }
  // Closing the current day and opening the next go together: from day 1, DayClosed becomes 1 and
  // both Reward_Today and Length_Day become 2. After the first-launch block above, this same step
  // runs, so day 1 ends up closed and day 2 claimable.
  if (saved.GetInt(keys::kLengthDay) < kDays) {
    saved.AddInt(keys::kDayClosed, 1);
    saved.AddInt(keys::kRewardToday, 1);
    saved.AddInt(keys::kLengthDay, 1);
  } else {
    int gift = saved.GetInt(keys::kLengthGiftDailyReward);
    // The gift index wraps at the end of the list: with four cars, 2 goes to 3 and 3 goes back to
    // 0. An empty list gives 0. The index moves on whether or not day 3 was claimed.
    saved.SetInt(keys::kLengthGiftDailyReward, gift >= int(AllGift.size()) - 1 ? 0 : gift + 1);
    // DayClaimed must drop to 0 with the new cycle; left at 3 it would make all three days look
    // done and refuse every claim.
    saved.SetInt(keys::kDayClaimed, 0);
    saved.SetInt(keys::kDayClosed, 0);
    saved.SetInt(keys::kRewardToday, 1);
    saved.SetInt(keys::kLengthDay, 1);
  }
  RefreshDays();
}

void MainDailyReward::RefreshDays() {
  for (int day = 1; day <= kDays; ++day) RefreshDay(day);
  RefreshGift();
}

// Days are refreshed in order, so today's claim button, set by its day, stays in front of the buttons
// the earlier days set.
void MainDailyReward::RefreshDay(int day) {
  ProgressStore& saved = Saved(GetEngine());
  if (saved.GetInt(keys::kDayClosed) >= day || saved.GetInt(keys::kDayClaimed) >= day) {
    ShowLook(day, Look::Done);
    if (day == kDays && !AnyGiftCarLeft()) {
      // Every gift car is won: nothing is left to claim here.
      SetShown(ButtonClaimVideo, false);
      SetShown(ButtonClaimClose, false);
      SetShown(ButtonClaimOpen, false);
      Exit();
      return;
    }
    ShowButtonsAfterClaim();
  } else if (saved.GetInt(keys::kRewardToday) == day) {
    ShowLook(day, Look::Claimable);
    SetShown(ButtonClaimOpen, true);
    SetShown(ButtonClaimVideo, false);
    SetShown(ButtonClaimClose, false);
  } else {
    ShowLook(day, Look::NotYet);
    // Day 1 resets the buttons unconditionally, since no earlier day in this pass can have set the
    // claim button. Later days keep it if it is showing.
    if (day == 1 || !IsShown(ButtonClaimOpen)) ShowButtonsAfterClaim();
  }
}

void MainDailyReward::ShowLook(int day, Look look) {
  int i = day - 1;
  if (const ObjectRef* panel = Entry(PanelReward_Today, i)) SetShown(*panel, look == Look::Claimable);
  if (const ObjectRef* panel = Entry(PanelUnReward_Today, i)) SetShown(*panel, look == Look::NotYet);
  if (const ObjectRef* panel = Entry(PanelClosed, i)) SetShown(*panel, look == Look::Done);
}

void MainDailyReward::ShowButtonsAfterClaim() {
  TQManager* tq = TQManager::Instance(GetEngine());
  // Readiness is asked only when a day is refreshed, so the choice between the two buttons stands
  // until the next refresh. Without a TQManager the video counts as not ready.
  bool ready = tq && tq->IsADReady(kVideo);
  SetShown(ButtonClaimVideo, ready);
  SetShown(ButtonClaimClose, !ready);
  SetShown(ButtonClaimOpen, false);
}

void MainDailyReward::RefreshGift() {
  int shown = Saved(GetEngine()).GetInt(keys::kLengthGiftDailyReward);
  for (int i = 0; i < int(AllGift.size()); ++i) SetShown(AllGift[size_t(i)], i == shown);
}

bool MainDailyReward::AnyGiftCarLeft() {
  if (!MG) FindHub();
  return MG && MG->CheckHasDailyReward();
}

// ---- Claiming -------------------------------------------------------------------------------------

void MainDailyReward::ButtonClaim() {
  ProgressStore& saved = Saved(GetEngine());
  int day = saved.GetInt(keys::kLengthDay);
  // DayClaimed holds the highest day claimed in this cycle, so a second press finds it equal to
  // the current day and does nothing.
  if (saved.GetInt(keys::kDayClaimed) < day) Claim(day);
}

void MainDailyReward::ButtonClaimPanel(int day) {
  ProgressStore& saved = Saved(GetEngine());
  if (saved.GetInt(keys::kDayClaimed) < day && saved.GetInt(keys::kLengthDay) == day) Claim(day);
}

void MainDailyReward::Claim(int day) {
  // Only the cycle's days pay; "Length_Day" outside 1 to 3 is not a day of the calendar.
  if (day < 1 || day > kDays) return;
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  // Saved before the refresh, which reads this key to show the day as done, and before paying, so
  // a repeated claim is turned away.
  saved.SetInt(keys::kDayClaimed, day);
  RefreshDay(day);
  if (day < kDays) {
    // The money is credited here in full; the burst that follows does not decide what is paid.
    saved.AddInt(keys::kMoney, day == 1 ? kDay1Money : kDay2Money);
    ManageFX_Money(day - 1);
    GAEvent::Design(engine, "Clicked:ClaimDay" + std::to_string(day));
    return;
  }
  int gift = saved.GetInt(keys::kLengthGiftDailyReward);
  // The win is recorded in three places: the store index in the "Cars" key, ownership under the
  // gift object's name, and a purchased mark under the gift index. AllGift and LengthGift_Store
  // therefore have to keep the same order.
  if (gift >= 0 && gift < int(LengthGift_Store.size())) saved.SetInt(keys::kCars, LengthGift_Store[size_t(gift)]);
  if (const ObjectRef* car = Entry(AllGift, gift); car && *car)
    saved.SetInt(keys::ItemOwned(keys::kAllItemCars, (*car)->Name()), 1);
  saved.SetInt(keys::PurchasedCar(gift), 1);
  // The second refresh comes after the car is recorded as owned, so the check for remaining gift
  // cars can see it and leave the calendar if this was the last one.
  RefreshDay(day);
  GAEvent::Design(engine, "Clicked:ClaimDay3");
}

void MainDailyReward::ManageFX_Money(int LengthPanel) {
  const ObjectRef* panel = Entry(PanelReward_Today, LengthPanel);
  if (panel && *panel) StartMoneyBurstFrom(**panel);
  else CountMoney = true;  // no panel to burst from: the money still counts up
}

void MainDailyReward::VideoForNewDay() {
  WhenRewarded(*this, kVideo, [this] { NewDay(); });
}

void MainDailyReward::Exit() {
  if (!MG) FindHub();
  LeaveScreen(GetEngine(), MG.Get(), PanelDailyReward, "Clicked:Exit DailyReward");
}

// ---- Countdowns -----------------------------------------------------------------------------------

void MainDailyReward::ShowTimers(const std::string& withoutLabel) {
  if (Timer.size() > 0 && Timer[0]) Timer[0]->SetText(kTimerLabel + withoutLabel);
  if (Timer.size() > 1 && Timer[1]) Timer[1]->SetText(withoutLabel);
}

// State 1 counts down to the first day and state 2 to the next day change. In any other state, or
// with no clock, the timer texts stay as they are.
void MainDailyReward::StepCountdown() {
  Engine& engine = GetEngine();
  int firstLaunch = Saved(engine).GetInt(keys::kFirtLaunchDailyReward);
  if (firstLaunch == 1) {
    StepFirstLaunchCountdown();
  } else if (firstLaunch == 2) {
    if (const level::Clock* clock = level::Clock::Instance(engine))
      ShowTimers(CountdownText(clock->CurrentHour, clock->CurrentMinute, clock->CurrentSecond));
  }
}

// Day 1 opens at the start of the minute after the saved one; until then the minutes and seconds left
// are shown.
void MainDailyReward::StepFirstLaunchCountdown() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  LocalDateTime now = engine.Service<LocalTime>().Now();
  int unlock = saved.GetInt(keys::kSaveFirstLaunchMinuteDailyReward);
  // Only the minute of the hour is saved, so the difference wraps past the hour: unlock minute 2
  // at minute 59 gives 2 - 59 + 60 = 3 left.
  int left = unlock - now.minute + (unlock < now.minute ? 60 : 0);
  // Once the saved minute has passed, the wrap makes the difference large: unlock 10 at minute 11
  // gives 59, which is over 3 and opens day 1. At minute 10 itself, 0 is left and the seconds
  // still run down.
  if (left < 0 || left > 3) {
    saved.SetInt(keys::kDayClosed, 0);
    saved.SetInt(keys::kRewardToday, 1);
    saved.SetInt(keys::kLengthDay, 1);
    RefreshDays();
    // Moving to state 2 ends this countdown, so the next frame shows the clock's countdown and day
    // 1 is not opened again.
    saved.SetInt(keys::kFirtLaunchDailyReward, 2);
    return;
  }
  ShowTimers(FirstLaunchCountdownText(left, 59 - now.second));
}

// AS and MG are left out because FindHub looks them up at run time.
void MainDailyReward::Describe(ClassBuilder<MainDailyReward>& c) {
  SHACKLE_FIELD(c, PanelReward_Today);
  SHACKLE_FIELD(c, PanelUnReward_Today);
  SHACKLE_FIELD(c, PanelClosed);
  SHACKLE_FIELD(c, AllGift);
  SHACKLE_FIELD(c, LengthGift_Store);
  SHACKLE_FIELD(c, ButtonClaimOpen);
  SHACKLE_FIELD(c, ButtonClaimVideo);
  SHACKLE_FIELD(c, ButtonClaimClose);
  SHACKLE_FIELD(c, Transparent);
  SHACKLE_FIELD(c, Timer);
  SHACKLE_FIELD(c, PanelDailyReward);
  DescribeMoneyFields(c);
  SHACKLE_FIELD(c, MoneyLogo);
  SHACKLE_OPERATION(c, ButtonClaim);
  SHACKLE_OPERATION(c, ButtonClaimPanel);
  SHACKLE_OPERATION(c, VideoForNewDay);
  SHACKLE_OPERATION(c, Exit);
  SHACKLE_OPERATION(c, NewDay);
  SHACKLE_OPERATION(c, RefreshDays);
  SHACKLE_OPERATION(c, ManageMoney);
  SHACKLE_OPERATION(c, ManageFX_Money);
  SHACKLE_OPERATION(c, ManageCountFX_Money);
}

}  // namespace shackle
