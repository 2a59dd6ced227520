// Lines and glyph placement of a text in a box: explicit line breaks, wrapping at spaces (or between
// any two Chinese characters), the nine alignments and best fit. Works in pixels of the glyphs'
// raster size. Internal to src/platform/ui.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/FontLibrary.h"

namespace shackle {

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

struct PlacedGlyph {
  const Glyph* glyph = nullptr;
  float x = 0, y = 0;  // the bitmap's top-left, pixels from the box's top-left, y down
};

struct TextLayoutResult {
  std::vector<PlacedGlyph> glyphs;
  float width = 0, height = 0;  // the laid-out block
  int lines = 0;
  int pixelSize = 0;
  bool fits = true;             // within the box (wrapping on: height; off: width and height)
};

struct TextLayoutOptions {
  int pixelSize = 14;
  float boxWidth = 0, boxHeight = 0;  // pixels
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1.0f;
};

void LayoutText(FontLibrary& font, const std::u32string& text, const TextLayoutOptions& options,
                TextLayoutResult& out);
// The widest line of a text, pixels (no wrapping).
float MeasureTextWidth(FontLibrary& font, const std::u32string& text, int pixelSize);
// Largest size in [minSize, maxSize] whose layout fits the box (minSize when none does).
int BestFitSize(FontLibrary& font, const std::u32string& text, TextLayoutOptions options, int minSize, int maxSize);

}  // namespace shackle
