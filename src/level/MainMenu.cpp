// The launch: this session's keys, the first-launch keys, the launch event and the first world scene.
#include "level/MainMenu.h"

#include "level/SavedKeys.h"
#include "level/TestBuild.h"
#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "services/GAEvent.h"
#include "services/WorldScene.h"

namespace shackle {

SHACKLE_COMPONENT(MainMenu)

void MainMenu::OnStart() {
  // Before the wait: a run that ends within it still reports its session as it quits, and the service
  // must be up for that event.
  GetEngine().Service<OutsideService>().Services().GetAnalytics().Initialize();
  AskForConsent();
  StartRoutine(ShowSceneLater());
}

void MainMenu::AskForConsent() {
  ConsentManager& consent = GetEngine().Service<OutsideService>().Services().Consent();
  // Until the terms are accepted every launch asks; the dialog stays up across the world scene's load.
  // A player who answered before is not asked again, and the mediation service gets the stored answers
  // as it would from the dialog (Dismiss with nothing shown only hands them over).
  if (!consent.IsTermsAndConditionsAccepted()) consent.Show();
  else consent.Dismiss();
}

Routine MainMenu::ShowSceneLater() {
  co_await Seconds(kStartDelay);
  ShowScene();
}

void MainMenu::ShowScene() {
  Engine& engine = GetEngine();
  engine.Service<OutsideService>().Services().GetAnalytics().Initialize();  // already up after OnStart
  ProgressStore& saved = Saved(engine);
  saved.SetInt(keys::kLevelReached, 0);
  saved.SetInt(keys::kFirstTakenRewardedSession, 0);
  saved.AddInt(keys::kSessionNumber, 1);
  if (saved.GetInt(keys::kFirstLoading) == 0) {
    // Until the tutorial is won every launch starts over in world 1.
    saved.SetInt(keys::kProgressLevel, 1);
    saved.SetInt(keys::kNew, 1);
    saved.SetInt(keys::kSound, 1);
    saved.SetInt(keys::kVibrate, 1);
    saved.SetInt(keys::kWorld, 1);
    saved.SetInt(keys::kLengthChooseEquipment01, 1);
    saved.SetInt(keys::kLengthChooseEquipment03, 1);
    saved.SetInt(keys::kIconBoss, 5);
  } else {
    saved.SetInt(keys::kChooseEquipmentIsOpen, 0);
    if (saved.GetInt(keys::kSessionNumber) < GAEvent::kSessionsReported)
      if (GAEvent* analytics = GAEvent::Instance(engine)) analytics->GetDateTime();
    if (!saved.HasKey(keys::kIconBoss))
      saved.SetInt(keys::kIconBoss, SaturateToInt32(int64_t{saved.GetInt(keys::kWorld)} * 5));
  }
  engine.LoadScene(SavedWorldScene(saved));
  // After the load was requested, so the test account counts from the next scene on.
  if (Test && IsTestBuild(engine)) WriteTestAccount(saved);
}

void MainMenu::WriteTestAccount(ProgressStore& saved) {
  saved.SetInt(keys::kMoney, 20000);
  saved.SetInt(keys::kProgressLevel, 55);
}

}  // namespace shackle
