// What the level hub, the officers and the props ask of the follow camera. The camera role implements it;
// callers find it with Engine::FindComponent<CameraCues>() and skip it in a scene without one.
#pragma once

namespace shackle {

class CameraCues {
 public:
  virtual ~CameraCues() = default;
  // The view narrows back to its normal field of view (a chase ended).
  virtual void StartZoomIn() = 0;
  // The view widens while someone runs after the prisoner.
  virtual void StartZoomOut() = 0;
  // A short shake: a blast or a burst wall.
  virtual void ShowShake() = 0;
  // The lost-level picture: slow motion, tilt and zoom, grey, blur.
  virtual void Wasted() = 0;
};

}  // namespace shackle
