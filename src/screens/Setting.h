// The settings panel: the sound and vibration switches (saved "Sound" and "Vibrate", heard and felt at
// once), the privacy policy and user agreement pages, the consent dialog again, and in a test build the
// test account and the debug panel. Opened by the hub's Setting button, which pauses the game; Exit
// resumes it.
//
// Lives on the hub's "PanelSetting" (template screens/Setting).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class Setting : public Component {
 public:
  // ---- Set in the editor ----
  ObjectRef PanelSetting;
  // The two switches: the button's own image is the switch's backing (Back_Switch), its icon a
  // picture of its own (Image_Sound, Image_Vibrate).
  ObjectRef Button_Sound, Button_Vibrate;
  Ref<UiImage> Image_Sound, Image_Vibrate;
  // Entry 0 the off look, entry 1 the on look.
  std::vector<std::string> Icon_Sound, Icon_Vibrate;
  std::vector<std::string> Back_Switch;
  // The word beside each switch ("开" / "关"), so the state reads without telling pictures apart.
  Ref<Text> State_Sound, State_Vibrate;
  // Development entries, shown only in a test build.
  ObjectRef ButtonTestAccount, ButtonDebug;

  // ---- Buttons ----
  void Sound();
  void Vibrate();
  void PrivacyPolicy();
  void UserAgreement();
  // Opens the consent dialog (on its settings page once the terms are accepted).
  void GDPR();
  // Resumes the game and hides the panel.
  void Exit();
  // Test build only: the test account's money and level ("Money" 20000, "ProgressLevel" 55).
  void TestAccount();
  // Test build only: closes the panel and opens the channel glue's debug panel.
  void Debug();

  // The state word of a switch that is on, and of one that is off.
  static constexpr const char* kOnText = "开";
  static constexpr const char* kOffText = "关";

  // Whether a switch shows its on look: its saved key holds 1 ("Sound" read with default 1).
  bool SoundShownOn() const;
  bool VibrateShownOn() const;

  void OnShown() override;
  void OnHidden() override;

  static void Describe(ClassBuilder<Setting>& c);

 private:
  void ShowSwitches();
  void ShowSwitch(const ObjectRef& button, const Ref<UiImage>& icon, const std::vector<std::string>& icons,
                  const Ref<Text>& state, bool on);

  bool shown_ = false;
};

}  // namespace shackle
