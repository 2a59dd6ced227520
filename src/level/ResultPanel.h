// What the won and lost panels tell a player besides their title and buttons: which level it was (the
// HUD's "关卡 N" line of the level just played) and, on the won panel, the coins the next-level button
// pays. Filled each time the panel is shown, from the hub that shows it.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class ResultPanel : public Component {
 public:
  Ref<Text> LevelName;  // copies the HUD's level line
  ObjectRef Reward;     // the coin and its figure; hidden where the next level pays nothing (the tutorial)
  Ref<Text> RewardAmount;  // "+" and the coins of the next-level button

  void OnShown() override;

  static void Describe(ClassBuilder<ResultPanel>& c) {
    SHACKLE_FIELD(c, LevelName);
    SHACKLE_FIELD(c, Reward);
    SHACKLE_FIELD(c, RewardAmount);
  }
};

}  // namespace shackle
