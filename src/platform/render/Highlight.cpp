// Highlight: keeps one server highlight in step with the renderers under its object.
#include "platform/render/Highlight.h"

#include "platform/render/MeshRenderer.h"

namespace shackle {

void Highlight::SetStyle(shackle::Color color, float widthPixels) {
  OutlineColor = color;
  Width = widthPixels;
  pushedColor_ = color;
  pushedWidth_ = widthPixels;
  if (service_) service_->Server().SetHighlightStyle(handle_, color, widthPixels);
}

// Hidden renderers are listed too: the server skips invisible instances, so a part shown later is
// outlined without waiting for the next gather.
void Highlight::Gather(const SceneObject& object) {
  for (const auto& component : object.Components())
    if (auto* renderer = dynamic_cast<const MeshRenderer*>(component.get()))
      if (renderer->Handle()) scratch_.push_back(renderer->Handle());
  for (const SceneObject* child : object.Children()) Gather(*child);
}

void Highlight::Refresh() {
  if (!service_ || !handle_) return;
  // Fields set straight after AddComponent (or by hand) reach the server here.
  if (!(OutlineColor == pushedColor_) || Width != pushedWidth_) SetStyle(OutlineColor, Width);
  scratch_.clear();
  Gather(Object());
  if (scratch_ != instances_) {
    instances_.swap(scratch_);
    service_->Server().SetHighlightInstances(handle_, instances_);
  }
}

void Highlight::OnCreate() { service_ = &GetEngine().Service<RenderService>(); }

void Highlight::OnShown() {
  if (!service_) return;
  instances_.clear();
  handle_ = service_->Server().CreateHighlight({}, OutlineColor, Width);
  pushedColor_ = OutlineColor;
  pushedWidth_ = Width;
  Refresh();
}

void Highlight::OnHidden() {
  if (!service_) return;
  service_->Server().DestroyHighlight(handle_);
  handle_ = {};
  instances_.clear();
}

void Highlight::OnLateFrame() { Refresh(); }

SHACKLE_COMPONENT(Highlight)

}  // namespace shackle
