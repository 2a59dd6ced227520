// Canvas scaling and registration with the interface service.
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UiService.h"

namespace shackle {

// Turns a target size into one scale, from per-axis ratios and then a content minimum, and keeps
// the canvas registered with UiService while shown.
float Canvas::ScaleFor(int targetWidth, int targetHeight) const {
  float sx = ReferenceWidth > 0 ? float(targetWidth) / ReferenceWidth : 1.0f;
  float sy = ReferenceHeight > 0 ? float(targetHeight) / ReferenceHeight : 1.0f;
  float scale = sx;
  switch (ScaleMode) {
    case CanvasScaleMode::Expand: scale = std::min(sx, sy); break;
    case CanvasScaleMode::Shrink: scale = std::max(sx, sy); break;
    case CanvasScaleMode::MatchWidthOrHeight: {
      float m = Clamp01(Match);
      // Blending logarithms lets opposite ratios cancel: sx 2 and sy 0.5 at Match 0.5 give 1, not
      // 1.25.
      scale = std::exp(std::log(sx) * (1 - m) + std::log(sy) * m);
      break;
    }
  }
  if (ContentWidth > 0 || ContentHeight > 0) {
    float cw = ContentWidth > 0 ? ContentWidth : ReferenceWidth;
    float ch = ContentHeight > 0 ? ContentHeight : ReferenceHeight;
    // With the default reference, 900 x 1200 content on a 1080 x 1080 target raises Expand's
    // 0.5625 to min(1.2, 0.9) = 0.9.
    if (cw > 0 && ch > 0) scale = std::max(scale, std::min(float(targetWidth) / cw, float(targetHeight) / ch));
  }
  return scale;
}

void Canvas::OnShown() { GetEngine().Service<UiService>().Register(this); }
void Canvas::OnHidden() {
  // Without a UiService there is no registration to undo.
  if (UiService* ui = GetEngine().FindService<UiService>()) ui->Unregister(this);
}

SHACKLE_COMPONENT(Canvas)

}  // namespace shackle
