// The settings panel in the real level scene, driven through its own buttons: the switches show and
// flip the saved "Sound" and "Vibrate", sound goes quiet in the very frame it is switched off and comes
// back with the music, vibration buzzes once when switched on and never after it is switched off, the
// pages and the consent dialog open, and the development entries exist only in a test build. And the
// consent dialog a launch opens until the terms are accepted.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "HubFixture.h"
#include "level/MainMenu.h"
#include "platform/outside/ConsentDialog.h"
#include "screens/Setting.h"
#include "services/TQAudioManager.h"
#include "services/TQManager.h"

namespace shackle::hubtest {
namespace {

class SettingTest : public HubTest {
 protected:
  // Boots with the keys and opens the panel as the main menu's button does.
  Setting& Open(const Keys& keys) {
    Boot(keys);
    Hub()->Setting();
    Frame();
    SceneObject* panel = Hub()->PanelSetting.Get();
    Setting* setting = panel ? panel->GetComponent<Setting>() : nullptr;
    if (!setting) throw std::runtime_error("no Setting on the hub's PanelSetting");
    return *setting;
  }
  // Presses the shown button bound to `op`, as a tap on it would; a missing one fails the test.
  bool Press(const char* op) {
    Button* b = engine_->Service<UiService>().FindButtonBoundTo(op);
    if (!b) {
      ADD_FAILURE() << "no shown button bound to " << op;
      return false;
    }
    return b->Press();
  }
  static std::string Look(const ObjectRef& button) {
    UiImage* image = button ? button->GetComponent<UiImage>() : nullptr;
    return image ? image->Sprite : "";
  }
  // The loudest sample the mixer renders over the next tenth of a second.
  float Loudest() {
    AudioWorld& world = engine_->Service<AudioService>().World();
    std::vector<float> out(size_t(world.MixRate() / 10) * 2);
    world.Mix(out.data(), int(out.size() / 2), 2);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    return peak;
  }
  // A level object's own looping source, as a siren would be; it applies no sound rule of its own.
  AudioSource& LoopingSource() {
    SceneObject& o = engine_->CreateObject("Siren test");
    AudioSource& s = o.AddComponent<AudioSource>();
    s.Clip = LoadClip(*engine_, "Audio/bgm");
    s.Loop = true;
    s.Play();
    return s;
  }
  shackle::Haptics& Motors() { return Outside().GetHaptics(); }
};

TEST_F(SettingTest, OpeningShowsEachSwitchFromItsSavedKeyAndPausesTheGame) {
  struct Case {
    const char* what;
    std::optional<int> sound, vibrate;
    bool soundOn, vibrateOn;
  } cases[] = {
      {"both on", 1, 1, true, true},
      {"both off", 0, 0, false, false},
      // "Sound" absent is on for the settings panel, "Vibrate" absent is off.
      {"neither saved", std::nullopt, std::nullopt, true, false},
      {"a value that is neither", 3, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys keys;
    if (c.sound) keys["Sound"] = *c.sound;
    if (c.vibrate) keys["Vibrate"] = *c.vibrate;
    Boot(keys);
    // The launch writes "Sound" and "Vibrate" only before the tutorial is won; take them away again
    // where the case has them absent.
    if (!c.sound) Store().DeleteKey("Sound");
    if (!c.vibrate) Store().DeleteKey("Vibrate");
    Hub()->Setting();
    Frame();
    Setting& s = *Hub()->PanelSetting->GetComponent<Setting>();
    EXPECT_TRUE(Shown(Hub()->PanelSetting));
    EXPECT_EQ(engine_->TimeScale(), 0.0f);
    EXPECT_EQ(Look(s.Button_Sound), c.soundOn ? "button_green" : "button_grey");
    EXPECT_EQ(s.Image_Sound->Sprite, c.soundOn ? "sound_on" : "sound_off");
    EXPECT_EQ(Look(s.Button_Vibrate), c.vibrateOn ? "button_green" : "button_grey");
    EXPECT_EQ(s.Image_Vibrate->Tint.a < 1.0f, !c.vibrateOn) << "the vibration icon is dimmed while off";
    EXPECT_EQ(s.State_Sound->GetText(), c.soundOn ? "开" : "关");
    EXPECT_EQ(s.State_Vibrate->GetText(), c.vibrateOn ? "开" : "关");
    TearDown();
  }
}

TEST_F(SettingTest, SoundOffSilencesEveryPlayingSourceInTheSameFrameAndOnBringsTheMusicBack) {
  Setting& s = Open({{"Sound", 1}});
  TQAudioManager* audio = TQAudioManager::Instance(*engine_);
  ASSERT_NE(audio, nullptr);
  AudioSource& siren = LoopingSource();
  Frame();
  ASSERT_GT(Loudest(), 0.01f) << "a playing source is heard before the switch";

  ASSERT_TRUE(Press("Sound"));
  EXPECT_EQ(Store().GetInt("Sound", -1), 0);
  EXPECT_FALSE(audio->openSound);
  EXPECT_FALSE(audio->isPlayingMusic);
  EXPECT_TRUE(engine_->Service<AudioService>().MasterMute());
  EXPECT_EQ(Look(s.Button_Sound), "button_grey");
  EXPECT_EQ(s.Image_Sound->Sprite, "sound_off");
  EXPECT_EQ(s.State_Sound->GetText(), "关");
  Frame();
  EXPECT_EQ(Loudest(), 0.0f) << "nothing is heard from the frame the switch went off";
  EXPECT_TRUE(siren.IsPlaying()) << "the source keeps its own state, silently";
  EXPECT_EQ(audio->PlayMusic("bgm", 0.5f, 1, true, false, 0), nullptr) << "no music while sound is off";

  ASSERT_TRUE(Press("Sound"));
  EXPECT_EQ(Store().GetInt("Sound", -1), 1);
  EXPECT_TRUE(audio->openSound);
  EXPECT_TRUE(audio->isPlayingMusic) << "switching sound on starts the music again";
  EXPECT_FALSE(engine_->Service<AudioService>().MasterMute());
  EXPECT_EQ(Look(s.Button_Sound), "button_green");
  EXPECT_EQ(s.Image_Sound->Sprite, "sound_on");
  Frame();
  EXPECT_GT(Loudest(), 0.01f);
  std::vector<bool> muted;
  for (const auto& j : TraceOf("audio")) muted.push_back(j["muted"]);
  EXPECT_EQ(muted, (std::vector<bool>{true, false}));
}

TEST_F(SettingTest, ALaunchWithSoundOffIsSilentFromTheStart) {
  Boot({{"Sound", 0}});
  EXPECT_TRUE(engine_->Service<AudioService>().MasterMute());
  EXPECT_FALSE(TQAudioManager::Instance(*engine_)->openSound);
}

TEST_F(SettingTest, VibrationBuzzesOnceWhenSwitchedOnAndNeverAfterItIsSwitchedOff) {
  Setting& s = Open({{"Vibrate", 0}});
  Mark();
  ASSERT_TRUE(Press("Vibrate"));
  EXPECT_EQ(Store().GetInt("Vibrate", -1), 1);
  EXPECT_EQ(Haptics(), (std::vector<std::string>{"Vibrate"})) << "switching on buzzes once";
  EXPECT_EQ(Look(s.Button_Vibrate), "button_green");
  EXPECT_EQ(s.State_Vibrate->GetText(), "开");

  // A wall's failure beats are still running when the player switches off.
  Hub()->Haptic("Failure");
  ASSERT_TRUE(Motors().IsPatternRunning());
  Mark();
  ASSERT_TRUE(Press("Vibrate"));
  EXPECT_EQ(Store().GetInt("Vibrate", -1), 0);
  EXPECT_FALSE(Motors().IsPatternRunning()) << "the running pattern ends at once";
  EXPECT_EQ(Look(s.Button_Vibrate), "button_grey");
  for (const char* type : {"Light", "Medium", "Heavy", "Failure", "Vibrate"}) Hub()->Haptic(type);
  RunFor(0.5);
  EXPECT_TRUE(Haptics().empty()) << "switching off is silent, and so is everything after it";
}

TEST_F(SettingTest, ThePagesOpenTheShippedAddressesAndTheConsentButtonReopensTheDialog) {
  Open({{"vozoridozi.gdpr.above_required_age", 1}, {"vozoridozi.gdpr.terms_and_conditions", 1},
        {"vozoridozi.gdpr.analytics_tracking", 0}, {"vozoridozi.gdpr.tailored_ads", 1}});
  Mark();
  ASSERT_TRUE(Press("PrivacyPolicy"));
  ASSERT_TRUE(Press("UserAgreement"));
  std::vector<std::string> urls;
  for (const auto& j : TraceOf("url")) urls.push_back(j["address"]);
  const Settings& settings = Outside().GetSettings();
  EXPECT_EQ(urls, (std::vector<std::string>{settings.privacyPolicyUrl, settings.userAgreementUrl}));

  ASSERT_TRUE(Press("GDPR"));
  Frame();
  SceneObject* dialog = engine_->Service<OutsideService>().ConsentDialogObject();
  ASSERT_NE(dialog, nullptr);
  ConsentDialog* consent = dialog->GetComponent<ConsentDialog>();
  EXPECT_TRUE(consent->IsOnSettingsPage()) << "the terms were accepted before";
  EXPECT_FALSE(consent->SettingsAnalyticsAcceptanceToggle->IsOn);
  EXPECT_TRUE(consent->SettingsTailoredAdsAcceptanceToggle->IsOn);
  // Pressing it again while the dialog is up stacks no second dialog.
  ASSERT_TRUE(Press("GDPR"));
  Frame();
  EXPECT_EQ(engine_->Service<OutsideService>().ConsentDialogObject(), dialog);
}

TEST_F(SettingTest, ExitResumesTheGameAndGivesThePushItemBack) {
  Open({});
  Mark();
  ASSERT_TRUE(Press("Exit"));
  Frame();
  EXPECT_FALSE(Shown(Hub()->PanelSetting));
  EXPECT_EQ(engine_->TimeScale(), 1.0f);
  bool pushItemBack = false;
  for (const auto& j : TraceOf("ad")) pushItemBack |= j["op"] == "OpenYsAdWhenReady" && j["placement"] == "mini_video";
  EXPECT_TRUE(pushItemBack);
}

TEST_F(SettingTest, TheDevelopmentEntriesWorkOnlyInATestBuild) {
  for (bool testBuild : {false, true}) {
    SCOPED_TRACE(testBuild ? "test build" : "player's build");
    settingsJson_ = testBuild ? R"({"isTest": true})" : "{}";
    Setting& s = Open({{"Money", 30}, {"ProgressLevel", 4}});
    EXPECT_EQ(Shown(s.ButtonTestAccount), testBuild);
    EXPECT_EQ(Shown(s.ButtonDebug), testBuild);
    // Called by name (a scenario's invoke, a stray binding): a player's build still changes nothing.
    s.TestAccount();
    EXPECT_EQ(Store().GetInt("Money"), testBuild ? 20000 : 30);
    EXPECT_EQ(Store().GetInt("ProgressLevel"), testBuild ? 55 : 4);
    s.Debug();
    Frame();
    TQManager* tq = TQManager::Instance(*engine_);
    ASSERT_NE(tq, nullptr);
    EXPECT_EQ(Shown(tq->GMPanel), testBuild);
    EXPECT_EQ(Shown(Hub()->PanelSetting), !testBuild) << "the debug entry closes the panel under it";
    TearDown();
  }
}

TEST_F(SettingTest, AFirstLaunchAsksForConsentOverTheTutorialAndATapOnTheDialogStartsNothing) {
  Boot({{"FirstLoading", 0}, {"vozoridozi.gdpr.above_required_age", 0}, {"vozoridozi.gdpr.terms_and_conditions", 0},
        {"vozoridozi.gdpr.analytics_tracking", 0}, {"vozoridozi.gdpr.tailored_ads", 0}});
  MainGame& hub = *Hub();
  ASSERT_TRUE(hub.SceneGuide);
  SceneObject* dialog = engine_->Service<OutsideService>().ConsentDialogObject();
  ASSERT_NE(dialog, nullptr) << "asked at the launch, and kept over the world scene";
  ConsentDialog& consent = *dialog->GetComponent<ConsentDialog>();
  EXPECT_FALSE(consent.IsOnSettingsPage());
  EXPECT_FALSE(Outside().Mediation().HasConsent()) << "nothing is handed on before an answer";

  auto tap = [this] {
    engine_->Service<Input>().SetPointer({540, 960}, true);
    RunFor(0.05);
    engine_->Service<Input>().SetPointer({540, 960}, false);
    RunFor(0.05);
  };
  tap();
  EXPECT_FALSE(hub.StartGame) << "a tap on the dialog is an answer to it, not the tutorial's start";

  consent.FirstLaunchPrivacyPolicyAcceptanceToggle->SetIsOn(true);
  consent.FirstLaunchAnalyticsAcceptanceToggle->SetIsOn(true);
  consent.FirstLaunchTailoredAdsAcceptanceToggle->SetIsOn(true);
  ASSERT_TRUE(Press("SaveAndDismiss"));
  Frame();
  EXPECT_EQ(engine_->Service<OutsideService>().ConsentDialogObject(), nullptr);
  EXPECT_TRUE(Outside().Mediation().Consent().termsAccepted);
  tap();
  EXPECT_TRUE(hub.StartGame) << "with the dialog answered the tutorial starts on a tap";
}

TEST_F(SettingTest, ALaterLaunchAsksNothingAndHandsTheStoredAnswersOn) {
  Boot({{"vozoridozi.gdpr.analytics_tracking", 0}});
  EXPECT_EQ(engine_->Service<OutsideService>().ConsentDialogObject(), nullptr);
  ASSERT_TRUE(Outside().Mediation().HasConsent());
  EXPECT_TRUE(Outside().Mediation().Consent().termsAccepted);
  EXPECT_FALSE(Outside().Mediation().Consent().analyticsGranted);
  EXPECT_TRUE(Outside().Mediation().Consent().tailoredAdsGranted);
}

}  // namespace
}  // namespace shackle::hubtest
