// The consent manager.
#include "platform/outside/Consent.h"

namespace shackle {

// Opens and closes the consent dialog through two optional hooks and keeps no copy of the choices:
// each query goes through readKey_. Choices therefore have to be stored before Dismiss, which
// passes on whatever the keys hold at that moment.
ConsentManager::ConsentManager(KeyReader readKey, PelioVorla& mediation)
    : readKey_(std::move(readKey)), mediation_(mediation) {}

bool ConsentManager::IsOne(std::string_view key) const {
  // Without a reader every choice counts as refused.
  return readKey_ && readKey_(key) == 1;
}

bool ConsentManager::IsAboveRequiredAge() const {
  return IsOne(kConsentAgeKey);
}
bool ConsentManager::IsTermsAndConditionsAccepted() const {
  return IsOne(kConsentTermsKey);
}
bool ConsentManager::IsAnalyticsGranted() const {
  return IsOne(kConsentAnalyticsKey);
}
bool ConsentManager::IsTailoredAdsGranted() const {
  return IsOne(kConsentTailoredAdsKey);
}

void ConsentManager::Show() {
  // Reopening while open would stack a second dialog over the first.
  if (showing_) return;
  showing_ = true;
  if (createDialog_) createDialog_();
}

void ConsentManager::Dismiss() {
  bool wasShowing = showing_;
  showing_ = false;
  if (wasShowing && removeDialog_) removeDialog_();
  // Runs even when no dialog was showing; only the hook depends on that.
  mediation_.SetConsent(
      {IsAboveRequiredAge(), IsTermsAndConditionsAccepted(), IsAnalyticsGranted(), IsTailoredAdsGranted()});
}

}  // namespace shackle
