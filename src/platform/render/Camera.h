// The camera the scene is seen through: its object's position and rotation (looking along the object's
// forward, y up), a vertical field of view, clip planes and the post-processing it asks for (saturation
// and depth of field, driven at run time by the lost-level picture). Tag its object "MainCamera".
#pragma once

#include "platform/core/Core.h"
#include "platform/render/Render.h"
#include "platform/render/RenderService.h"

namespace shackle {

class Camera : public Component {
 public:
  float FieldOfView = 60;  // vertical, degrees
  float Near = 0.3f, Far = 1000;
  // -1 grey .. 0 normal colours (up to 1 doubles them).
  float Saturation = 0;
  // Blurs what lies away from FocusDistance (units in front of the camera); the blur grows over
  // FocusRange units up to MaxBlur pixels.
  bool DepthOfField = false;
  float FocusDistance = 10;
  float FocusRange = 3;
  float MaxBlur = 6;
  shackle::Color Background{0.53f, 0.74f, 0.86f, 1.0f};

  // The camera drawn from (RenderService::MainCamera); null when there is none.
  static Camera* Main(Engine& engine);

  // Screen points are pixels of the render target from the bottom-left, y up. WorldToScreenPoint's z is
  // the distance in front of the camera along its forward axis (negative behind it); ScreenToWorldPoint
  // takes that distance as z.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Ray ScreenPointToRay(Vector2 screen) const;
  // Pixels of the target these answers are in (the render service's target).
  int PixelWidth() const;
  int PixelHeight() const;

  void OnCreate() override;
  void OnShown() override;
  void OnHidden() override;

  static void Describe(ClassBuilder<Camera>& c) {
    SHACKLE_FIELD(c, FieldOfView);
    SHACKLE_FIELD(c, Near);
    SHACKLE_FIELD(c, Far);
    SHACKLE_FIELD(c, Saturation);
    SHACKLE_FIELD(c, DepthOfField);
    SHACKLE_FIELD(c, FocusDistance);
    SHACKLE_FIELD(c, FocusRange);
    SHACKLE_FIELD(c, MaxBlur);
    SHACKLE_FIELD(c, Background);
  }

  Camera() = default;
  Camera(const Camera& other)
      : Component(other), FieldOfView(other.FieldOfView), Near(other.Near), Far(other.Far),
        Saturation(other.Saturation), DepthOfField(other.DepthOfField), FocusDistance(other.FocusDistance),
        FocusRange(other.FocusRange), MaxBlur(other.MaxBlur), Background(other.Background) {}

 private:
  friend class RenderService;
  // Sends position, rotation, lens and post-processing to the server.
  void Push(RenderServer& server) const;
  float Aspect() const;
  float TanHalfFov() const;

  RenderService* service_ = nullptr;
  RenderListSlot listSlot_;
};

}  // namespace shackle
