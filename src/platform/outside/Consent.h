// The consent package's manager: opens the consent dialog (drawn by the game's interface), reads the
// player's choices from the saved-progress store, and hands them to the ad mediation service when the
// dialog is dismissed.
#pragma once

#include <functional>
#include <string_view>

#include "platform/outside/PelioVorla.h"

namespace shackle {

// The keys the consent dialog stores its choices under; a choice counts only when its key holds 1.
inline constexpr std::string_view kConsentAgeKey = "vozoridozi.gdpr.above_required_age";
inline constexpr std::string_view kConsentTermsKey = "vozoridozi.gdpr.terms_and_conditions";
inline constexpr std::string_view kConsentAnalyticsKey = "vozoridozi.gdpr.analytics_tracking";
inline constexpr std::string_view kConsentTailoredAdsKey = "vozoridozi.gdpr.tailored_ads";

class ConsentManager {
 public:
  // Reads a saved key as the store does: 0 when absent.
  using KeyReader = std::function<int(std::string_view key)>;

  // readKey and mediation must outlive the manager.
  ConsentManager(KeyReader readKey, PelioVorla& mediation);

  // The game creates the dialog from its template when asked; without a hook Show only marks it shown.
  void SetShowDialog(std::function<void()> createDialog) { createDialog_ = std::move(createDialog); }
  // And takes it down again on Dismiss.
  void SetHideDialog(std::function<void()> removeDialog) { removeDialog_ = std::move(removeDialog); }

  void Show();
  bool IsShowing() const { return showing_; }

  bool IsAboveRequiredAge() const;
  bool IsTermsAndConditionsAccepted() const;
  bool IsAnalyticsGranted() const;
  bool IsTailoredAdsGranted() const;

  // Closes the dialog and passes the four stored choices to the mediation service.
  void Dismiss();

 private:
  bool IsOne(std::string_view key) const;

  KeyReader readKey_;
  PelioVorla& mediation_;
  std::function<void()> createDialog_;
  std::function<void()> removeDialog_;
  bool showing_ = false;
};

}  // namespace shackle
