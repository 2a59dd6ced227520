// SpriteRenderer: one server sprite per component, visible while the component is shown.
#include "platform/render/SpriteRenderer.h"

namespace shackle {

// Works before OnCreate and after OnDestroy too: with no service_ the colour is only stored, and
// OnCreate hands it to the new sprite.
void SpriteRenderer::SetColor(shackle::Color color) {
  color_ = color;
  if (service_) service_->Server().SetSpriteColor(handle_, color);
}

void SpriteRenderer::SetTexture(TextureId texture) {
  texture_ = texture;
  if (service_) service_->Server().SetSpriteTexture(handle_, texture);
}

// Offset passes through the whole transform, so it turns and scales with the object. Size takes
// only the x and y scale: Size (2, 1) at scale (3, 2, 5) gives 6 by 2.
void SpriteRenderer::Push(RenderServer& server) const {
  const SceneObject& o = Object();
  Vector3 scale = o.LossyScale();
  server.SetSpritePosition(handle_, o.TransformPoint(Offset));
  server.SetSpriteSize(handle_, {Size.x * scale.x, Size.y * scale.y});
}

void SpriteRenderer::OnCreate() {
  service_ = &GetEngine().Service<RenderService>();
  RenderServer& server = service_->Server();
  handle_ = server.CreateSprite(Object().TransformPoint(Offset), Size, color_, texture_);
  // Stays hidden until OnShown, so a component created but not yet shown draws nothing.
  server.SetSpriteVisible(handle_, false);
}

void SpriteRenderer::OnShown() {
  if (!service_) return;
  // Placed before it turns visible, as the object may have moved since OnCreate.
  Push(service_->Server());
  service_->Server().SetSpriteVisible(handle_, true);
  service_->Register(this);
}

void SpriteRenderer::OnHidden() {
  if (!service_) return;
  service_->Server().SetSpriteVisible(handle_, false);
  service_->Unregister(this);
}

void SpriteRenderer::OnDestroy() {
  if (!service_) return;
  service_->Unregister(this);
  service_->Server().DestroySprite(handle_);
  handle_ = {};
  service_ = nullptr;
}

SHACKLE_COMPONENT(SpriteRenderer)

}  // namespace shackle
