// The test panel: development shortcuts to any world, any power and any ball size, on the level hub's
// "PanelTest". Every operation works only in a test build (settings.json "isTest"), and the panel hides
// itself when shown in any other build, so it cannot reach players.
#pragma once

#include <string>

#include "platform/core/Core.h"

namespace shackle {

class TestPanel : public Component {
 public:
  // Load "World " + the saved "World".
  void Next();
  void Exit();
  // Every power key 0.
  void NormalPower();
  // One power key 1, the other six 0.
  void SuperPower_2Balls();
  void SuperPower_LongRope();
  void SuperPower_Tornado();
  void SuperPower_SpeedUP();
  void SuperPower_HideUP();
  void SuperPower_Shuriken();
  void SuperPower_Laser();
  // "Size_Ball" = Size for 0, 10, ..., 100; other values do nothing.
  void Size_Ball(int Size);
  // For 1..8: "Level" 0, "World" = World, "LengthDataPolice" = 6 (World - 1); other values do nothing.
  void World(int World);

  void OnShown() override;

  static void Describe(ClassBuilder<TestPanel>& c) {
    SHACKLE_OPERATION(c, Next);
    SHACKLE_OPERATION(c, Exit);
    SHACKLE_OPERATION(c, NormalPower);
    SHACKLE_OPERATION(c, SuperPower_2Balls);
    SHACKLE_OPERATION(c, SuperPower_LongRope);
    SHACKLE_OPERATION(c, SuperPower_Tornado);
    SHACKLE_OPERATION(c, SuperPower_SpeedUP);
    SHACKLE_OPERATION(c, SuperPower_HideUP);
    SHACKLE_OPERATION(c, SuperPower_Shuriken);
    SHACKLE_OPERATION(c, SuperPower_Laser);
    SHACKLE_OPERATION(c, Size_Ball);
    SHACKLE_OPERATION(c, World);
  }

 private:
  // Writes 1 to `power` (none: no power) and 0 to every other power key.
  void OnlyPower(const char* power);
  void LoadSavedWorld();
};

}  // namespace shackle
