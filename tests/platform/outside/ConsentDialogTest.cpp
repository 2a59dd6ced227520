// The consent dialog from its template, opened and taken down by the consent manager: the welcome
// page's three toggles gate accept-and-play, the choices land under the consent keys, and dismissing
// hands the four values to the mediation service; later openings start on the settings page.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "platform/data/Data.h"
#include "platform/outside/ConsentDialog.h"
#include "platform/outside/SponsorCardView.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Ui.h"

namespace shackle::testing_support {
namespace {

constexpr const char* kWelcome = "Consent Dialog/WelcomePage/Box/";
constexpr const char* kSettings = "Consent Dialog/SettingsPage/Box/";

class ConsentDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(UseAssets(scene.engine, std::string(SHACKLE_SOURCE_DIR) + "/assets", error)) << error;
  }
  ConsentManager& Manager() { return scene.outside.Services().Consent(); }
  ProgressStore& Store() { return Saved(scene.engine); }
  // Found by their place in the template, not through the dialog's own fields, so a field wired to
  // the wrong control shows. A missing one fails the test (gtest reports the exception).
  template <class T>
  T& At(const std::string& path) {
    SceneObject* o = scene.engine.Find(path);
    T* found = o ? o->GetComponent<T>() : nullptr;
    if (!found) throw std::runtime_error("nothing shown at " + path);
    return *found;
  }
  Toggle& ToggleAt(const std::string& path) { return At<Toggle>(path); }
  Button& ButtonAt(const std::string& path) { return At<Button>(path); }
  SceneObject& Page(const char* name) {
    SceneObject* dialog = scene.outside.ConsentDialogObject();
    SceneObject* page = dialog ? dialog->FindChild(name) : nullptr;
    if (!page) throw std::runtime_error(std::string("no dialog page ") + name);
    return *page;
  }
  void Accept(bool age, bool analytics, bool tailored) {
    Store().SetInt(std::string(kConsentAgeKey), age);
    Store().SetInt(std::string(kConsentTermsKey), age);
    Store().SetInt(std::string(kConsentAnalyticsKey), analytics);
    Store().SetInt(std::string(kConsentTailoredAdsKey), tailored);
  }
  int Key(std::string_view key) { return Store().GetInt(std::string(key), -1); }

  std::vector<std::string> opened;
  OutsideScene scene{false, [this](const std::string& address) {
                       opened.push_back(address);
                       return true;
                     }};
};

TEST_F(ConsentDialogTest, AFirstOpeningShowsTheWelcomePageWithAcceptAndPlayShut) {
  Manager().Show();
  scene.Frame();
  SceneObject* dialog = scene.outside.ConsentDialogObject();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->GetComponent<ConsentDialog>(), nullptr);
  EXPECT_TRUE(Page("WelcomePage").ActiveSelf());
  EXPECT_FALSE(Page("SettingsPage").ActiveSelf());
  EXPECT_FALSE(dialog->GetComponent<ConsentDialog>()->IsOnSettingsPage());
  EXPECT_FALSE(ButtonAt(std::string(kWelcome) + "AcceptAndPlay").Interactable);
  EXPECT_EQ(scene.ui.FindButtonBoundTo("SaveAndDismiss"), nullptr);
  // Over the game's screens (the channel glue draws at 50) and inline ads, under a sponsor card.
  int order = dialog->GetComponent<Canvas>()->SortOrder;
  EXPECT_GT(order, 50);
  EXPECT_GT(order, SponsorCardView::kInlineSortOrder);
  EXPECT_LT(order, SponsorCardView::kSortOrder);
  // A second Show while it is up stacks nothing.
  Manager().Show();
  scene.Frame();
  EXPECT_EQ(scene.engine.FindComponents<ConsentDialog>().size(), 1u);
}

TEST_F(ConsentDialogTest, AcceptAndPlayOpensOnlyWithAllThreeWelcomeTogglesOn) {
  Manager().Show();
  scene.Frame();
  Toggle* toggles[] = {&ToggleAt(std::string(kWelcome) + "AgeAndTerms"), &ToggleAt(std::string(kWelcome) + "Analytics"),
                       &ToggleAt(std::string(kWelcome) + "TailoredAds")};
  Button& accept = ButtonAt(std::string(kWelcome) + "AcceptAndPlay");
  // Every on/off pattern, reached by pressing the toggles as a player would.
  for (int pattern = 0; pattern < 8; ++pattern) {
    SCOPED_TRACE(pattern);
    for (int i = 0; i < 3; ++i) {
      if (toggles[i]->IsOn != bool(pattern & (1 << i))) {
        ASSERT_TRUE(toggles[i]->Press());
      }
    }
    EXPECT_EQ(accept.Interactable, pattern == 7);
    // A press on a shut button does nothing: nothing is stored, the dialog stays.
    accept.Press();
    if (pattern != 7) {
      EXPECT_FALSE(Store().HasKey(std::string(kConsentTermsKey)));
      EXPECT_TRUE(Manager().IsShowing());
    }
  }
}

TEST_F(ConsentDialogTest, AcceptingStoresOnesDismissesAndHandsTheFourValuesOn) {
  Manager().Show();
  scene.Frame();
  // The rows and the button are pressed with the pointer, through the template's layout.
  for (const char* row : {"AgeAndTerms", "Analytics", "TailoredAds"}) {
    Toggle& t = ToggleAt(std::string(kWelcome) + row);
    scene.Click(t.Object().GetComponent<RectTransform>()->PixelRect().Center());
    EXPECT_TRUE(t.IsOn) << row;
  }
  Button* accept = scene.ui.FindButtonBoundTo("SaveAndDismiss");
  ASSERT_NE(accept, nullptr);
  EXPECT_FALSE(scene.outside.Services().Mediation().HasConsent());
  scene.Click(accept->Object().GetComponent<RectTransform>()->PixelRect().Center());

  for (std::string_view key : {kConsentAgeKey, kConsentTermsKey, kConsentAnalyticsKey, kConsentTailoredAdsKey})
    EXPECT_EQ(Key(key), 1) << key;
  EXPECT_FALSE(Manager().IsShowing());
  ASSERT_TRUE(scene.outside.Services().Mediation().HasConsent());
  EXPECT_EQ(scene.outside.Services().Mediation().Consent(), (ConsentValues{true, true, true, true}));
  scene.Frame();
  EXPECT_EQ(scene.outside.ConsentDialogObject(), nullptr);
  EXPECT_EQ(scene.engine.Find("Consent Dialog"), nullptr);
}

TEST_F(ConsentDialogTest, LaterOpeningsStartOnTheSettingsPageAndSaveItsTwoChoices) {
  struct Case {
    bool analytics, tailored;  // stored before the opening
  };
  for (Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.analytics) + std::to_string(c.tailored));
    Accept(true, c.analytics, c.tailored);
    Manager().Show();
    scene.Frame();
    ASSERT_NE(scene.outside.ConsentDialogObject(), nullptr);
    EXPECT_FALSE(Page("WelcomePage").ActiveSelf());
    EXPECT_TRUE(Page("SettingsPage").ActiveSelf());
    Toggle& analytics = ToggleAt(std::string(kSettings) + "Analytics");
    Toggle& tailored = ToggleAt(std::string(kSettings) + "TailoredAds");
    EXPECT_EQ(analytics.IsOn, c.analytics);
    EXPECT_EQ(tailored.IsOn, c.tailored);

    // Both flipped, then saved: the stored values follow, terms stay accepted.
    ASSERT_TRUE(analytics.Press());
    ASSERT_TRUE(tailored.Press());
    Button* save = scene.ui.FindButtonBoundTo("SaveSettings");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->Press());
    EXPECT_EQ(Key(kConsentAnalyticsKey), c.analytics ? 0 : 1);
    EXPECT_EQ(Key(kConsentTailoredAdsKey), c.tailored ? 0 : 1);
    EXPECT_EQ(Key(kConsentTermsKey), 1);
    EXPECT_FALSE(Manager().IsShowing());
    EXPECT_EQ(scene.outside.Services().Mediation().Consent(), (ConsentValues{true, true, !c.analytics, !c.tailored}));
    scene.Frame();
    EXPECT_EQ(scene.outside.ConsentDialogObject(), nullptr);
  }
}

TEST_F(ConsentDialogTest, SavingWithoutAcceptedTermsReturnsToTheWelcomePage) {
  // Stored terms taken back while the settings page was up (a reset in another screen).
  Accept(true, true, true);
  Manager().Show();
  scene.Frame();
  ASSERT_TRUE(Page("SettingsPage").ActiveSelf());
  Accept(false, true, true);
  ButtonAt(std::string(kSettings) + "Save").Press();
  EXPECT_TRUE(Manager().IsShowing());
  EXPECT_TRUE(Page("WelcomePage").ActiveSelf());
  EXPECT_FALSE(Page("SettingsPage").ActiveSelf());
  EXPECT_FALSE(scene.outside.Services().Mediation().HasConsent());
}

TEST_F(ConsentDialogTest, TheLinksOpenThePrivacyAndAgreementPages) {
  Manager().Show();
  scene.Frame();
  ButtonAt(std::string(kWelcome) + "PrivacyLink").Press();
  ButtonAt(std::string(kWelcome) + "AgreementLink").Press();
  const Settings& settings = scene.outside.Services().GetSettings();
  EXPECT_EQ(opened, (std::vector<std::string>{settings.privacyPolicyUrl, settings.userAgreementUrl}));
}

TEST_F(ConsentDialogTest, TheDialogStaysOverASceneLoad) {
  scene.engine.SetSceneBuilder([](Engine&, const std::string&, std::string&) { return true; });
  Manager().Show();
  scene.Frame();
  ASSERT_TRUE(scene.engine.LoadSceneNow("World 1"));
  scene.Frame();
  EXPECT_NE(scene.outside.ConsentDialogObject(), nullptr);
  EXPECT_NE(scene.ui.FindButtonBoundTo("OpenPrivacyPolicy"), nullptr);
}

TEST(ConsentDialogWithoutAssets, AMissingTemplateWarnsAndLetsALaterShowTryAgain) {
  OutsideScene scene(false);
  ConsentManager& manager = scene.outside.Services().Consent();
  ::testing::internal::CaptureStderr();
  manager.Show();
  std::string warning = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(warning.find("consent dialog"), std::string::npos) << warning;
  EXPECT_FALSE(manager.IsShowing());
  EXPECT_EQ(scene.outside.ConsentDialogObject(), nullptr);
  // The stored choices (none yet) still went through, so ads are not held back waiting for a dialog.
  EXPECT_TRUE(scene.outside.Services().Mediation().HasConsent());
  std::string error;
  ASSERT_TRUE(UseAssets(scene.engine, std::string(SHACKLE_SOURCE_DIR) + "/assets", error)) << error;
  manager.Show();
  EXPECT_TRUE(manager.IsShowing());
  EXPECT_NE(scene.outside.ConsentDialogObject(), nullptr);
}

}  // namespace
}  // namespace shackle::testing_support
