// A text on the interface, drawn from the Chinese-capable font: size in reference units, colour,
// nine alignments, wrapping at the rectangle's width, and best fit (the largest size between
// MinSize and MaxSize that fits the rectangle).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/ui/TextLayout.h"

namespace shackle {

class Text : public Component {
 public:
  std::string Content;
  int FontSize = 40;
  Color Tint = Color::White();
  TextAlignment Alignment = TextAlignment::MiddleCenter;
  bool Wrap = true;
  bool BestFit = false;
  int MinSize = 10;
  int MaxSize = 80;
  float LineSpacing = 1.0f;
  bool RaycastTarget = false;

  void SetText(const std::string& text) { Content = text; }
  const std::string& GetText() const { return Content; }
  void SetColor(Color color) { Tint = color; }
  // The size used by the last layout (FontSize, or the best fit), reference units.
  int ShownFontSize() const { return shownSize_; }
  // Lines and block size of the last layout (reference units).
  int ShownLines() const { return shownLines_; }
  Vector2 ShownSize() const { return shownBlock_; }

  static void Describe(ClassBuilder<Text>& c) {
    c.Field("Text", &Text::Content);
    SHACKLE_FIELD(c, FontSize);
    c.Field("Color", &Text::Tint);
    SHACKLE_FIELD(c, Alignment);
    SHACKLE_FIELD(c, Wrap);
    SHACKLE_FIELD(c, BestFit);
    SHACKLE_FIELD(c, MinSize);
    SHACKLE_FIELD(c, MaxSize);
    SHACKLE_FIELD(c, LineSpacing);
    SHACKLE_FIELD(c, RaycastTarget);
  }

 private:
  friend class UiService;
  // The last layout as quads in local units, reused while nothing that shapes it changes (most texts
  // stay the same for many frames).
  struct GlyphQuad {
    float x0, y0, x1, y1, u0, v0, u1, v1;
  };
  struct LayoutCache {
    std::string content;
    float boxWidth = -1, boxHeight = -1, pixelsPerUnit = 0, lineSpacing = 0;
    int fontSize = 0, minSize = 0, maxSize = 0, floorPixels = 0, atlasGeneration = 0;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = false, bestFit = false;
    std::vector<GlyphQuad> quads;
  };
  int shownSize_ = 0, shownLines_ = 0;
  Vector2 shownBlock_;
  LayoutCache cache_;
};

}  // namespace shackle
