// The start-up controller: half a second after start it prepares the saved progress for this launch
// (the first-launch keys while the tutorial has never been won) and loads the current world scene.
// Lives in the start-up scene.
#pragma once

#include <string>

#include "platform/core/Core.h"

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

  void OnStart() override;

  static void Describe(ClassBuilder<MainMenu>& c) {
    SHACKLE_FIELD(c, Test);
    SHACKLE_OPERATION(c, ShowScene);
  }

 private:
  Routine ShowSceneLater();
};

}  // namespace shackle
