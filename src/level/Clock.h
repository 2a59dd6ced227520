// The run-long day-change clock: turns the device's local date and time into saved stamps of the last
// day change, raises the new-day keys for the daily reward and the daily missions, and keeps the
// countdown (hours : minutes : seconds) both daily screens show. The first instance survives scene
// loads; a later duplicate destroys itself. Placed in the start-up scene.
//
// Named Clock as scenes name it; it lives in shackle::level so it does not clash with the engine's
// frame clock (shackle::Clock):
//   if (level::Clock* clock = level::Clock::Instance(GetEngine())) clock->SaveFirstDailyRewardTimer();
#pragma once

#include <string>

#include <cstdint>

#include "platform/core/Core.h"

namespace shackle::level {

class Clock : public Component {
 public:
  int AllDataTime = 0;    // time of day at the last check (seconds)
  int AllDataDate = 0;    // date number at the last check
  int OffSetHour = 0;     // the reset hour, copied from "SaveDataHour"
  int CurrentHour = 0;    // the countdown shown as hours : minutes : seconds
  int CurrentMinute = 0;
  int CurrentSecond = 0;

  // Hours, minutes and seconds as the daily screens show a countdown: "HH:MM:SS".
  static std::string HoursMinutesSeconds(int hours, int minutes, int seconds);
  // The current countdown to the next day change, as shown.
  std::string CountdownText() const { return HoursMinutesSeconds(CurrentHour, CurrentMinute, CurrentSecond); }

  // Seconds to the daily reward screen after the first level start.
  static constexpr double kFirstDailyRewardDelay = 180.0;

  // The run's instance; null when none exists.
  static Clock* Instance(Engine& engine);

  // second + 60 minute + 3600 hour.
  static int32_t TimeOfDay(const LocalDateTime& now);
  // (360 year + 30 month + day) x 86400, wrapping in 32 bits (months of 30 days, years of 360; the
  // 31st and the next 1st share a number).
  static int32_t DateNumber(const LocalDateTime& now);

  // Called at the first level start while "FirtLaunch_DailyReward" is absent: the first-launch
  // countdown ends two minutes on, and the daily reward screen is flagged 180 s later.
  void SaveFirstDailyRewardTimer();
  // "Show_DailyReward" = 1.
  void ShowDailyReward();
  // Compares now with the saved stamps; on a new day raises the new-day keys.
  void DayCheck();

  void OnCreate() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<Clock>& c) {
    SHACKLE_FIELD(c, AllDataTime);
    SHACKLE_FIELD(c, AllDataDate);
    SHACKLE_FIELD(c, OffSetHour);
    SHACKLE_FIELD(c, CurrentHour);
    SHACKLE_FIELD(c, CurrentMinute);
    SHACKLE_FIELD(c, CurrentSecond);
    SHACKLE_OPERATION(c, SaveFirstDailyRewardTimer);
    SHACKLE_OPERATION(c, ShowDailyReward);
    SHACKLE_OPERATION(c, DayCheck);
  }

 private:
  void UpdateHours(const LocalDateTime& now);
  bool first_ = false;
};

}  // namespace shackle::level
