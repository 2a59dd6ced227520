// The root of an interface tree: a screen-space canvas laid out in reference units (1080 x 1920
// portrait) and scaled to the render target. Its object is placed so that world positions of the
// elements under it are target pixels (origin bottom-left), which is what screen points are.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace shackle {

// How the reference size becomes target pixels:
//  Expand: scale = min(W / refW, H / refH): the whole reference rectangle is always on screen (the
//          default; a portrait layout in a landscape window keeps every panel visible).
//  Shrink: scale = max(W / refW, H / refH): the reference rectangle covers the screen.
//  MatchWidthOrHeight: scale = (W / refW)^(1 - Match) * (H / refH)^Match; Match 0 follows the width,
//          1 the height, values between blend on a log scale.
enum class CanvasScaleMode { Expand, Shrink, MatchWidthOrHeight };

class Canvas : public Component {
 public:
  float ReferenceWidth = 1080;
  float ReferenceHeight = 1920;
  CanvasScaleMode ScaleMode = CanvasScaleMode::Expand;
  float Match = 0.5f;
  // The centred part of the reference rectangle that holds what must be seen (panels and their
  // buttons), reference units; 0 keeps the whole reference on that axis. Where the window's shape is far
  // from the reference's (a square or landscape desktop window for a portrait layout), the scale grows
  // until this part just fits, rather than shrinking every panel to keep empty reference margins on
  // screen. It never makes the scale smaller than the scale mode's.
  float ContentWidth = 0;
  float ContentHeight = 0;
  // Texts under this canvas draw at no less than this many target pixels wherever their rectangle has
  // room for it, so a small window keeps them legible; 0 lets them shrink with the canvas.
  int MinTextPixels = kLegibleTextPixels;
  // The smallest size, in pixels, at which the interface's Chinese font stays readable.
  static constexpr int kLegibleTextPixels = 12;
  // Display the canvas is drawn on: only display 0 exists, so another value hides the canvas (and its
  // buttons) without switching the objects off.
  int TargetDisplay = 0;
  // Canvases draw in increasing order; ties in the order they were shown.
  int SortOrder = 0;

  // Reference units to target pixels for a target size.
  float ScaleFor(int targetWidth, int targetHeight) const;
  // The scale and size (reference units) of the last layout.
  float Scale() const { return scale_; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  bool IsDrawn() const { return TargetDisplay == 0 && IsActiveAndEnabled(); }

  void OnShown() override;
  void OnHidden() override;

  static void Describe(ClassBuilder<Canvas>& c) {
    SHACKLE_FIELD(c, ReferenceWidth);
    SHACKLE_FIELD(c, ReferenceHeight);
    SHACKLE_FIELD(c, ScaleMode);
    SHACKLE_FIELD(c, Match);
    SHACKLE_FIELD(c, ContentWidth);
    SHACKLE_FIELD(c, ContentHeight);
    SHACKLE_FIELD(c, MinTextPixels);
    SHACKLE_FIELD(c, TargetDisplay);
    SHACKLE_FIELD(c, SortOrder);
  }

 private:
  friend class UiService;
  float scale_ = 1, width_ = 0, height_ = 0;
  uint64_t shownOrder_ = 0;
};

}  // namespace shackle
