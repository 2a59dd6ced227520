// The one place the outside services report what they did: ads opened, analytics and statistics events,
// haptic pulses and web addresses. The headless trace implements it; every method defaults to nothing so
// a listener overrides only what it records.
#pragma once

#include <optional>
#include <string_view>

namespace shackle {

class OutsideObserver {
 public:
  virtual ~OutsideObserver() = default;

  // An ad operation was called. service is "Tq" or "PelioVorla"; placement is empty when the call has none.
  virtual void OnAd(std::string_view service, std::string_view op, std::string_view placement) {}
  // An analytics design event: colon-separated name, and its number when it has one.
  virtual void OnDesign(std::string_view name, std::optional<double> value) {}
  // An analytics progression event; status is "Start", "Complete" or "Fail".
  virtual void OnProgression(std::string_view status, std::string_view name) {}
  // A channel statistics call; op is "StartLevel", "FinishLevel" or "FailLevel" (score is "" for a start).
  virtual void OnStats(std::string_view op, std::string_view level, std::string_view score) {}
  // A haptic pulse was asked for: "Light", "Medium", "Heavy", "Failure" or "Vibrate".
  virtual void OnHaptic(std::string_view type) {}
  // A web address passed the allow-list and was handed to the browser launcher.
  virtual void OnUrl(std::string_view address) {}
};

// Observer that does nothing, so services never test for a missing observer.
OutsideObserver& NullOutsideObserver();

}  // namespace shackle
