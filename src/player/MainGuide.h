// The first level's guide: two steps shown with texts and pointing hands. First the guard must be
// knocked out (a wall blocks the way to the prison meanwhile); after a short pause in which the prisoner
// stands frozen and the wall disappears, the prison's bricks flash between two colours until it opens.
#pragma once

#include <vector>

#include "platform/core/Core.h"

namespace shackle {

class MainGuide : public Component {
 public:
  static constexpr double kPauseSeconds = 1.5;   // from the guard going down to the second step
  static constexpr double kSignalSeconds = 0.5;  // between two flash steps

  // ---- Fields, in the order the scene editor lists them ----
  ObjectRef Prison;                      // the prison to break (carries Prison)
  ObjectRef Police;                      // the guard to knock out (carries Police)
  ObjectRef Wall;                        // blocks the way until the guard is down
  ObjectRef Character;                   // run time: the object tagged "Character"
  std::vector<ObjectRef> Hand;           // pointing hands: 0 first step, 1 second step
  std::vector<ObjectRef> TextGuide;      // texts: 0 first step, 1 second step, 2 during the pause
  std::vector<ObjectRef> AllBrickPrison; // the prison's bricks that flash (each with a MeshRenderer)
  bool ChangeColors = false;             // run time: the second colour comes next
  bool DisabledWall = false;             // run time: the first step is done
  bool ActiveSignalColors = false;       // run time: the flashing has started
  std::vector<Color> SignalColors;       // the two flash colours

  // Stops the prisoner where he stands, whatever the joystick says.
  void FreezeCharacter();
  // Lets him move again.
  void UnFreezeCharacter();
  // One flash step of the prison's bricks; calls itself again after half a second until it opens.
  void Signal();

  void OnCreate() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<MainGuide>& c);

 private:
  Routine Pause();
  bool GuardDown() const;
  bool PrisonOpen() const;
  static void Show(const ObjectRef& object, bool shown);
  static void ShowEntry(const std::vector<ObjectRef>& list, size_t index, bool shown);
};

}  // namespace shackle
