// The loading screen: a run-long canvas that stays on top of the first world scene while its bar fills
// in two seconds with the "加载中" dots and the percentage, then removes itself and starts the banner
// and the music. A later duplicate destroys itself. Lives in the start-up scene.
#pragma once

#include <string>

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class LoadingScreen : public Component {
 public:
  // Share of the bar filled per second.
  static constexpr float kFillSpeed = 0.5f;
  // Seconds between two loading texts.
  static constexpr double kTextInterval = 0.5;

  int LengthLoadingText = 0;     // 0..3: which loading text shows next
  float LengthProgress = 0.0f;   // 0..1
  bool Loading = false;
  Ref<Text> Pourcentage;         // the percentage
  Ref<Text> Text_Loading;        // the loading word and its dots
  Ref<UiImage> Progress;         // the bar: fill amount = progress

  // The run's loading screen; null before it exists and once it has finished.
  static LoadingScreen* Instance(Engine& engine);

  // "加载中", "加载中.", "加载中. ." or "加载中. . ." for index 0..3 (taken modulo 4).
  static std::string LoadingText(int index);
  // The whole percentage of progress followed by "%"; from 99 on it reads "100%", so 99 never shows.
  static std::string PercentText(float progress);

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<LoadingScreen>& c) {
    SHACKLE_FIELD(c, LengthLoadingText);
    SHACKLE_FIELD(c, LengthProgress);
    SHACKLE_FIELD(c, Loading);
    SHACKLE_FIELD(c, Pourcentage);
    SHACKLE_FIELD(c, Text_Loading);
    SHACKLE_FIELD(c, Progress);
  }

 private:
  Routine LoadingTextLoop();
  void Finish();
  bool first_ = false;
};

}  // namespace shackle
