// The consent dialog's pages, toggles and the two ways it closes.
#include "platform/outside/ConsentDialog.h"

#include "platform/core/Engine.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

namespace shackle {

namespace {

// Runs the consent dialog from page choice to closing. OnCreate picks the page from the stored
// terms, the welcome toggles decide whether accept-and-play is clickable, and both save methods
// end in DismissOrReturn. They store first because the manager reads the choices back through the
// saved keys, not from the toggles.
bool IsOn(const Ref<Toggle>& toggle) {
  const Toggle* t = toggle.Get();
  // A toggle reference that resolves to nothing counts as off, so a missing welcome toggle keeps
  // accept-and-play unclickable.
  return t && t->IsOn;
}

void Store(ProgressStore& store, std::string_view key, bool on) { store.SetInt(std::string(key), on ? 1 : 0); }

}  // namespace

SceneObject* ConsentDialog::Open(Engine& engine, std::string& error) {
  SceneObject* source = engine.FindTemplate(std::string(kTemplateName), error);
  if (!source) return nullptr;
  SceneObject& dialog = engine.Instantiate(*source);
  engine.KeepAcrossScenes(dialog);
  return &dialog;
}

ConsentManager& ConsentDialog::Manager() const { return GetEngine().Service<OutsideService>().Services().Consent(); }

void ConsentDialog::OnCreate() {
  // A player who accepted the terms before gets the settings page, set to what they chose then.
  ConsentManager& manager = Manager();
  bool accepted = manager.IsTermsAndConditionsAccepted();
  if (accepted) {
    if (Toggle* t = SettingsAnalyticsAcceptanceToggle.Get()) t->SetIsOn(manager.IsAnalyticsGranted(), false);
    if (Toggle* t = SettingsTailoredAdsAcceptanceToggle.Get()) t->SetIsOn(manager.IsTailoredAdsGranted(), false);
  }
  ShowPage(accepted);
  // Brings the button in line with the toggles' starting state, before any of them has changed.
  UpdateAcceptAndPlayButton();
}

void ConsentDialog::ShowPage(bool settings) {
  // The pages are switched as a pair, so one flag shows one and hides the other; a missing page is
  // skipped.
  if (SceneObject* page = WelcomePage.Get()) page->SetActive(!settings);
  if (SceneObject* page = SettingsPage.Get()) page->SetActive(settings);
}

bool ConsentDialog::IsOnSettingsPage() const {
  SceneObject* page = SettingsPage.Get();
  return page && page->ActiveSelf();
}

void ConsentDialog::UpdateAcceptAndPlayButton() {
  bool all = IsOn(FirstLaunchPrivacyPolicyAcceptanceToggle) && IsOn(FirstLaunchAnalyticsAcceptanceToggle) &&
             IsOn(FirstLaunchTailoredAdsAcceptanceToggle);
  if (Button* b = AcceptAndPlayButton.Get()) b->SetInteractable(all);
}

void ConsentDialog::SaveAndDismiss() {
  ProgressStore& store = Saved(GetEngine());
  // One toggle answers for both age and terms, so these two keys are stored with the same value.
  bool terms = IsOn(FirstLaunchPrivacyPolicyAcceptanceToggle);
  Store(store, kConsentAgeKey, terms);
  Store(store, kConsentTermsKey, terms);
  Store(store, kConsentAnalyticsKey, IsOn(FirstLaunchAnalyticsAcceptanceToggle));
  Store(store, kConsentTailoredAdsKey, IsOn(FirstLaunchTailoredAdsAcceptanceToggle));
  store.Save();
  DismissOrReturn();
}

void ConsentDialog::SaveSettings() {
  ProgressStore& store = Saved(GetEngine());
  // The age and terms keys are left as they were, so whether the dialog then closes depends on
  // terms accepted earlier.
  Store(store, kConsentAnalyticsKey, IsOn(SettingsAnalyticsAcceptanceToggle));
  Store(store, kConsentTailoredAdsKey, IsOn(SettingsTailoredAdsAcceptanceToggle));
  store.Save();
  DismissOrReturn();
}

void ConsentDialog::DismissOrReturn() {
  ConsentManager& manager = Manager();
  // With the terms refused the dialog stays open and goes back to the welcome page, and nothing
  // reaches the mediation service.
  if (!manager.IsTermsAndConditionsAccepted()) {
    ShowPage(false);
    return;
  }
  // The manager takes down the dialog it made; a dialog made some other way takes itself down.
  bool madeByManager = manager.IsShowing();
  // Dismiss clears the showing flag, so madeByManager has to be read before this call.
  manager.Dismiss();
  if (!madeByManager && !Object().IsDestroying()) GetEngine().Destroy(&Object());
}

void ConsentDialog::OpenPrivacyPolicy() { GetEngine().Service<OutsideService>().Services().TqCore().OpenPrivacyPolicy(); }

void ConsentDialog::OpenUserAgreement() {
  GetEngine().Service<OutsideService>().Services().TqCore().OpenUserAgreementByWeb();
}

SHACKLE_COMPONENT(ConsentDialog)

}  // namespace shackle
