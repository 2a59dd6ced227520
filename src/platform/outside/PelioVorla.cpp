// The mediation service: ads through the presenter, notifications to sinks, remote values, consent.
#include "platform/outside/PelioVorla.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/DataNode.h"
#include "platform/outside/Diagnostics.h"

namespace shackle {
namespace {

using outside_detail::ReadValueFile;
using outside_detail::Warn;

// Notify finds a name's family through these three lists, and a name in none of them reaches no
// sink. A new notification therefore has to be added here as well as sent.
constexpr std::string_view kRewardedNames[] = {"RewardedOpened", "RewardedTaken", "RewardedFailed", "RewardedTriggered",
                                               "RewardedClosed"};
constexpr std::string_view kInterstitialNames[] = {"InterstitialReady",         "InterstitialLoadFailed",
                                                   "InterstitialShowSucceeded", "InterstitialShowFailed",
                                                   "InterstitialClosed",        "InterstitialClicked"};
constexpr std::string_view kBannerNames[] = {"BannerLoaded", "BannerCollapsed", "BannerExpanded", "BannerClicked",
                                             "BannerLoadFailed"};

template <size_t N>
bool Contains(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::optional<AdNotificationFamily> FamilyOf(std::string_view name) {
  if (Contains(kRewardedNames, name)) return AdNotificationFamily::RewardedVideo;
  if (Contains(kInterstitialNames, name)) return AdNotificationFamily::Interstitial;
  if (Contains(kBannerNames, name)) return AdNotificationFamily::Banner;
  return std::nullopt;
}

}  // namespace

// The hook starts from the readiness at construction, so an interstitial that is ready from the
// outset sends no notification until its state changes.
PelioVorla::PelioVorla(AdReadiness& readiness, AdPresenter& presenter) : readiness_(readiness), presenter_(presenter) {
  // The interstitial's load state follows its readiness, as a real mediation reports loads.
  readinessHook_ = readiness_.AddChangeHook([this, wasReady = IsInterstitialAvailable()]() mutable {
    bool ready = IsInterstitialAvailable();
    // The hook compares with the last state it saw, so a change that leaves the interstitial as it
    // was sends nothing. Going from ready to not ready sends InterstitialLoadFailed once.
    if (ready == wasReady) return;
    wasReady = ready;
    Notify(ready ? "InterstitialReady" : "InterstitialLoadFailed");
  });
}

// The hook captures this, and readiness_ outlives the service, so leaving it registered would let
// a later change call into a destroyed object.
PelioVorla::~PelioVorla() {
  readiness_.RemoveChangeHook(readinessHook_);
}

bool PelioVorla::IsInterstitialAvailable() const {
  return readiness_.IsReady(kInterstitialPlacement);
}

bool PelioVorla::IsRewardedVideoAdAvailable() const {
  return readiness_.IsReady(kRewardedPlacement);
}

// The observer hears of the request before availability is checked, so a refused one is reported
// too.
void PelioVorla::ShowInsterstitial() {
  observer_->OnAd("PelioVorla", "ShowInsterstitial", "");
  if (!IsInterstitialAvailable()) {
    Notify("InterstitialShowFailed");
    return;
  }
  // Sent before Present because a presenter may finish at once, as in headless play; the other way
  // round, InterstitialClosed would arrive first.
  Notify("InterstitialShowSucceeded");
  presenter_.Present(AdKind::Interstitial, kInterstitialPlacement, [this](bool) { Notify("InterstitialClosed"); });
}

// Whichever way it ends, onComplete runs last, after the notifications. A watched video gives
// RewardedOpened, RewardedTaken, RewardedClosed, then onComplete(true); one cut short skips
// RewardedTaken and passes false.
void PelioVorla::ShowRewardedVideoAd(std::function<void(bool)> onComplete) {
  observer_->OnAd("PelioVorla", "ShowRewardedVideoAd", "");
  if (!IsRewardedVideoAdAvailable()) {
    Notify("RewardedFailed");
    if (onComplete) onComplete(false);
    return;
  }
  Notify("RewardedOpened");
  presenter_.Present(AdKind::Rewarded, kRewardedPlacement, [this, onComplete = std::move(onComplete)](bool rewarded) {
    if (rewarded) Notify("RewardedTaken");
    Notify("RewardedClosed");
    if (onComplete) onComplete(rewarded);
  });
}

// Ids count up from 1 and a removed one is not handed out again, so a late second removal cannot
// hit another sink.
uint32_t PelioVorla::AddNotificationSink(AdNotificationFamily family, std::function<void(const std::string&)> sink) {
  uint32_t id = nextSinkId_++;
  sinks_.push_back({id, family, std::move(sink)});
  return id;
}

void PelioVorla::RemoveNotificationSink(uint32_t id) {
  std::erase_if(sinks_, [id](const Sink& sink) { return sink.id == id; });
}

void PelioVorla::Notify(std::string_view name) {
  auto family = FamilyOf(name);
  if (!family) return;
  std::string text(name);
  // A sink may add or remove sinks while it runs: deliver to those present when the notification began.
  std::vector<Sink> receivers;
  // The whole sink is copied, callable included, so one that removes itself does not destroy the
  // function it is running in.
  for (const Sink& sink : sinks_) {
    if (sink.family == *family) receivers.push_back(sink);
  }
  for (const Sink& receiver : receivers) {
    // Each id is looked up again just before its call: if the first sink removes the second, the
    // second is skipped, while one added meanwhile waits for the next notification.
    bool stillThere = std::any_of(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.id == receiver.id; });
    if (stillThere && receiver.sink) receiver.sink(text);
  }
}

// Loading replaces the whole map, so values set through SetRemoteValue are dropped too, even when
// the file is missing.
void PelioVorla::LoadRemoteConfig(const std::filesystem::path& dataFolder) {
  std::filesystem::path path = dataFolder / "remote-config.json";
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    remote_.clear();
    return;
  }
  std::stringstream text;
  text << file.rdbuf();
  ParseRemoteConfig(text.str(), path.string());
}

void PelioVorla::ParseRemoteConfig(std::string_view text, std::string_view source) {
  // Cleared before reading, so text that cannot be read leaves no values from an earlier load
  // behind.
  remote_.clear();
  const std::string file(source);
  DataNode root;
  std::vector<DataFault> overflows;
  if (!ReadValueFile(text, file, root, overflows, "every remote value takes its default")) return;
  // A number too large for a double costs only its own key.
  auto overflowed = [&](int line) {
    return std::any_of(overflows.begin(), overflows.end(), [line](const DataFault& f) { return f.line == line; });
  };
  for (const auto& [key, value] : root.members) {
    if (value.IsBool()) {
      remote_[key] = value.boolean;
    } else if (value.IsNumber() && value.isInteger) {
      // Whole numbers are tested first and kept as integers, since a double cannot hold each one
      // beyond 2^53 exactly.
      remote_[key] = value.integer;
    } else if (value.IsNumber()) {
      remote_[key] = value.number;
    } else if (value.IsNull() && overflowed(value.line)) {
      Warn(DataError(file, value.line, "key \"" + key + "\" is a number too large to hold; it takes its default"));
    } else {
      Warn(DataError(file, value.line,
                     "key \"" + key + "\" is not a boolean or a 64-bit number; it takes its default"));
    }
  }
}

// The new value brings its own type: setting a double over a boolean makes GetRemoteBool warn and
// return its default from then on.
void PelioVorla::SetRemoteValue(std::string_view key, RemoteValue value) {
  remote_.insert_or_assign(std::string(key), value);
}

void PelioVorla::WarnType(std::string_view key, std::string_view wanted) const {
  Warn("remote value \"" + std::string(key) + "\" is not " + std::string(wanted) + "; using the default");
}

// Numbers are not converted: a stored 1 is not true but warns and gives the default. An absent key
// gives the default silently.
bool PelioVorla::GetRemoteBool(std::string_view key, bool defaultValue) const {
  auto it = remote_.find(key);
  if (it == remote_.end()) return defaultValue;
  if (const bool* value = std::get_if<bool>(&it->second)) return *value;
  WarnType(key, "a boolean");
  return defaultValue;
}

int64_t PelioVorla::GetRemoteLong(std::string_view key, int64_t defaultValue) const {
  auto it = remote_.find(key);
  if (it == remote_.end()) return defaultValue;
  if (const int64_t* value = std::get_if<int64_t>(&it->second)) return *value;
  // A double serves only if it is whole and in range: 3.0 gives 3, while 2.5 warns and gives the
  // default. NaN and the infinities fail these comparisons as well, which matters because casting
  // them would be undefined.
  if (const double* value = std::get_if<double>(&it->second)) {
    // 2^63 itself is not representable, hence the strict upper bound.
    if (std::floor(*value) == *value && *value >= -9223372036854775808.0 && *value < 9223372036854775808.0) {
      return static_cast<int64_t>(*value);
    }
  }
  WarnType(key, "a whole number");
  return defaultValue;
}

double PelioVorla::GetRemoteDouble(std::string_view key, double defaultValue) const {
  auto it = remote_.find(key);
  if (it == remote_.end()) return defaultValue;
  if (const double* value = std::get_if<double>(&it->second)) return *value;
  // Integers of magnitude above 2^53 may be rounded to the nearest double here.
  if (const int64_t* value = std::get_if<int64_t>(&it->second)) return static_cast<double>(*value);
  WarnType(key, "a number");
  return defaultValue;
}

void PelioVorla::SetConsent(const ConsentValues& consent) {
  consent_ = consent;
  // Tells a player who refused everything from one who has not been asked, as consent_ is all
  // false in both cases.
  hasConsent_ = true;
}

}  // namespace shackle
