// The daily missions screen: the three mission rows against today's targets, paying them out, the gift
// car, skipping a mission for a video, and the new-day reset.
#include "screens/MainDailyMissions.h"

#include <cstdio>
#include <string>

#include "level/Clock.h"
#include "level/RewardedVideo.h"
#include "level/SavedKeys.h"
#include "level/TimerAds.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"
#include "screens/ScreenLeave.h"
#include "screens/ScreenSound.h"
#include "services/GAEvent.h"
#include "services/UIFloatText.h"  // complete before TQManager.h: its field table needs the type

#include "services/TQManager.h"

namespace shackle {

// Draws three mission rows and a gift car from counters in the saved progress, and writes claims
// back there. A mission is a number 0 to 2 that picks its saved keys, editor lists and widgets; a
// saved set number picks today's entry in those lists. RefreshMission turns a finished mission
// into a claimable one and counts it toward the gift, so the gift advances when rows are drawn,
// not when play reaches the target. A skip video finishes in two steps: its callback raises flags,
// and the next OnFrame applies them. The day's wipe is requested through a saved flag that both
// OnCreate and OnFrame honour.
SHACKLE_COMPONENT(MainDailyMissions)

namespace {

// The saved keys of one mission and the word its events carry.
struct MissionKeys {
  // Compared with today's target to decide the mission's state; a skip writes the target itself
  // here.
  const char* progress;   // the counter play raises
  const char* claimed;    // its money was paid
  const char* completed;  // its completion was shown (the hub stops flagging it)
  // Kept apart from `claimed`, so a mission counts toward the gift once it is seen complete, even
  // if its money is never collected.
  const char* counted;    // it was counted toward the gift
  const char* word;       // "Short", "Medium", "Long"
};
// The position here is the mission number used throughout: AllButtonSkip, AllButtonClaim,
// AllDoneMission and AllFilterMission must list their rows in the same order. WipeDay clears the
// four keys of each entry, so a key added to the struct must be added to its inner loop too.
constexpr MissionKeys kMissions[3] = {
    {keys::kLengthMissionPanel01, keys::kMissionPanel01Close, keys::kMissionCompleteShort,
     keys::kMissionClosedProgress01, "Short"},
    {keys::kLengthMissionPanel02, keys::kMissionPanel02Close, keys::kMissionCompleteMedium,
     keys::kMissionClosedProgress02, "Medium"},
    {keys::kLengthMissionPanel03, keys::kMissionPanel03Close, keys::kMissionCompleteLong,
     keys::kMissionClosedProgress03, "Long"},
};
// Positions inside a row's panel, name and price lists. The editor must fill those lists in this
// order, or a row shows the wrong look.
constexpr int kInProgressLook = 0, kCompletedLook = 1, kReachLevelLook = 2;

// Guards the fixed arrays of three below, which have no bounds check of their own.
bool ValidMission(int n) { return n >= 0 && n < 3; }

void Show(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}
// Gives a pointer into the list, or null outside it. The sign is tested before the cast, since a
// negative index cast to size_t would become huge. The pointer holds only while the list is
// unchanged.
template <class T>
const T* At(const std::vector<T>& list, int i) {
  return i >= 0 && i < int(list.size()) ? &list[size_t(i)] : nullptr;
}
// A missing entry or an unset reference is passed over, so a partly filled row still draws the
// widgets it has.
void ShowAt(const std::vector<ObjectRef>& list, int i, bool shown) {
  if (const ObjectRef* object = At(list, i)) Show(*object, shown);
}
void SetTextAt(const std::vector<Ref<Text>>& list, int i, const std::string& text) {
  if (const Ref<Text>* widget = At(list, i); widget && *widget) (*widget)->SetText(text);
}

// The level number goes into event names only; 0 stands in when there is no TimerAds.
int LevelId(Engine& engine) {
  TimerAds* ads = TimerAds::Instance(engine);
  return ads ? ads->LevelID : 0;
}


}  // namespace

// Today's name, target and reward of a mission; `valid` is false when the editor arrays hold no entry
// for today's set.
struct MainDailyMissions::Today {
  bool valid = false;
  std::string name;
  // The one value an entry needs: `valid` depends on it, while a missing name or price falls back
  // to empty or 0.
  int target = 0;
  int price = 0;
};

// The widgets of one mission's row.
struct MainDailyMissions::Looks {
  // These are references to the screen's own lists, not copies, so a Looks must not outlive the
  // component. It is built afresh for each use.
  const std::vector<ObjectRef>& panels;
  const std::vector<Ref<Text>>& names;
  const std::vector<Ref<Text>>& prices;
  Text* progress;
  UiImage* bar;
};

// Looks the mission up in today's set. The target decides whether the entry exists; with a target
// but no price, the mission can still be completed and pays 0.
MainDailyMissions::Today MainDailyMissions::TodayOf(int n) const {
  Today today;
  if (!ValidMission(n)) return today;
  const int set = Saved(GetEngine()).GetInt(keys::kLengthOfMissions);
  const std::vector<std::string>* names[3] = {&NameMission_01, &NameMission_02, &NameMission_03};
  const std::vector<int>* prices[3] = {&PriceMission_01, &PriceMission_02, &PriceMission_03};
  if (!TargetOf(n, set, today.target)) return today;
  const std::string* name = At(*names[n], set);
  const int* price = At(*prices[n], set);
  today.name = name ? *name : "";
  today.price = price ? *price : 0;
  today.valid = true;
  return today;
}

// Any number other than 0 or 1 gets the third row, so callers must check the number first:
// RefreshMission does so through TodayOf, ManageFX_Money through ValidMission.
MainDailyMissions::Looks MainDailyMissions::LooksOf(int n) const {
  switch (n) {
    case 0:
      return {AllPanel_01, TextNameMission_01, TextPriceMission_01, TextProgressValueMission_01.Get(),
              ImageProgressMission_01.Get()};
    case 1:
      return {AllPanel_02, TextNameMission_02, TextPriceMission_02, TextProgressValueMission_02.Get(),
              ImageProgressMission_02.Get()};
    default:
      return {AllPanel_03, TextNameMission_03, TextPriceMission_03, TextProgressValueMission_03.Get(),
              ImageProgressMission_03.Get()};
  }
}

// The gate for the buttons. With a target of 5, progress 4 is InProgress and 5 is Completed.
// Anything but Unknown also proves that n is 0 to 2, which lets callers index kMissions directly.
MainDailyMissions::MissionState MainDailyMissions::StateOf(int n) const {
  const Today today = TodayOf(n);
  if (!today.valid) return MissionState::Unknown;
  const ProgressStore& saved = Saved(GetEngine());
  // Tested before progress, so a paid mission stays Claimed whatever its counter says.
  if (saved.GetInt(kMissions[n].claimed) != 0) return MissionState::Claimed;
  return saved.GetInt(kMissions[n].progress) < today.target ? MissionState::InProgress : MissionState::Completed;
}

// On false, `target` keeps the value the caller gave it.
bool MainDailyMissions::TargetOf(int mission, int set, int& target) const {
  if (!ValidMission(mission)) return false;
  const std::vector<int>* targets[3] = {&ProgressValueMission_01, &ProgressValueMission_02, &ProgressValueMission_03};
  const int* found = At(*targets[mission], set);
  if (!found) return false;
  target = *found;
  return true;
}

// ---- Showing --------------------------------------------------------------------------------------

void MainDailyMissions::OnCreate() {
  Engine& engine = GetEngine();
  AS = Object().GetComponent<AudioSource>();
  MG = MainGame::Find(engine);
  // The panel is shown right after it is made, and showing draws everything: wiping the keys is enough.
  ProgressStore& saved = Saved(engine);
  // A wipe requested before this screen existed is done here, ahead of the first drawing. Clearing
  // the request keeps OnFrame from wiping the same day again.
  if (saved.GetInt(keys::kMissionDelete) == 1) {
    WipeDay();
    saved.SetInt(keys::kMissionDelete, 0);
  }
}

void MainDailyMissions::OnShown() {
  Engine& engine = GetEngine();
  FollowSoundSetting(engine, AS.Get());
  ShowGiftCar();
  ManageMoney(false);
  RefreshGift();
  RefreshMissions();
  // Asked before the delayed rows draw, so completions that they will record are not in the saved
  // progress yet.
  Show(panelGift, MG && MG->CheckHasMissionReward());
  if (TQManager* tq = TQManager::Instance(engine)) tq->ShowPushItem(false);
}

// Unclaimed missions come in one after another, half a second apart; paid ones are shown at once.
void MainDailyMissions::RefreshMissions() {
  // Each refresh takes a new round number, and a delayed row draws only if its round is still the
  // latest. Without this, timers left from an earlier showing or from before a wipe would draw
  // rows ahead of their turn.
  const int round = ++refreshRound_;
  ProgressStore& saved = Saved(GetEngine());
  for (int n = 0; n < 3; ++n) {
    if (saved.GetInt(kMissions[n].claimed) != 0) {
      RefreshMission(n);
      continue;
    }
    // The delay follows the row number, not the count of unpaid rows: rows 0, 1 and 2 appear at
    // 0.5, 1.0 and 1.5 s, and if row 0 is already paid, row 1 still waits 1.0 s.
    After(0.5 * (n + 1), [this, n, round] {
      if (round == refreshRound_) RefreshMission(n);
    });
  }
}

// Draws one row from the saved keys and also records what it finds: a first completion is reported
// and counted toward the gift. The saved marks make repeated calls harmless to the gift count.
// Without an entry for today the row is left as it was.
void MainDailyMissions::RefreshMission(int n) {
  Today today = TodayOf(n);
  if (!today.valid) return;
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  const MissionKeys& keys = kMissions[n];
  const Looks looks = LooksOf(n);
  const int progress = saved.GetInt(keys.progress);
  const std::string reward = "+" + std::to_string(today.price);

  if (progress < today.target) {
    // A level goal has its own look with neither skip button nor progress bar; its target is
    // written into the name instead.
    if (today.name == kReachLevel) {
      ShowAt(looks.panels, kReachLevelLook, true);
      SetTextAt(looks.names, kReachLevelLook, std::string(kReachLevel) + " " + std::to_string(today.target));
      SetTextAt(looks.prices, kReachLevelLook, reward);
    } else {
      ShowAt(looks.panels, kInProgressLook, true);
      ShowAt(looks.panels, kCompletedLook, false);
      ShowAt(looks.panels, kReachLevelLook, false);
      TQManager* tq = TQManager::Instance(engine);
      // The button is tied to a video being ready at this moment; it is not updated again until
      // the row is redrawn.
      ShowAt(AllButtonSkip, n, tq && tq->IsADReady(kSkipVideo));
      SetTextAt(looks.names, kInProgressLook, today.name);
      SetTextAt(looks.prices, kInProgressLook, reward);
      if (looks.progress) looks.progress->SetText(std::to_string(progress) + "/" + std::to_string(today.target));
      // Progress 4 of 10 shows "4/10" and fills 0.4 of the bar. The test keeps a target of 0 or
      // less out of the division.
      if (looks.bar) looks.bar->SetFillAmount(today.target > 0 ? float(progress) / float(today.target) : 0.0f);
    }
    GAEvent::Design(engine,
                    std::string("Rewarded:SkipMission") + keys.word + ":Suggested:" + std::to_string(LevelId(engine)));
    return;
  }

  // The other looks are hidden explicitly because a skip can finish a row that is already on
  // screen as in progress.
  ShowAt(looks.panels, kCompletedLook, true);
  ShowAt(looks.panels, kInProgressLook, false);
  ShowAt(looks.panels, kReachLevelLook, false);
  SetTextAt(looks.names, kCompletedLook, today.name);
  SetTextAt(looks.prices, kCompletedLook, reward);
  if (saved.GetInt(keys.claimed) == 0) {
    // The saved mark limits the completion event to once until the next wipe, however often the
    // row is drawn.
    if (saved.GetInt(keys.completed) == 0) {
      GAEvent::Design(engine, std::string("DailyMission:Completed:") + keys.word);
      saved.SetInt(keys.completed, 1);
    }
    // The looks are reused from day to day: yesterday's done mark must not cover today's claim.
    ShowAt(AllButtonClaim, n, true);
    ShowAt(AllDoneMission, n, false);
    ShowAt(AllFilterMission, n, false);
    // Adds this mission to the gift count once a day. The count is raised before RefreshGift,
    // which reads it back to draw the new total.
    if (saved.GetInt(keys.counted) == 0) {
      saved.AddInt(keys::kLengthPanelGift, 1);
      saved.SetInt(keys.counted, 1);
      RefreshGift();
    }
  } else {
    ShowAt(AllButtonClaim, n, false);
    ShowAt(AllDoneMission, n, true);
    ShowAt(AllFilterMission, n, true);
  }
}

// Draws the gift in one of three states: still being earned, ready to claim, or taken. It reads
// saved keys only, so whoever changes them calls it afterwards.
void MainDailyMissions::RefreshGift() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  const int earned = saved.GetInt(keys::kLengthPanelGift);
  // With 3 missions needed and 2 counted, the panel shows "2/3" and a bar two thirds full. A
  // needed count of 0 goes straight to the earned look for a count of 0 or more, so it never
  // divides by zero there.
  if (earned < ProgressValueGift) {
    ShowAt(AllPanel_Gift, 0, true);
    ShowAt(AllPanel_Gift, 1, false);
    if (TextProgressValueGift)
      TextProgressValueGift->SetText(std::to_string(earned) + "/" + std::to_string(ProgressValueGift));
    if (ImageProgressGift) ImageProgressGift->SetFillAmount(float(earned) / float(ProgressValueGift));
    return;
  }
  ShowAt(AllPanel_Gift, 0, false);
  ShowAt(AllPanel_Gift, 1, true);
  if (saved.GetInt(keys::kMissionGiftClose) == 0) {
    // Reported once a day, like a mission's completion; the "Suggested" event below is sent at
    // each drawing while the gift is unclaimed.
    if (saved.GetInt(keys::kMissionCompleteGift) == 0) {
      GAEvent::Design(engine, "DailyMission:BonusReward:Completed");
      saved.SetInt(keys::kMissionCompleteGift, 1);
    }
    Show(ButtonClaimGift, true);
    Show(ButtonDoneGift, false);
    Show(FilterGift, false);
    GAEvent::Design(engine, "Rewarded:MissionBonusReward:Suggested:" + std::to_string(LevelId(engine)));
  } else {
    Show(ButtonClaimGift, false);
    Show(ButtonDoneGift, true);
    Show(FilterGift, true);
  }
}

// Compares every car with the saved number, so one is shown at most, and none if that number is
// outside the list.
void MainDailyMissions::ShowGiftCar() {
  const int shown = Saved(GetEngine()).GetInt(keys::kLengthGiftMission);
  for (int i = 0; i < int(AllGift.size()); ++i) Show(AllGift[size_t(i)], i == shown);
}

// ---- Buttons --------------------------------------------------------------------------------------

void MainDailyMissions::ClaimMoney(int n) {
  // Only a completed mission pays, and only once a day, whoever calls.
  if (StateOf(n) != MissionState::Completed) return;
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  const MissionKeys& keys = kMissions[n];
  const int price = TodayOf(n).price;
  GAEvent::Design(engine, std::string("DailyMission:Claimed:") + keys.word);
  // The price is added and the claim saved before the coins fly, so the payment does not depend on
  // the animation. From here StateOf answers Claimed, and a second press returns at the top.
  saved.AddInt(keys::kMoney, price);
  saved.SetInt(keys.claimed, 1);
  // The row is switched to its paid look by hand, the same three widgets that RefreshMission sets
  // for a claimed mission.
  ShowAt(AllButtonClaim, n, false);
  ShowAt(AllDoneMission, n, true);
  ShowAt(AllFilterMission, n, true);
  ManageFX_Money(n);
  GAEvent::Design(engine, std::string("Clicked:DailyMission:Claimed:") + keys.word);
}

// Coins start from the row's in-progress panel, used here as the starting object although the
// completed look has replaced it. Without that panel no burst starts and CountMoney is raised
// directly.
void MainDailyMissions::ManageFX_Money(int LengthPanel) {
  const Looks looks = LooksOf(LengthPanel);
  const ObjectRef* row = ValidMission(LengthPanel) ? At(looks.panels, kInProgressLook) : nullptr;
  if (row && *row)
    StartMoneyBurstFrom(**row);
  else
    CountMoney = true;
}

// Hands over the car at the saved gift number. The same number indexes AllGift and
// LengthGift_Store, so both lists must keep one order.
void MainDailyMissions::ClaimGift() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  const int gift = saved.GetInt(keys::kLengthGiftMission);
  const ObjectRef* car = At(AllGift, gift);
  // The car is earned by the day's completed missions, and taken once a day.
  if (saved.GetInt(keys::kMissionGiftClose) != 0 || saved.GetInt(keys::kLengthPanelGift) < ProgressValueGift || !car ||
      !*car)
    return;
  // Saved before RefreshGift, which reads this key to swap the claim button for the done mark.
  saved.SetInt(keys::kMissionGiftClose, 1);
  // The store's number for the car can differ from its gift position. If the list has no entry,
  // the selected car is left unchanged.
  if (const int* store = At(LengthGift_Store, gift)) saved.SetInt(keys::kCars, *store);
  // The ownership key is built from the scene object's name, so renaming a gift car's object
  // changes which item is granted.
  saved.SetInt(keys::ItemOwned(keys::kAllItemCars, (*car)->Name()), 1);
  saved.SetInt(keys::PurchasedCar(gift), 1);
  RefreshGift();
  GAEvent::Design(engine, "DailyMission:BonusReward:Claimed");
}

void MainDailyMissions::Skip(int n) {
  // A video for a mission already done would buy nothing.
  if (StateOf(n) != MissionState::InProgress) return;
  // Remembered for ApplyPendingSkip, which runs after the video and gets no mission number of its
  // own.
  Length_Button_Selected = n;
  Engine* owner = &GetEngine();
  // Nothing is saved here: the callback just raises two flags, and the mission is finished on a
  // later frame.
  WhenRewarded(*this, kSkipVideo, [this, owner] {
    IsSkiped = true;
    if (TimerAds* ads = TimerAds::Instance(*owner)) ads->RewardedVideoAdClosed = true;
  });
}

void MainDailyMissions::Exit() {
  LeaveScreen(GetEngine(), MG.Get(), PanelDailyMission, "Clicked:Exit DailyMission");
}

// ---- The new day ----------------------------------------------------------------------------------

void MainDailyMissions::WipeDay() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  for (const char* key : {keys::kMissionGiftClose, keys::kLengthPanelGift, keys::kMissionCompleteGift})
    saved.DeleteKey(key);
  for (const MissionKeys& mission : kMissions)
    for (const char* key : {mission.progress, mission.claimed, mission.counted, mission.completed})
      saved.DeleteKey(key);
  // The gift number is not among the deleted keys, since the next car follows from it. With 4 cars
  // it runs 0, 1, 2, 3 and back to 0; with an empty list it stays 0.
  const int gift = saved.GetInt(keys::kLengthGiftMission);
  saved.SetInt(keys::kLengthGiftMission, gift + 1 >= int(AllGift.size()) ? 0 : gift + 1);
  for (const MissionKeys& mission : kMissions)
    GAEvent::Design(engine, std::string("DailyMission:Reset:") + mission.word);
  GAEvent::Design(engine, "DailyMission:BonusReward:Reset");
  saved.SetInt(keys::kLengthOfMissions, 1);
}

// The wipe must come first, because the drawing that follows reads the new gift number and the
// emptied counters. RefreshMissions also starts a new round, which cancels rows still waiting from
// the old day.
void MainDailyMissions::DeleteKey() {
  WipeDay();
  ShowGiftCar();
  ManageMoney(false);
  RefreshGift();
  RefreshMissions();
}

// ---- Each frame -----------------------------------------------------------------------------------

void MainDailyMissions::OnFrame() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  FollowSoundSetting(engine, AS.Get());
  // Catches a day that changes while the screen is open. It runs before ApplyPendingSkip, so a
  // skip pending in the same frame is measured against the new day's target instead of being
  // wiped.
  if (saved.GetInt(keys::kMissionDelete) == 1) {
    DeleteKey();
    saved.SetInt(keys::kMissionDelete, 0);
  }
  Turn(DeltaTime());
  ShowCountdown();
  ApplyPendingSkip();
  StepMoneyFamily();
}

// Turns by speed times frame time, so the pace does not depend on the frame rate. The backdrop
// object turns about Z and the shown car about Y, in opposite senses; hidden cars stay still.
void MainDailyMissions::Turn(float dt) {
  const float angle = kTurnSpeed * dt;
  if (Transparent) Transparent->SetLocalRotation(Transparent->LocalRotation() * Quaternion::Euler(0, 0, -angle));
  const int shown = Saved(GetEngine()).GetInt(keys::kLengthGiftMission);
  if (const ObjectRef* car = At(AllGift, shown); car && *car)
    (*car)->SetLocalRotation((*car)->LocalRotation() * Quaternion::Euler(0, angle, 0));
}

void MainDailyMissions::ShowCountdown() {
  level::Clock* clock = level::Clock::Instance(GetEngine());
  if (!clock || !Timer) return;
  Timer->SetText(kCountdownLabel + clock->CountdownText());
}

// Finishes the skipped mission by raising its progress to the target. It pays nothing: the redraw
// offers the claim button, and the money still goes through ClaimMoney.
void MainDailyMissions::ApplyPendingSkip() {
  TimerAds* ads = TimerAds::Instance(GetEngine());
  // RewardedVideoAdClosed is shared with other screens, so IsSkiped must also be set to show that
  // the video was watched for a skip here.
  if (!IsSkiped || !ads || !ads->RewardedVideoAdClosed) return;
  const int n = Length_Button_Selected;
  if (Today today = TodayOf(n); today.valid) {
    Saved(GetEngine()).SetInt(kMissions[n].progress, today.target);
    RefreshMission(n);
  }
  // Both flags are cleared even when today has no entry for the mission, or the skip would be
  // tried again each frame.
  ads->RewardedVideoAdClosed = false;
  IsSkiped = false;
}

// Lists the editor-set fields and the operations reachable by name. Run-time state such as
// IsSkiped and Length_Button_Selected is left out.
void MainDailyMissions::Describe(ClassBuilder<MainDailyMissions>& c) {
  SHACKLE_FIELD(c, NameMission_01);
  SHACKLE_FIELD(c, NameMission_02);
  SHACKLE_FIELD(c, NameMission_03);
  SHACKLE_FIELD(c, ProgressValueMission_01);
  SHACKLE_FIELD(c, ProgressValueMission_02);
  SHACKLE_FIELD(c, ProgressValueMission_03);
  SHACKLE_FIELD(c, PriceMission_01);
  SHACKLE_FIELD(c, PriceMission_02);
  SHACKLE_FIELD(c, PriceMission_03);
  SHACKLE_FIELD(c, AllPanel_01);
  SHACKLE_FIELD(c, AllPanel_02);
  SHACKLE_FIELD(c, AllPanel_03);
  SHACKLE_FIELD(c, TextNameMission_01);
  SHACKLE_FIELD(c, TextNameMission_02);
  SHACKLE_FIELD(c, TextNameMission_03);
  SHACKLE_FIELD(c, TextPriceMission_01);
  SHACKLE_FIELD(c, TextPriceMission_02);
  SHACKLE_FIELD(c, TextPriceMission_03);
  SHACKLE_FIELD(c, TextProgressValueMission_01);
  SHACKLE_FIELD(c, TextProgressValueMission_02);
  SHACKLE_FIELD(c, TextProgressValueMission_03);
  SHACKLE_FIELD(c, ImageProgressMission_01);
  SHACKLE_FIELD(c, ImageProgressMission_02);
  SHACKLE_FIELD(c, ImageProgressMission_03);
  SHACKLE_FIELD(c, AllButtonSkip);
  SHACKLE_FIELD(c, AllButtonClaim);
  SHACKLE_FIELD(c, AllDoneMission);
  SHACKLE_FIELD(c, AllFilterMission);
  SHACKLE_FIELD(c, ProgressValueGift);
  SHACKLE_FIELD(c, AllPanel_Gift);
  SHACKLE_FIELD(c, TextProgressValueGift);
  SHACKLE_FIELD(c, ImageProgressGift);
  SHACKLE_FIELD(c, ButtonClaimGift);
  SHACKLE_FIELD(c, ButtonDoneGift);
  SHACKLE_FIELD(c, FilterGift);
  SHACKLE_FIELD(c, AllGift);
  SHACKLE_FIELD(c, LengthGift_Store);
  SHACKLE_FIELD(c, panelGift);
  SHACKLE_FIELD(c, Transparent);
  SHACKLE_FIELD(c, Timer);
  SHACKLE_FIELD(c, PanelDailyMission);
  DescribeMoneyFields(c);
  SHACKLE_FIELD(c, MoneyLogo);
  SHACKLE_OPERATION(c, Skip);
  SHACKLE_OPERATION(c, ClaimMoney);
  SHACKLE_OPERATION(c, ClaimGift);
  SHACKLE_OPERATION(c, Exit);
  SHACKLE_OPERATION(c, DeleteKey);
  SHACKLE_OPERATION(c, RefreshMission);
  SHACKLE_OPERATION(c, RefreshGift);
  SHACKLE_OPERATION(c, ManageMoney);
  SHACKLE_OPERATION(c, ManageFX_Money);
  SHACKLE_OPERATION(c, ManageCountFX_Money);
}

}  // namespace shackle
