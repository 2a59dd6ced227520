// DirectionalLight: listed with the render service while shown.
#include "platform/render/DirectionalLight.h"

namespace shackle {

void DirectionalLight::OnCreate() { service_ = &GetEngine().Service<RenderService>(); }
void DirectionalLight::OnShown() {
  if (service_) service_->Register(this);
}
void DirectionalLight::OnHidden() {
  if (service_) service_->Unregister(this);
}

SHACKLE_COMPONENT(DirectionalLight)

}  // namespace shackle
