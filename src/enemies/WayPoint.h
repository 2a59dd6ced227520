// The prisoner markers: one arrow per prison, clamped to the screen edge and pointing at its marked
// prisoner while that prisoner is off screen, hidden while it is on screen, and hidden for good once the
// prison is open or the level is lost. Positions are screen pixels (origin bottom-left).
#pragma once

#include <vector>

#include "level/faces/PrisonMarkers.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class MainGame;

class WayPoint : public Component, public PrisonMarkers {
 public:
  // A prisoner nearer than this in front of the camera (or behind it) is marked on the bottom edge.
  static constexpr float kMinDepth = 4.0f;

  ObjectRef Canvas_UI;                // run time: the hub's DefaultCanvas
  std::vector<ObjectRef> AllPrison;   // the marked prisoners, one per prison
  ObjectRef Cam;                      // run time: the main camera's object
  std::vector<ObjectRef> Target;      // run time, parallel to AllPrison
  Vector2 Pos;                        // run time: the marker position being computed
  Vector3 OffSet;                     // added to a prisoner's position before projecting it
  bool PlaySignal = false;
  TemplateRef DefaultWayPoint;        // arrow pointing at the bottom edge at rotation 0
  std::vector<Ref<UiImage>> IMG_WayPoint;
  Ref<MainGame> MG;

  // The scene's marker manager (null when the scene has none).
  static WayPoint* Way_Point;

  // Registers one prisoner for a marker (the argument is a prisoner standing for its prison).
  void Search(SceneObject* Prison);
  // Creates the markers and starts updating them; calling it again starts new lists.
  void ManageWayPoint() override;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<WayPoint>& c);
};

}  // namespace shackle
