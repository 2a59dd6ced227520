// A picture on the interface: a sprite of the sprite library by name (none: a plain rectangle) tinted
// by a colour, drawn simple, nine-sliced (sprites whose recipe gives a border) or filled: a fill amount
// 0..1 shows that fraction horizontally, vertically or as a radial sweep (a bar, a timer).
// Registered for data as "Image" (shackle::Image is the renderer's pixel buffer).
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace shackle {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a fill starts. Horizontal: Left / Right; vertical: Bottom / Top (as 0 / 1); radial: the edge
// the sweep starts from.
enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class UiImage : public Component {
 public:
  std::string Sprite;
  Color Tint = Color::White();
  ImageType Type = ImageType::Simple;
  FillMethod Method = FillMethod::Horizontal;
  // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
  // Radial: 0 bottom, 1 right, 2 top, 3 left.
  int Origin = 0;
  bool Clockwise = true;
  float FillAmount = 1.0f;
  bool PreserveAspect = false;
  // Takes pointer presses (and blocks what lies under it).
  bool RaycastTarget = true;

  void SetSprite(const std::string& name) { Sprite = name; }
  void SetColor(Color color) { Tint = color; }
  void SetFillAmount(float amount) { FillAmount = Clamp01(amount); }

  static void Describe(ClassBuilder<UiImage>& c) {
    SHACKLE_FIELD(c, Sprite);
    c.Field("Color", &UiImage::Tint);
    SHACKLE_FIELD(c, Type);
    c.Field("FillMethod", &UiImage::Method);
    c.Field("FillOrigin", &UiImage::Origin);
    c.Field("FillClockwise", &UiImage::Clockwise);
    SHACKLE_FIELD(c, FillAmount);
    SHACKLE_FIELD(c, PreserveAspect);
    SHACKLE_FIELD(c, RaycastTarget);
  }
};

}  // namespace shackle
