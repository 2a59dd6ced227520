// The start-up controller: at start it opens the consent dialog until the player has accepted the
// terms; half a second later it prepares the saved progress for this launch (the first-launch keys
// while the tutorial has never been won) and loads the current world scene. Lives in the start-up scene.
#pragma once

#include <string>

#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

class MainMenu : public Component {
 public:
  // Seconds from start to ShowScene.
  static constexpr double kStartDelay = 0.5;

  // Test account: the launch also writes "Money" 20000 and "ProgressLevel" 55. Honoured only in a
  // test build (settings.json "isTest"), so a scene left with it on cannot hand players money.
  bool Test = false;

  // Writes this launch's keys and loads "World " + the saved "World".
  void ShowScene();

  // The test account's keys; callers check for a test build first.
  static void WriteTestAccount(ProgressStore& saved);

  void OnStart() override;

  static void Describe(ClassBuilder<MainMenu>& c) {
    SHACKLE_FIELD(c, Test);
    SHACKLE_OPERATION(c, ShowScene);
  }

 private:
  void AskForConsent();
  Routine ShowSceneLater();
};

}  // namespace shackle
