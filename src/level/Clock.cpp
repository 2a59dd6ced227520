// The day-change clock: stamps of the last day change in the saved progress, the new-day keys, and the
// countdown to the next change.
#include "level/Clock.h"

#include <cstdio>

#include "level/LevelInstances.h"
#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle::level {

namespace {
[[maybe_unused]] const ComponentClass& registeredClock = RegisterComponent<Clock>("Clock");

// Day stamps wrap in 32 bits as the saved values always have; unsigned arithmetic keeps the wrap
// well defined.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }
}  // namespace

Clock* Clock::Instance(Engine& engine) { return engine.Service<LevelInstances>().clock.Get(); }

int32_t Clock::TimeOfDay(const LocalDateTime& now) { return now.second + 60 * now.minute + 3600 * now.hour; }

int32_t Clock::DateNumber(const LocalDateTime& now) {
  return Wrap(uint32_t(now.year) * 31104000u + uint32_t(now.month) * 2592000u + uint32_t(now.day) * 86400u);
}

void Clock::OnCreate() {
  Engine& engine = GetEngine();
  first_ = LevelInstances::KeepFirst(engine, Object(), engine.Service<LevelInstances>().clock, this);
  if (!first_) return;
  DayCheck();
}

void Clock::OnFrame() {
  if (!first_) return;
  LocalDateTime now = GetEngine().Service<LocalTime>().Now();
  // Once per second, when the seconds part of the countdown changes.
  if (59 - now.second == CurrentSecond) return;
  DayCheck();
  CurrentSecond = 59 - now.second;
  CurrentMinute = 59 - now.minute;
  UpdateHours(now);
}

void Clock::DayCheck() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  LocalDateTime now = engine.Service<LocalTime>().Now();
  AllDataTime = TimeOfDay(now);
  AllDataDate = DateNumber(now);
  if (!saved.HasKey(keys::kSaveDataDate)) {
    saved.SetInt(keys::kFirstTimer, 1);
    saved.SetInt(keys::kSaveDataDate, Wrap(uint32_t(AllDataDate) - 1u));
  }
  if (AllDataDate > saved.GetInt(keys::kSaveDataDate) && AllDataTime > saved.GetInt(keys::kSaveDataTime)) {
    if (!saved.HasKey(keys::kSaveDataHour)) saved.SetInt(keys::kSaveDataHour, now.hour == 0 ? 23 : now.hour);
    bool save = true;
    if (saved.HasKey(keys::kSaveDataTime)) {
      if (now.hour <= saved.GetInt(keys::kSaveDataHour)) {
        save = false;
      } else {
        saved.SetInt(keys::kNewDailyReward, 1);
        saved.SetInt(keys::kMissionDelete, 1);
        saved.SetInt(keys::kFirstTimer, 0);
        saved.SetInt(keys::kShowDailyReward, 1);
        saved.SetInt(keys::kShowDailyMission, 1);
      }
    }
    if (save) {
      saved.SetInt(keys::kSaveDataTime, AllDataTime);
      saved.SetInt(keys::kSaveDataDate, AllDataDate);
    }
  }
  OffSetHour = saved.GetInt(keys::kSaveDataHour);
}

void Clock::UpdateHours(const LocalDateTime& now) {
  ProgressStore& saved = Saved(GetEngine());
  int savedDate = saved.GetInt(keys::kSaveDataDate);
  int date = DateNumber(now);
  int reset = OffSetHour;
  int hour = now.hour;
  if (date == savedDate && hour >= reset)
    CurrentHour = saved.GetInt(keys::kFirstTimer) == 1 ? reset + 23 - hour : reset + 24 - hour;
  else if (date > savedDate && hour < reset)
    CurrentHour = reset - hour;
}

void Clock::SaveFirstDailyRewardTimer() {
  Engine& engine = GetEngine();
  // The delayed call must sit on the run-long instance, never on a duplicate about to go.
  if (!first_) {
    if (Clock* clock = Instance(engine); clock && clock != this) clock->SaveFirstDailyRewardTimer();
    return;
  }
  ProgressStore& saved = Saved(engine);
  if (saved.HasKey(keys::kFirtLaunchDailyReward)) return;
  LocalDateTime now = engine.Service<LocalTime>().Now();
  saved.SetInt(keys::kSaveFirstLaunchMinuteDailyReward, (now.minute + 2) % 60);
  saved.SetInt(keys::kFirtLaunchDailyReward, 1);
  // On the run-long clock, so the call arrives whatever scene is loaded by then.
  Invoke("ShowDailyReward", kFirstDailyRewardDelay);
}

void Clock::ShowDailyReward() { Saved(GetEngine()).SetInt(keys::kShowDailyReward, 1); }

std::string Clock::HoursMinutesSeconds(int hours, int minutes, int seconds) {
  char text[40];  // room for three whole ints and the colons
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  return text;
}

}  // namespace shackle::level
