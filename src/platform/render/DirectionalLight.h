// The scene's sun: shines along its object's forward axis with a colour and an intensity, and sets the
// ambient light that lifts the shaded sides. One light is used (the first shown).
#pragma once

#include "platform/core/Core.h"
#include "platform/render/RenderService.h"

namespace shackle {

class DirectionalLight : public Component {
 public:
  shackle::Color LightColor = shackle::Color::White();
  float Intensity = 1;
  shackle::Color Ambient{0.35f, 0.35f, 0.4f, 1};

  // The direction the light travels in the world (its object's forward).
  Vector3 Direction() const { return Object().Forward(); }

  void OnCreate() override;
  void OnShown() override;
  void OnHidden() override;

  static void Describe(ClassBuilder<DirectionalLight>& c) {
    c.Field("Color", &DirectionalLight::LightColor);
    SHACKLE_FIELD(c, Intensity);
    SHACKLE_FIELD(c, Ambient);
  }

  DirectionalLight() = default;
  DirectionalLight(const DirectionalLight& other)
      : Component(other), LightColor(other.LightColor), Intensity(other.Intensity), Ambient(other.Ambient) {}

 private:
  friend class RenderService;
  void Push(RenderServer& server) const {
    server.SetDirectionalLight(Direction(), LightColor, Intensity);
    server.SetAmbient(Ambient);
  }

  RenderService* service_ = nullptr;
  RenderListSlot listSlot_;
};

}  // namespace shackle
