// The settings panel's switches, pages and development entries.
#include "screens/Setting.h"

#include "level/MainGame.h"
#include "level/MainMenu.h"
#include "level/SavedKeys.h"
#include "level/TestBuild.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "services/TQAudioManager.h"
#include "services/TQManager.h"

namespace shackle {

SHACKLE_COMPONENT(Setting)

void Setting::Describe(ClassBuilder<Setting>& c) {
  SHACKLE_FIELD(c, PanelSetting);
  SHACKLE_FIELD(c, Button_Sound);
  SHACKLE_FIELD(c, Button_Vibrate);
  SHACKLE_FIELD(c, Image_Sound);
  SHACKLE_FIELD(c, Image_Vibrate);
  SHACKLE_FIELD(c, Icon_Sound);
  SHACKLE_FIELD(c, Icon_Vibrate);
  SHACKLE_FIELD(c, Back_Switch);
  SHACKLE_FIELD(c, State_Sound);
  SHACKLE_FIELD(c, State_Vibrate);
  SHACKLE_FIELD(c, ButtonTestAccount);
  SHACKLE_FIELD(c, ButtonDebug);
  SHACKLE_OPERATION(c, Sound);
  SHACKLE_OPERATION(c, Vibrate);
  SHACKLE_OPERATION(c, PrivacyPolicy);
  SHACKLE_OPERATION(c, UserAgreement);
  SHACKLE_OPERATION(c, GDPR);
  SHACKLE_OPERATION(c, Exit);
  SHACKLE_OPERATION(c, TestAccount);
  SHACKLE_OPERATION(c, Debug);
}

bool Setting::SoundShownOn() const { return Saved(GetEngine()).GetInt(keys::kSound, 1) == 1; }

bool Setting::VibrateShownOn() const { return Saved(GetEngine()).GetInt(keys::kVibrate) == 1; }

void Setting::OnShown() {
  shown_ = true;
  ShowSwitches();
  bool test = IsTestBuild(GetEngine());
  if (SceneObject* b = ButtonTestAccount.Get()) b->SetActive(test);
  if (SceneObject* b = ButtonDebug.Get()) b->SetActive(test);
  // The push item would sit over the panel.
  if (TQManager* tq = TQManager::Instance(GetEngine())) tq->ShowPushItem(false);
}

void Setting::OnHidden() {
  // Only a panel that was up gives the push item back; a scene taken down with the panel closed does not.
  if (!shown_) return;
  shown_ = false;
  if (TQManager* tq = TQManager::Instance(GetEngine())) tq->ShowPushItem(true);
}

void Setting::ShowSwitches() {
  ShowSwitch(Button_Sound, Image_Sound, Icon_Sound, State_Sound, SoundShownOn());
  ShowSwitch(Button_Vibrate, Image_Vibrate, Icon_Vibrate, State_Vibrate, VibrateShownOn());
}

void Setting::ShowSwitch(const ObjectRef& button, const Ref<UiImage>& icon, const std::vector<std::string>& icons,
                         const Ref<Text>& state, bool on) {
  size_t look = on ? 1 : 0;
  if (SceneObject* b = button.Get())
    if (UiImage* back = b->GetComponent<UiImage>(); back && look < Back_Switch.size()) back->SetSprite(Back_Switch[look]);
  if (UiImage* picture = icon.Get()) {
    if (look < icons.size()) picture->SetSprite(icons[look]);
    // Dimmed while off, so a switch whose two icons are alike still reads at a glance.
    picture->SetColor(on ? Color::White() : Color(1, 1, 1, 0.45f));
  }
  if (Text* word = state.Get()) word->SetText(on ? kOnText : kOffText);
}

void Setting::Sound() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  // Read as the switch shows it: absent is on, so the first press turns sound off.
  saved.SetInt(keys::kSound, saved.GetInt(keys::kSound, 1) == 0 ? 1 : 0);
  if (TQAudioManager* audio = TQAudioManager::Instance(engine)) audio->SetSound(saved.GetInt(keys::kSound, 1) == 1);
  ShowSwitches();
}

void Setting::Vibrate() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  Haptics& haptics = engine.Service<OutsideService>().Services().GetHaptics();
  if (saved.GetInt(keys::kVibrate) == 0) {
    // The buzz tells the player what they switched on.
    haptics.Vibrate();
    saved.SetInt(keys::kVibrate, 1);
  } else {
    saved.SetInt(keys::kVibrate, 0);
    // A pattern still running (a wall's failure beats) ends now, not when it would have.
    haptics.Stop();
  }
  ShowSwitches();
}

void Setting::PrivacyPolicy() {
  if (TQManager* tq = TQManager::Instance(GetEngine())) tq->ShowYins();
}

void Setting::UserAgreement() {
  if (TQManager* tq = TQManager::Instance(GetEngine())) tq->ShowUserAgree();
}

void Setting::GDPR() { GetEngine().Service<OutsideService>().Services().Consent().Show(); }

void Setting::Exit() {
  GetEngine().SetTimeScale(1.0f);
  if (SceneObject* panel = PanelSetting.Get()) panel->SetActive(false);
}

void Setting::TestAccount() {
  Engine& engine = GetEngine();
  if (!IsTestBuild(engine)) return;
  MainMenu::WriteTestAccount(Saved(engine));
  if (MainGame* hub = MainGame::Find(engine)) hub->ManageMoney(false);
}

void Setting::Debug() {
  Engine& engine = GetEngine();
  if (!IsTestBuild(engine)) return;
  Exit();
  if (TQManager* tq = TQManager::Instance(engine)) tq->OpenGM();
}

}  // namespace shackle
