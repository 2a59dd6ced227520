// The test panel: development shortcuts to any world, any power and any ball size, on the level hub's
// "PanelTest". Every operation works only in a test build (settings.json "isTest"), and the panel hides
// itself when shown in any other build, so it cannot reach players.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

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
    c.Operation("Next", &TestPanel::Next);
    c.Operation("Exit", &TestPanel::Exit);
    c.Operation("NormalPower", &TestPanel::NormalPower);
    c.Operation("SuperPower_2Balls", &TestPanel::SuperPower_2Balls);
    c.Operation("SuperPower_LongRope", &TestPanel::SuperPower_LongRope);
    c.Operation("SuperPower_Tornado", &TestPanel::SuperPower_Tornado);
    c.Operation("SuperPower_SpeedUP", &TestPanel::SuperPower_SpeedUP);
    c.Operation("SuperPower_HideUP", &TestPanel::SuperPower_HideUP);
    c.Operation("SuperPower_Shuriken", &TestPanel::SuperPower_Shuriken);
    c.Operation("SuperPower_Laser", &TestPanel::SuperPower_Laser);
    c.Operation("Size_Ball", &TestPanel::Size_Ball);
    c.Operation("World", &TestPanel::World);
  }

 private:
  // Writes 1 to `power` (none: no power) and 0 to every other power key.
  void OnlyPower(const char* power);
  void LoadSavedWorld();
};

}  // namespace shackle
