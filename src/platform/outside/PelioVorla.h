// The ad mediation and remote-configuration service, local: interstitials and rewarded videos through
// the ad presenter, notifications by name to registered sinks, typed remote values from
// remote-config.json in the data folder, and the player's consent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/outside/Ads.h"
#include "platform/outside/OutsideObserver.h"

namespace shackle {

// The consent values the consent manager hands over when its dialog is dismissed.
struct ConsentValues {
  bool aboveRequiredAge = false;
  bool termsAccepted = false;
  bool analyticsGranted = false;
  bool tailoredAdsGranted = false;
  bool operator==(const ConsentValues&) const = default;
};

// The three families of notifications, each delivered to the sinks registered for it.
enum class AdNotificationFamily { RewardedVideo, Interstitial, Banner };

using RemoteValue = std::variant<bool, int64_t, double>;

class PelioVorla {
 public:
  // Readiness names used for the two kinds of ad this service shows (it takes no placement).
  static constexpr std::string_view kInterstitialPlacement = "interstitial";
  static constexpr std::string_view kRewardedPlacement = "rewarded_video";

  // readiness and presenter must outlive the service.
  PelioVorla(AdReadiness& readiness, AdPresenter& presenter);
  ~PelioVorla();
  PelioVorla(const PelioVorla&) = delete;
  PelioVorla& operator=(const PelioVorla&) = delete;

  void SetObserver(OutsideObserver* observer) { observer_ = observer ? observer : &NullOutsideObserver(); }

  // Ads. Showing with nothing available sends the ...ShowFailed / RewardedFailed notification only.
  bool IsInterstitialAvailable() const;
  void ShowInsterstitial();
  bool IsRewardedVideoAdAvailable() const;
  // onComplete receives true when the video was watched to the end.
  void ShowRewardedVideoAd(std::function<void(bool)> onComplete = nullptr);

  // Notifications. A sink gets every name of its family; the returned id removes it (0 is never used,
  // and removing an id twice does nothing).
  uint32_t AddNotificationSink(AdNotificationFamily family, std::function<void(const std::string&)> sink);
  void RemoveNotificationSink(uint32_t id);
  // Sends a notification by its name ("RewardedOpened", "InterstitialClosed", "BannerLoaded"...) to
  // the sinks of its family; a name of no family is ignored.
  void Notify(std::string_view name);

  // Remote configuration. LoadRemoteConfig replaces the values with those of
  // <dataFolder>/remote-config.json (a flat object of booleans and numbers); a missing file leaves none,
  // a malformed one warns once and leaves none.
  void LoadRemoteConfig(const std::filesystem::path& dataFolder);
  void ParseRemoteConfig(std::string_view text, std::string_view source);
  // Overrides one value at run time.
  void SetRemoteValue(std::string_view key, RemoteValue value);
  // The value of the key, or the default when it is absent or of another type (a whole number serves
  // for a double, a whole-valued double for an integer).
  bool GetRemoteBool(std::string_view key, bool defaultValue) const;
  int64_t GetRemoteLong(std::string_view key, int64_t defaultValue) const;
  double GetRemoteDouble(std::string_view key, double defaultValue) const;
  // Every value set now, by key (what a recording of the run carries).
  const std::map<std::string, RemoteValue, std::less<>>& RemoteValues() const { return remote_; }

  // Consent, as the consent manager hands it over.
  void SetConsent(const ConsentValues& consent);
  const ConsentValues& Consent() const { return consent_; }
  bool HasConsent() const { return hasConsent_; }

 private:
  struct Sink {
    uint32_t id;
    AdNotificationFamily family;
    std::function<void(const std::string&)> sink;
  };
  void WarnType(std::string_view key, std::string_view wanted) const;

  AdReadiness& readiness_;
  AdPresenter& presenter_;
  uint32_t readinessHook_ = 0;
  OutsideObserver* observer_ = &NullOutsideObserver();
  std::vector<Sink> sinks_;
  uint32_t nextSinkId_ = 1;
  std::map<std::string, RemoteValue, std::less<>> remote_;
  ConsentValues consent_;
  bool hasConsent_ = false;
};

}  // namespace shackle
