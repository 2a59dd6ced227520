// The revive offer's countdown: a ring that empties and the whole seconds left, so a player sees the
// offer running out before it turns into the lost panel. It starts each time its panel is shown and
// runs on game time, as the hub's own countdown does.
#pragma once

#include "level/MainGame.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class ReviveCountdown : public Component {
 public:
  double Length = MainGame::kReviveCountdown;  // seconds, the hub's countdown
  Ref<UiImage> Ring;                           // radial fill: full when shown, empty at the end
  Ref<Text> Seconds;                           // whole seconds left, rounded up: "10" ... "1", "0"

  // Seconds left of `length` once `elapsed` have gone, never below 0.
  static double Remaining(double length, double elapsed);

  void OnShown() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<ReviveCountdown>& c) {
    SHACKLE_FIELD(c, Length);
    SHACKLE_FIELD(c, Ring);
    SHACKLE_FIELD(c, Seconds);
  }

 private:
  void Show(double remaining);
  double shownAt_ = 0.0;
};

}  // namespace shackle
