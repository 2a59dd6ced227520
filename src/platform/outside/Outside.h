// The outside services the game reaches on the desktop, all local: ad mediation (PelioVorla), the
// channel SDK (Tq), analytics, the crash reporter, the consent manager, haptics and web addresses.
// OutsideServices builds them from one data folder and its settings.json; the headers it includes
// describe each service.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/outside/Ads.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/Consent.h"
#include "platform/outside/CrashReporter.h"
#include "platform/outside/Haptics.h"
#include "platform/outside/OutsideObserver.h"
#include "platform/outside/PelioVorla.h"
#include "platform/outside/Settings.h"
#include "platform/outside/Tq.h"
#include "platform/outside/WebAddress.h"

namespace shackle {

struct OutsideOptions {
  // Holds settings.json and remote-config.json, and receives the logs and crashes/.
  std::filesystem::path dataFolder;
  // Windowed play shows sponsor cards; headless play answers every ad at once.
  bool windowed = false;
  // Starts the browser; by default xdg-open. Tests give their own.
  BrowserLauncher launcher;
  // Reads a saved key for the consent manager (0 when absent); none reads every key as 0.
  ConsentManager::KeyReader readSavedKey;
  // The game's own settings (assets/settings/build.json), read before the data folder's; empty: none.
  std::filesystem::path shippedSettings;
  // Applied over the settings once both files are read (a recording's channel settings); none: none.
  std::function<void(Settings&)> adjustSettings;
};

class OutsideServices {
 public:
  // Reads the shipped settings, then settings.json and remote-config.json from the data folder.
  explicit OutsideServices(OutsideOptions options);
  ~OutsideServices();
  OutsideServices(const OutsideServices&) = delete;
  OutsideServices& operator=(const OutsideServices&) = delete;

  // Every service reports here (not owned; null for none).
  void SetObserver(OutsideObserver* observer);

  // Moves ad countdowns and haptic patterns on; dt in seconds of unscaled time.
  void Advance(float dt);

  // Starts the crash reporter with the settings' identifier; version is the game's version text.
  void StartCrashReporter(std::string_view version);

  const Settings& GetSettings() const { return settings_; }
  const std::filesystem::path& DataFolder() const { return dataFolder_; }
  AdReadiness& Readiness() { return readiness_; }
  AdPresenter& Presenter() { return *presenter_; }
  // The sponsor card presenter in windowed play, null headless.
  SponsorCardPresenter* Cards() { return cards_; }
  // The presenter of headless runs, null in windowed play.
  HeadlessAdPresenter* Headless() { return headless_; }
  PelioVorla& Mediation() { return *mediation_; }
  Tq::ADManager& TqAds() { return *tqAds_; }
  Tq::CoreManager& TqCore() { return *tqCore_; }
  Tq::PayManager& TqPay() { return *tqPay_; }
  Tq::TjManager& TqStats() { return *tqStats_; }
  Analytics& GetAnalytics() { return *analytics_; }
  ConsentManager& Consent() { return *consent_; }
  Haptics& GetHaptics() { return haptics_; }
  WebAddressOpener& WebAddresses() { return *opener_; }

 private:
  std::filesystem::path dataFolder_;
  Settings settings_;
  AdReadiness readiness_;
  std::unique_ptr<AdPresenter> presenter_;
  SponsorCardPresenter* cards_ = nullptr;
  HeadlessAdPresenter* headless_ = nullptr;
  std::unique_ptr<WebAddressOpener> opener_;
  std::unique_ptr<PelioVorla> mediation_;
  std::unique_ptr<Tq::ADManager> tqAds_;
  std::unique_ptr<Tq::CoreManager> tqCore_;
  std::unique_ptr<Tq::PayManager> tqPay_;
  std::unique_ptr<Tq::TjManager> tqStats_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<ConsentManager> consent_;
  Haptics haptics_;
};

}  // namespace shackle
