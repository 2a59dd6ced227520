// Building the outside services from a data folder.
#include "platform/outside/Outside.h"

namespace shackle {

// The order follows the dependencies: the settings feed readiness, the address allow-list and the
// Tq managers, the presenter must exist before the two ad services that take it by reference, and
// the consent manager comes last because it is given the mediation service.
OutsideServices::OutsideServices(OutsideOptions options)
    : dataFolder_(std::move(options.dataFolder)), settings_(LoadSettings(dataFolder_, options.shippedSettings)) {
  if (options.adjustSettings) options.adjustSettings(settings_);
  // The blanket value goes in first and the entries of adReady over it: with adsReady false and
  // "interstitial" set to true, that placement still ends up ready.
  readiness_.SetAllReady(settings_.adsReady);
  for (const auto& [placement, ready] : settings_.adReady) readiness_.SetReady(placement, ready);

  if (options.windowed) {
    auto cards = std::make_unique<SponsorCardPresenter>();
    // The typed pointer is taken before the move, since presenter_ becomes the owner and knows
    // only the base type.
    cards_ = cards.get();
    presenter_ = std::move(cards);
  } else {
    auto headless = std::make_unique<HeadlessAdPresenter>();
    headless_ = headless.get();
    presenter_ = std::move(headless);
  }
  opener_ = std::make_unique<WebAddressOpener>(AllowedHosts(settings_),
                                               options.launcher ? std::move(options.launcher) : ProcessLauncher());
  mediation_ = std::make_unique<PelioVorla>(readiness_, *presenter_);
  mediation_->LoadRemoteConfig(dataFolder_);
  tqAds_ = std::make_unique<Tq::ADManager>(settings_, readiness_, *presenter_);
  tqCore_ = std::make_unique<Tq::CoreManager>(settings_, *opener_);
  tqPay_ = std::make_unique<Tq::PayManager>(settings_);
  tqStats_ = std::make_unique<Tq::TjManager>(dataFolder_ / "statistics.jsonl");
  analytics_ = std::make_unique<Analytics>(dataFolder_ / "analytics.jsonl");
  ConsentManager::KeyReader readKey = options.readSavedKey;
  if (!readKey) readKey = [](std::string_view) { return 0; };
  consent_ = std::make_unique<ConsentManager>(std::move(readKey), *mediation_);
}

// Members go in reverse order of declaration, so mediation_ is destroyed while readiness_, from
// which it removes its hook, is still alive.
OutsideServices::~OutsideServices() = default;

void OutsideServices::SetObserver(OutsideObserver* observer) {
  opener_->SetObserver(observer);
  mediation_->SetObserver(observer);
  tqAds_->SetObserver(observer);
  tqStats_->SetObserver(observer);
  analytics_->SetObserver(observer);
  haptics_.SetObserver(observer);
}

void OutsideServices::Advance(float dt) {
  presenter_->Advance(dt);
  haptics_.Advance(dt);
}

void OutsideServices::StartCrashReporter(std::string_view version) {
  CrashReporter::Initialize(dataFolder_, settings_.crashReporterId, version);
}

}  // namespace shackle
