// A flat picture in the world that always faces the camera (the rocket's warning sign): a size in units,
// scaled by its object's scale, a colour with alpha, and optionally a texture.
#pragma once

#include "platform/core/Core.h"
#include "platform/render/Render.h"
#include "platform/render/RenderService.h"

namespace shackle {

class SpriteRenderer : public Component {
 public:
  Vector2 Size{1, 1};
  Vector3 Offset;  // in the object's space

  shackle::Color Color() const { return color_; }
  void SetColor(shackle::Color color);
  // A texture made on the server (none: a plain quad in the colour).
  void SetTexture(TextureId texture);
  TextureId Texture() const { return texture_; }
  SpriteId Handle() const { return handle_; }

  void OnCreate() override;
  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<SpriteRenderer>& c) {
    SHACKLE_FIELD(c, Size);
    SHACKLE_FIELD(c, Offset);
    c.Field("Color", &SpriteRenderer::color_);
  }

  SpriteRenderer() = default;
  SpriteRenderer(const SpriteRenderer& other)
      : Component(other), Size(other.Size), Offset(other.Offset), color_(other.color_), texture_(other.texture_) {}

 private:
  friend class RenderService;
  void Push(RenderServer& server) const;

  shackle::Color color_ = shackle::Color::White();
  TextureId texture_;
  RenderService* service_ = nullptr;
  SpriteId handle_;
  RenderListSlot listSlot_;
};

}  // namespace shackle
