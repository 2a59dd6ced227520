// Text layout: greedy line filling with break opportunities after spaces and around CJK characters.
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace shackle {

namespace {

// Breaks text into lines and places its glyphs in a box. BreakLines measures characters through
// the font and yields index ranges with widths; LayoutText aligns those ranges and emits glyph
// positions, while MeasureTextWidth needs only the widths. BestFitSize repeats the whole layout at
// different sizes and reads the fits flag.
bool IsWide(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x3000 && c <= 0x303F);
}

struct Line {
  size_t begin = 0, end = 0;  // characters [begin, end), trailing spaces excluded
  float width = 0;
};

// A character without a glyph takes no room, in step with LayoutText, which skips it without
// moving the pen.
float Advance(FontLibrary& font, char32_t c, int size) {
  const Glyph* g = font.GetGlyph(c, size);
  return g ? g->advance : 0.0f;
}

void BreakLines(FontLibrary& font, const std::u32string& text, int size, float maxWidth, bool wrap,
                std::vector<Line>& lines) {
  lines.clear();
  size_t lineBegin = 0;
  float width = 0;
  size_t lastBreak = SIZE_MAX;  // characters before it stay on this line
  float widthAtBreak = 0;
  // Reads lineBegin, so it must run before lineBegin moves to the next line. Trailing spaces leave
  // both the range and the width, which keeps centred and right-aligned lines true.
  auto finish = [&](size_t end, float w) {
    size_t e = end;
    while (e > lineBegin && text[e - 1] == U' ') w -= Advance(font, text[--e], size);
    lines.push_back({lineBegin, e, std::max(0.0f, w)});
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == U'\n') {
      finish(i, width);
      lineBegin = i + 1, width = 0, lastBreak = SIZE_MAX;
      continue;
    }
    float a = Advance(font, c, size);
    // A space never starts a wrap, and i > lineBegin leaves at least one character on each wrapped
    // line. With advances of 10 and a width of 35, "ab cd" overflows at c, breaks after the space
    // and ends as "ab" and "cd"; "abcd" has no break point and is cut before d.
    if (wrap && maxWidth > 0 && width + a > maxWidth + 0.01f && i > lineBegin && c != U' ') {
      size_t breakAt = lastBreak != SIZE_MAX && lastBreak > lineBegin ? lastBreak : i;
      float w = breakAt == i ? width : widthAtBreak;
      finish(breakAt, w);
      lineBegin = breakAt;
      while (lineBegin < text.size() && text[lineBegin] == U' ') ++lineBegin;
      width = 0;
      // Characters between the break and i move to the new line, so their widths are summed again.
      for (size_t k = lineBegin; k < i; ++k) width += Advance(font, text[k], size);
      lastBreak = SIZE_MAX;
    }
    width += a;
    if (c == U' ' || IsWide(c) || (i + 1 < text.size() && IsWide(text[i + 1]))) {
      lastBreak = i + 1;
      widthAtBreak = width;
    }
  }
  // Runs even for empty text or after a final newline, so there is always at least one line.
  finish(text.size(), width);
}

}  // namespace

void LayoutText(FontLibrary& font, const std::u32string& text, const TextLayoutOptions& options,
                TextLayoutResult& out) {
  out.glyphs.clear();
  out.width = out.height = 0;
  out.lines = 0;
  out.pixelSize = options.pixelSize;
  out.fits = true;
  // The outputs are already reset and fits is true, so BestFitSize then ends at its largest size.
  if (!font.Loaded()) return;
  int size = std::max(1, options.pixelSize);
  std::vector<Line> lines;
  BreakLines(font, text, size, options.boxWidth, options.wrap, lines);
  FontMetrics m = font.Metrics(size);
  float lineHeight = m.lineHeight * options.lineSpacing;
  // Line spacing stretches only the steps between baselines, so a single line has the same height
  // at any spacing.
  float blockHeight = lines.empty() ? 0 : (m.ascender - m.descender) + lineHeight * float(lines.size() - 1);
  float widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  out.width = widest;
  out.height = blockHeight;
  out.lines = int(lines.size());
  out.fits = blockHeight <= options.boxHeight + 0.5f && (options.wrap || widest <= options.boxWidth + 0.5f);

  // Relies on the enum running row by row, three columns each: value 5 is column 2 (right), row 1
  // (middle).
  int column = int(options.alignment) % 3, row = int(options.alignment) / 3;
  float top = row == 0 ? 0 : row == 1 ? (options.boxHeight - blockHeight) * 0.5f : options.boxHeight - blockHeight;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float left = column == 0 ? 0 : column == 1 ? (options.boxWidth - l.width) * 0.5f : options.boxWidth - l.width;
    // Whole-pixel baselines keep glyph rows on the pixel grid.
    float baseline = std::round(top + m.ascender + lineHeight * float(li));
    float pen = std::round(left);
    for (size_t i = l.begin; i < l.end; ++i) {
      const Glyph* g = font.GetGlyph(text[i], size);
      if (!g) continue;
      // Glyphs without pixels emit nothing but still advance the pen.
      if (g->width > 0) out.glyphs.push_back({g, pen + float(g->bearingX), baseline - float(g->bearingY)});
      pen += g->advance;
    }
  }
}

float MeasureTextWidth(FontLibrary& font, const std::u32string& text, int pixelSize) {
  std::vector<Line> lines;
  BreakLines(font, text, std::max(1, pixelSize), 0, false, lines);
  float widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  return widest;
}

int BestFitSize(FontLibrary& font, const std::u32string& text, TextLayoutOptions options, int minSize, int maxSize) {
  if (maxSize < minSize) std::swap(minSize, maxSize);
  int lo = std::max(1, minSize), hi = std::max(lo, maxSize), best = lo;
  TextLayoutResult scratch;
  // Binary search, which expects every size below a fitting one to fit too. From 10 to 80 it tries
  // 45 first and, if that fails, 27. If nothing fits, the smallest size is returned.
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    options.pixelSize = mid;
    LayoutText(font, text, options, scratch);
    if (scratch.fits) best = mid, lo = mid + 1;
    else hi = mid - 1;
  }
  return best;
}

}  // namespace shackle
