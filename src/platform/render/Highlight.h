// A coloured silhouette drawn around every mesh renderer of its object and its children, seen through
// whatever stands in front (the caged prisoners). Added and removed at run time; while its object is
// hidden nothing is outlined.
#pragma once

#include <vector>

#include "platform/core/Core.h"
#include "platform/render/Render.h"
#include "platform/render/RenderService.h"

namespace shackle {

class Highlight : public Component {
 public:
  shackle::Color OutlineColor = kDefaultHighlightColor;
  float Width = kDefaultHighlightWidth;  // pixels

  void SetStyle(shackle::Color color, float widthPixels);
  HighlightId Handle() const { return handle_; }
  // The mesh instances outlined at the last refresh.
  const std::vector<MeshInstanceId>& Outlined() const { return instances_; }
  // Gathers the renderers again and sends changed fields (done every late frame, so parts shown or added
  // later are outlined and a colour set after AddComponent is used).
  void Refresh();

  void OnCreate() override;
  void OnShown() override;
  void OnHidden() override;
  void OnLateFrame() override;

  static void Describe(ClassBuilder<Highlight>& c) {
    c.Field("Color", &Highlight::OutlineColor);
    SHACKLE_FIELD(c, Width);
  }

  Highlight() = default;
  Highlight(const Highlight& other) : Component(other), OutlineColor(other.OutlineColor), Width(other.Width) {}

 private:
  void Gather(const SceneObject& object);

  RenderService* service_ = nullptr;
  HighlightId handle_;
  shackle::Color pushedColor_;
  float pushedWidth_ = 0;
  std::vector<MeshInstanceId> instances_, scratch_;
};

}  // namespace shackle
