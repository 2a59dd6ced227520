// What the level hub asks of the prisoner markers (the screen-edge arrows pointing at each prison's
// prisoner). The marker role implements it; the hub finds it with Engine::FindComponent<PrisonMarkers>().
#pragma once

namespace shackle {

class PrisonMarkers {
 public:
  virtual ~PrisonMarkers() = default;
  // Play started: create the markers and start updating them.
  virtual void ManageWayPoint() = 0;
};

}  // namespace shackle
