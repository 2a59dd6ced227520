// The run-long ad state: interstitial pacing, the two cool-downs and the mediation notifications as
// analytics events.
#include "level/TimerAds.h"

#include <array>
#include <string_view>
#include <utility>

#include "level/DVR.h"
#include "level/LevelInstances.h"
#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "services/GAEvent.h"

namespace shackle {

namespace {

// Decides when an interstitial may show and turns mediation notifications into analytics events.
// The run's first instance registers three sinks; each looks a notification up in its family's
// table and sends the matching step. A "Closed" step of a rewarded video or an interstitial also
// starts a cool-down, whose flag InterstitialAllowed reads until a routine clears it. Rewarded
// videos skip these pacing checks. AdPlacement and LevelID are shared state: the events carry
// whatever they hold when the notification arrives.
PelioVorla& Mediation(Engine& engine) { return engine.Service<OutsideService>().Services().Mediation(); }

// A notification name and the step its event names.
struct Notice {
  std::string_view name;
  std::string_view step;
};

// The names must match the notification text exactly, as FindNotice compares whole strings; a name
// absent from its table sends no event.
constexpr std::array<Notice, 5> kRewardedNotices = {{{"RewardedOpened", "Opened"},
                                                     {"RewardedTaken", "Taken"},
                                                     {"RewardedFailed", "Failed"},
                                                     {"RewardedTriggered", "Triggered"},
                                                     {"RewardedClosed", "Closed"}}};
constexpr std::array<Notice, 6> kInterstitialNotices = {{{"InterstitialReady", "Ready"},
                                                         {"InterstitialLoadFailed", "LoadFailed"},
                                                         {"InterstitialShowSucceeded", "ShowSucceeded"},
                                                         {"InterstitialShowFailed", "ShowFailed"},
                                                         {"InterstitialClosed", "Closed"},
                                                         {"InterstitialClicked", "Clicked"}}};
constexpr std::array<Notice, 5> kBannerNotices = {{{"BannerLoaded", "Loaded"},
                                                   {"BannerCollapsed", "Collapsed"},
                                                   {"BannerExpanded", "Expanded"},
                                                   {"BannerClicked", "Clicked"},
                                                   {"BannerLoadFailed", "LoadFailed"}}};

// The result points into the table passed in, so that table must outlive it; the three constexpr
// tables here last for the whole program.
template <size_t N>
const Notice* FindNotice(const std::array<Notice, N>& table, std::string_view name) {
  for (const Notice& n : table)
    if (n.name == name) return &n;
  return nullptr;
}

}  // namespace

SHACKLE_COMPONENT(TimerAds)

TimerAds* TimerAds::Instance(Engine& engine) { return engine.Service<LevelInstances>().timerAds.Get(); }

void TimerAds::OnCreate() {
  Engine& engine = GetEngine();
  // Remembered for OnDestroy, so that a duplicate being destroyed does not touch sinks it never
  // registered.
  first_ = LevelInstances::KeepFirst(engine, Object(), engine.Service<LevelInstances>().timerAds, this);
  if (!first_) return;
  // Only the run's instance listens, so each notification is reported once.
  PelioVorla& mediation = Mediation(engine);
  sinks_[0] = mediation.AddNotificationSink(AdNotificationFamily::RewardedVideo,
                                            [this](const std::string& name) { EventRewardVideo(name); });
  sinks_[1] = mediation.AddNotificationSink(AdNotificationFamily::Interstitial,
                                            [this](const std::string& name) { EventInterstitial(name); });
  sinks_[2] = mediation.AddNotificationSink(AdNotificationFamily::Banner,
                                            [this](const std::string& name) { EventBanner(name); });
}

void TimerAds::OnDestroy() {
  if (!first_) return;
  // FindService may give null, in which case there is nothing left to unregister from. The sinks
  // capture this, so they must be removed while the service still exists.
  if (OutsideService* outside = GetEngine().FindService<OutsideService>())
    for (uint32_t& id : sinks_) {
      outside->Services().Mediation().RemoveNotificationSink(id);
      id = 0;
    }
}

bool TimerAds::InterstitialAllowed(bool placementEscape) {
  Engine& engine = GetEngine();
  const DVR& remote = DVR::Get(engine);
  ProgressStore& saved = Saved(engine);
  // Widening to 64 bits keeps the subtraction from overflowing at the smallest saved value. With a
  // minimum level of 3, a saved 3 gives 2 and is refused, while 4 gives 3 and passes.
  if (int64_t{saved.GetInt(keys::kProgressLevel)} - 1 < remote.MinLevel()) return false;
  if (!Mediation(engine).IsInterstitialAvailable()) return false;
  // Either cool-down blocks an interstitial, so one cannot follow closely on a rewarded video.
  if (StopAds_Interstitial || StopAds_RewardVideo) return false;
  // The test is for equality, not "at least": a counter that has gone past the frequency is
  // refused as well as one still below it.
  if (saved.GetInt(keys::kAdsFrequencyLevels) != remote.FrequencyLevels()) return false;
  return placementEscape || !remote.ADS_IS_BEFORE_LEVEL_REWARDS;
}

bool TimerAds::ManageInterstitial(const std::string& adPlacement, bool placementEscape) {
  if (!InterstitialAllowed(placementEscape)) return false;
  // Set only after the pacing check, so a refused request leaves the previous placement in place.
  AdPlacement = adPlacement;
  Mediation(GetEngine()).ShowInsterstitial();
  return true;
}

void TimerAds::ManageRewardVideo(const std::string& adPlacement, std::function<void(bool)> onComplete) {
  // Recorded before the show call, because EventRewardVideo puts it in each event the video
  // causes.
  AdPlacement = adPlacement;
  Mediation(GetEngine()).ShowRewardedVideoAd(std::move(onComplete));
}

// The member pointer lets one routine serve both cool-downs; the caller sets the flag and this
// clears it.
Routine TimerAds::ClearAfter(bool TimerAds::*flag, float seconds) {
  // Wall-clock seconds: a paused game (menus, the ad itself) must not hold the cool-down.
  co_await UnscaledSeconds(seconds);
  this->*flag = false;
}

void TimerAds::StartTimerInterstitial() {
  if (StopAds_Interstitial) return;
  // Set before the routine starts, so interstitials are blocked at once. A second close during the
  // wait returns above and does not lengthen the cool-down, so only one routine per flag is
  // pending.
  StopAds_Interstitial = true;
  StartRoutine(ClearAfter(&TimerAds::StopAds_Interstitial, DVR::Get(GetEngine()).InterstitialCooldown()));
}

void TimerAds::StartTimerRewardVideo() {
  if (StopAds_RewardVideo) return;
  StopAds_RewardVideo = true;
  StartRoutine(ClearAfter(&TimerAds::StopAds_RewardVideo, DVR::Get(GetEngine()).RewardVideoCooldown()));
}

// The cool-downs start when an ad has been on screen: a closed rewarded video or a closed interstitial
// keeps the next interstitial away for the remote number of seconds.
void TimerAds::EventRewardVideo(const std::string& name) {
  const Notice* notice = FindNotice(kRewardedNotices, name);
  if (!notice) return;
  GAEvent::Design(GetEngine(), GAEvent::RewardedNotice(AdPlacement, notice->step, LevelID));
  // Only "Closed" starts the cool-down; "Failed" or "Opened" is reported but leaves the pacing
  // unchanged.
  if (notice->step == "Closed") StartTimerRewardVideo();
}

void TimerAds::EventInterstitial(const std::string& name) {
  const Notice* notice = FindNotice(kInterstitialNotices, name);
  if (!notice) return;
  GAEvent::Design(GetEngine(), GAEvent::InterstitialNotice(notice->step, LevelID));
  if (notice->step == "Closed") StartTimerInterstitial();
}

// Banners are only reported: they start no cool-down, and their event carries neither placement
// nor level.
void TimerAds::EventBanner(const std::string& name) {
  const Notice* notice = FindNotice(kBannerNotices, name);
  if (!notice) return;
  GAEvent::Design(GetEngine(), GAEvent::BannerNotice(notice->step));
}

}  // namespace shackle
