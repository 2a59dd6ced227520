// Canvas scaling and registration with the interface service.
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UiService.h"

namespace shackle {

float Canvas::ScaleFor(int targetWidth, int targetHeight) const {
  float sx = ReferenceWidth > 0 ? float(targetWidth) / ReferenceWidth : 1.0f;
  float sy = ReferenceHeight > 0 ? float(targetHeight) / ReferenceHeight : 1.0f;
  switch (ScaleMode) {
    case CanvasScaleMode::Expand: return std::min(sx, sy);
    case CanvasScaleMode::Shrink: return std::max(sx, sy);
    case CanvasScaleMode::MatchWidthOrHeight: {
      float m = Clamp01(Match);
      return std::exp(std::log(sx) * (1 - m) + std::log(sy) * m);
    }
  }
  return sx;
}

void Canvas::OnShown() { GetEngine().Service<UiService>().Register(this); }
void Canvas::OnHidden() {
  if (UiService* ui = GetEngine().FindService<UiService>()) ui->Unregister(this);
}

SHACKLE_COMPONENT(Canvas)

}  // namespace shackle
