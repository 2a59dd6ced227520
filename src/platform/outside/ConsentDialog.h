// The consent dialog the consent manager opens: a welcome page asking for the age and terms
// confirmation, analytics and tailored ads before the first game, and a settings page to change the
// last two later. Its toggles and buttons are bound to the operations below; the choices are stored
// under the consent keys and handed on through the manager's Dismiss. The look lives in the template
// assets/templates/outside/consent.json.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Refs.h"
#include "platform/core/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

namespace shackle {

class ConsentManager;
class Engine;
class SceneObject;

class ConsentDialog : public Component {
 public:
  // The dialog's template, under assets/templates.
  static constexpr std::string_view kTemplateName = "outside/consent";

  ObjectRef WelcomePage;
  ObjectRef SettingsPage;
  Ref<Button> AcceptAndPlayButton;
  // The age and terms confirmation: one toggle for both keys.
  Ref<Toggle> FirstLaunchPrivacyPolicyAcceptanceToggle;
  Ref<Toggle> FirstLaunchAnalyticsAcceptanceToggle;
  Ref<Toggle> FirstLaunchTailoredAdsAcceptanceToggle;
  Ref<Toggle> SettingsAnalyticsAcceptanceToggle;
  Ref<Toggle> SettingsTailoredAdsAcceptanceToggle;

  // Makes the dialog from its template in the live scene, kept across scene loads so a level loading
  // behind it does not take it away; null (the reason in `error`) when the template cannot be had.
  static SceneObject* Open(Engine& engine, std::string& error);

  // Welcome toggles changed: accept-and-play is clickable exactly when all three are on.
  void UpdateAcceptAndPlayButton();
  // Accept-and-play: stores the welcome page's choices, writes the store out, then dismisses.
  void SaveAndDismiss();
  // The settings page's confirm button: stores its two choices, writes the store out, then dismisses.
  void SaveSettings();
  // The links to the full texts, opened in the player's browser.
  void OpenPrivacyPolicy();
  void OpenUserAgreement();

  // Which page is up: true for the settings page.
  bool IsOnSettingsPage() const;

  void OnCreate() override;

  static void Describe(ClassBuilder<ConsentDialog>& c) {
    SHACKLE_FIELD(c, WelcomePage);
    SHACKLE_FIELD(c, SettingsPage);
    SHACKLE_FIELD(c, AcceptAndPlayButton);
    SHACKLE_FIELD(c, FirstLaunchPrivacyPolicyAcceptanceToggle);
    SHACKLE_FIELD(c, FirstLaunchAnalyticsAcceptanceToggle);
    SHACKLE_FIELD(c, FirstLaunchTailoredAdsAcceptanceToggle);
    SHACKLE_FIELD(c, SettingsAnalyticsAcceptanceToggle);
    SHACKLE_FIELD(c, SettingsTailoredAdsAcceptanceToggle);
    SHACKLE_OPERATION(c, UpdateAcceptAndPlayButton);
    SHACKLE_OPERATION(c, SaveAndDismiss);
    SHACKLE_OPERATION(c, SaveSettings);
    SHACKLE_OPERATION(c, OpenPrivacyPolicy);
    SHACKLE_OPERATION(c, OpenUserAgreement);
  }

 private:
  ConsentManager& Manager() const;
  void ShowPage(bool settings);
  void DismissOrReturn();
};

}  // namespace shackle
