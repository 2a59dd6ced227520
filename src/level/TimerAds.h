// The run-long ad state: the placement being shown, the level number used in event names, the two
// cool-downs, the reward hand-over flag, and the interstitial pacing of the ad mediation service
// (minimum level, level counter, cool-downs, remote flags). Its three notification sinks report the
// mediation service's notifications as analytics events. The first instance survives scene loads; a
// later duplicate destroys itself. Placed in the start-up scene.
//
//   if (TimerAds* ads = TimerAds::Instance(GetEngine())) ads->ManageInterstitial("NoThanks Revive", false);
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Core.h"

namespace shackle {

class TimerAds : public Component {
 public:
  static constexpr const char* kFrequencyKey = "Ads_Frequency_Levels";

  std::string AdPlacement;             // the game's name of the ad being shown
  int LevelID = 0;                     // set at level start to "ProgressLevel"
  bool StopAds_Interstitial = false;   // interstitial cool-down running
  bool StopAds_RewardVideo = false;    // rewarded-video cool-down running
  bool RewardedVideoAdClosed = false;  // set by reward callbacks, consumed by the screen waiting for it

  // The run's instance; null when none exists.
  static TimerAds* Instance(Engine& engine);

  // Whether the pacing rules let an interstitial through now, in this order: "ProgressLevel" - 1 at
  // least the minimum level, an interstitial available, no cool-down running, "Ads_Frequency_Levels"
  // equal to the frequency, and placementEscape or the before-rewards flag off.
  bool InterstitialAllowed(bool placementEscape);
  // Requests an interstitial: when allowed, records the placement and shows it; otherwise nothing at
  // all changes. True when it was shown.
  bool ManageInterstitial(const std::string& adPlacement, bool placementEscape);
  // Records the placement and asks the mediation service for a rewarded video; onComplete gets true
  // when it was watched to the end (it should only set flags).
  void ManageRewardVideo(const std::string& adPlacement, std::function<void(bool)> onComplete = nullptr);

  // Cool-downs: each sets its flag and clears it after the remote duration; while it runs, a second
  // start does nothing.
  void StartTimerInterstitial();
  void StartTimerRewardVideo();

  // Notification sinks (registered with the mediation service by the run's instance). Unknown names
  // send nothing.
  void EventRewardVideo(const std::string& name);
  void EventInterstitial(const std::string& name);
  void EventBanner(const std::string& name);

  void OnCreate() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<TimerAds>& c) {
    SHACKLE_FIELD(c, AdPlacement);
    SHACKLE_FIELD(c, LevelID);
    SHACKLE_FIELD(c, StopAds_Interstitial);
    SHACKLE_FIELD(c, StopAds_RewardVideo);
    SHACKLE_FIELD(c, RewardedVideoAdClosed);
    SHACKLE_OPERATION(c, StartTimerInterstitial);
    SHACKLE_OPERATION(c, StartTimerRewardVideo);
    SHACKLE_OPERATION(c, EventRewardVideo);
    SHACKLE_OPERATION(c, EventInterstitial);
    SHACKLE_OPERATION(c, EventBanner);
  }

 private:
  Routine ClearAfter(bool TimerAds::*flag, float seconds);
  bool first_ = false;
  uint32_t sinks_[3] = {0, 0, 0};
};

}  // namespace shackle
