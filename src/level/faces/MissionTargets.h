// What the level hub asks of the daily-missions screen: today's target of each mission. The screen
// role implements it on the missions panel object; the hub never includes the screens' folder, which
// sits above this one.
#pragma once

namespace shackle {

class MissionTargets {
 public:
  virtual ~MissionTargets() = default;
  // The target of `mission` (0 short, 1 medium, 2 long) in mission set `set` (the saved
  // "LengthOfMissions"); false when the screen holds no target for it.
  virtual bool TargetOf(int mission, int set, int& target) const = 0;
};

}  // namespace shackle
