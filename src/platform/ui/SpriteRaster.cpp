// Signed distance shapes composited with "over" into a sprite's pixels.
#include "platform/ui/SpriteRaster.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextLayout.h"

namespace shackle {

namespace {

// Turns a list of shapes into 8-bit RGBA pixels. RasterizeSprite takes the shapes in list order
// and gives each pixel centre a distance, negative inside the shape and positive outside; stars
// and arrows become polygons first. The distance becomes a coverage, PaintAt picks the colour and
// Over blends it into a float buffer shared by the shapes. Text takes its coverage from the font
// atlas instead.
constexpr float kPi = 3.14159265f;

// Shrinks the box by the corner radius, measures to that inner box, then takes the radius off
// again. For a 100 x 100 box at the origin with radius 20, the point (50, 0) gives q = (-30, 20)
// and distance 0, while the corner (0, 0) gives 28.3 - 20 = 8.3, outside.
float SdRoundRect(Vector2 p, const SpriteShape& s) {
  Vector2 half{s.width * 0.5f, s.height * 0.5f};
  Vector2 c{s.x + half.x, s.y + half.y};
  float r = std::min({s.radius, half.x, half.y});
  float qx = std::abs(p.x - c.x) - half.x + r, qy = std::abs(p.y - c.y) - half.y + r;
  float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float SdSegment(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 pa = p - a, ba = b - a;
  float len2 = ba.x * ba.x + ba.y * ba.y;
  // Clamping h keeps the nearest point between the two ends, which rounds the ends of a line. A
  // segment of zero length counts as the point a.
  float h = len2 > 0 ? std::clamp((pa.x * ba.x + pa.y * ba.y) / len2, 0.0f, 1.0f) : 0.0f;
  return (pa - ba * h).Length();
}

float SdPolygon(Vector2 p, const std::vector<Vector2>& v) {
  if (v.size() < 3) return 1e9f;
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    d = std::min(d, SdSegment(p, v[j], v[i]));
    // Even-odd test: each edge crossed by a ray towards +x flips the side. The two y values differ
    // whenever the first condition holds, so the division below cannot be by zero.
    if ((v[i].y > p.y) != (v[j].y > p.y) &&
        p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

std::vector<Vector2> StarPoints(const SpriteShape& s) {
  std::vector<Vector2> v;
  int n = std::max(3, s.points);
  for (int i = 0; i < 2 * n; ++i) {
    float r = i % 2 == 0 ? s.radius : s.radius * s.inner;
    // With y down, -90 degrees puts the first outer point at the top. Five points give ten
    // vertices 36 degrees apart, alternating between the outer and inner radius.
    float a = (s.rotation - 90.0f) * kPi / 180.0f + float(i) * kPi / float(n);
    v.push_back({s.center.x + r * std::cos(a), s.center.y + r * std::sin(a)});
  }
  return v;
}

std::vector<Vector2> ArrowPoints(const SpriteShape& s) {
  if (s.vertices.size() < 2) return {};
  Vector2 a = s.vertices[0], b = s.vertices[1];
  Vector2 d = b - a;
  float len = d.Length();
  if (len <= 0) return {};
  d = d / len;
  Vector2 n{-d.y, d.x};
  // Zero means a size derived from the arrow itself: a shaft 100 long and 8 wide gets a head 45
  // long and 19.2 wide.
  float headLength = s.headLength > 0 ? s.headLength : len * 0.45f;
  float headWidth = s.headWidth > 0 ? s.headWidth : s.lineWidth * 2.4f;
  Vector2 neck = b - d * headLength;
  float w = s.lineWidth * 0.5f, hw = headWidth * 0.5f;
  return {a + n * w, neck + n * w, neck + n * hw, b, neck - n * hw, neck - n * w, a - n * w};
}

Color PaintAt(const SpritePaint& paint, const SpriteShape& s, Vector2 p, float top, float bottom, float left,
              float right) {
  float t = 0;
  switch (paint.kind) {
    case SpritePaint::Kind::Solid: return paint.from;
    // Bounds without extent, such as the top and bottom of a level line, give t = 0 and so the
    // from colour.
    case SpritePaint::Kind::Vertical: t = bottom > top ? (p.y - top) / (bottom - top) : 0; break;
    case SpritePaint::Kind::Horizontal: t = right > left ? (p.x - left) / (right - left) : 0; break;
    case SpritePaint::Kind::Radial: {
      Vector2 c{(left + right) * 0.5f, (top + bottom) * 0.5f};
      float r = std::max(right - left, bottom - top) * 0.5f;
      t = r > 0 ? (p - c).Length() / r : 0;
      break;
    }
  }
  return Lerp(paint.from, paint.to, t);
}

void Over(float* dst, Color c, float coverage) {
  float sa = c.a * coverage;
  // Leaving here keeps oa above zero for the divisions below. Colours are stored unmultiplied by
  // alpha: half-opaque white over half-opaque black gives alpha 0.75 and grey 0.5 / 0.75 = 0.67.
  if (sa <= 0) return;
  float da = dst[3];
  float oa = sa + da * (1 - sa);
  dst[0] = (c.r * sa + dst[0] * da * (1 - sa)) / oa;
  dst[1] = (c.g * sa + dst[1] * da * (1 - sa)) / oa;
  dst[2] = (c.b * sa + dst[2] * da * (1 - sa)) / oa;
  dst[3] = oa;
}

}  // namespace

// Ratios, counts and angles (inner, points, rotation, opacity) stay as they are. Head sizes of
// zero remain zero, so ArrowPoints derives them from the scaled lengths. A new length field in
// SpriteShape must be scaled here too.
void ScaleShapes(std::vector<SpriteShape>& shapes, float factor) {
  for (SpriteShape& s : shapes) {
    s.x *= factor, s.y *= factor, s.width *= factor, s.height *= factor;
    s.radius *= factor;
    s.center = s.center * factor;
    s.radii = s.radii * factor;
    s.lineWidth *= factor;
    s.headWidth *= factor, s.headLength *= factor;
    for (Vector2& v : s.vertices) v = v * factor;
    s.textSize *= factor;
    s.outlineWidth *= factor;
  }
}

void RasterizeSprite(const std::vector<SpriteShape>& shapes, int width, int height, FontLibrary* font,
                     std::vector<uint8_t>& rgba) {
  // Starts fully transparent. Floats hold the blend until the last shape is done, so rounding to
  // bytes happens only once.
  std::vector<float> px(size_t(width) * height * 4, 0.0f);
  for (const SpriteShape& s : shapes) {
    if (s.type == SpriteShape::Type::Text) {
      // Glyphs laid out in the shape's box, centred, tinted by the fill.
      if (!font || !font->Loaded()) continue;
      TextLayoutOptions o;
      o.pixelSize = int(std::lround(s.textSize));
      o.boxWidth = s.width, o.boxHeight = s.height;
      o.alignment = TextAlignment::MiddleCenter;
      o.wrap = false;
      TextLayoutResult r;
      LayoutText(*font, DecodeUtf8(s.text), o, r);
      const std::vector<uint8_t>& atlas = font->AtlasPixels();
      int aw = font->AtlasWidth();
      for (const PlacedGlyph& g : r.glyphs) {
        for (int gy = 0; gy < g.glyph->height; ++gy)
          for (int gx = 0; gx < g.glyph->width; ++gx) {
            int x = int(s.x + g.x) + gx, y = int(s.y + g.y) + gy;
            // Glyphs may reach past the sprite, so each pixel is clipped before it is written.
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            float cov = atlas[(size_t(g.glyph->y + gy) * aw + g.glyph->x + gx) * 4 + 3] / 255.0f;
            Color c = PaintAt(s.fill, s, {float(x), float(y)}, s.y, s.y + s.height, s.x, s.x + s.width);
            c.a *= s.opacity;
            Over(&px[(size_t(y) * width + x) * 4], c, cov);
          }
      }
      continue;
    }
    std::vector<Vector2> poly;
    if (s.type == SpriteShape::Type::Star) poly = StarPoints(s);
    if (s.type == SpriteShape::Type::Arrow) poly = ArrowPoints(s);
    if (s.type == SpriteShape::Type::Polygon) poly = s.vertices;
    // Bounds for gradients.
    float left = s.x, right = s.x + s.width, top = s.y, bottom = s.y + s.height;
    if (s.type == SpriteShape::Type::Circle || s.type == SpriteShape::Type::Ring || s.type == SpriteShape::Type::Star) {
      left = s.center.x - s.radius, right = s.center.x + s.radius, top = s.center.y - s.radius,
      bottom = s.center.y + s.radius;
    } else if (s.type == SpriteShape::Type::Ellipse) {
      left = s.center.x - s.radii.x, right = s.center.x + s.radii.x, top = s.center.y - s.radii.y,
      bottom = s.center.y + s.radii.y;
    } else if (!poly.empty() || s.type == SpriteShape::Type::Line) {
      // A line has no polygon, so its bounds come from its two end points.
      const std::vector<Vector2>& pts = poly.empty() ? s.vertices : poly;
      if (!pts.empty()) {
        left = right = pts[0].x, top = bottom = pts[0].y;
        for (Vector2 v : pts)
          left = std::min(left, v.x), right = std::max(right, v.x), top = std::min(top, v.y),
          bottom = std::max(bottom, v.y);
      }
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        Vector2 p{x + 0.5f, y + 0.5f};
        float d = 1e9f;
        switch (s.type) {
          case SpriteShape::Type::Rect: d = SdRoundRect(p, s); break;
          case SpriteShape::Type::Circle: d = (p - s.center).Length() - s.radius; break;
          case SpriteShape::Type::Ellipse: {
            Vector2 q{(p.x - s.center.x) / std::max(s.radii.x, 0.01f), (p.y - s.center.y) / std::max(s.radii.y, 0.01f)};
            // q has length 1 on the edge, and the smaller radius turns the excess back into
            // pixels. With radii 40 and 20, a point 30 below the centre gives (1.5 - 1) * 20 = 10.
            d = (q.Length() - 1) * std::min(s.radii.x, s.radii.y);
            break;
          }
          // The radius runs along the middle of the band: radius 30 with width 8 covers 26 to 34.
          case SpriteShape::Type::Ring: d = std::abs((p - s.center).Length() - s.radius) - s.lineWidth * 0.5f; break;
          case SpriteShape::Type::Line:
            d = s.vertices.size() >= 2 ? SdSegment(p, s.vertices[0], s.vertices[1]) - s.lineWidth * 0.5f : 1e9f;
            break;
          case SpriteShape::Type::Star:
          case SpriteShape::Type::Polygon:
          case SpriteShape::Type::Arrow: d = SdPolygon(p, poly); break;
          case SpriteShape::Type::Text: break;
        }
        // A one-pixel ramp centred on the edge: distance -0.5 gives full coverage, 0 gives half,
        // 0.5 gives none.
        float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
        if (coverage <= 0) continue;
        float* dst = &px[(size_t(y) * width + x) * 4];
        if (s.hasFill) {
          Color c = PaintAt(s.fill, s, p, top, bottom, left, right);
          c.a *= s.opacity;
          Over(dst, c, coverage);
        }
        // Painted after the fill so that it lies on top, and also without a fill. At width 4,
        // distance -2 gives a band of 1, -4 gives 0.5 and -4.5 gives 0.
        if (s.outlineWidth > 0) {
          // The outline is the band just inside the edge.
          float band = std::clamp(0.5f - d, 0.0f, 1.0f) * std::clamp(d + s.outlineWidth + 0.5f, 0.0f, 1.0f);
          Color c = s.outlineColor;
          c.a *= s.opacity;
          Over(dst, c, band);
        }
      }
  }
  rgba.resize(px.size());
  for (size_t i = 0; i < px.size(); ++i) rgba[i] = uint8_t(std::lround(std::clamp(px[i], 0.0f, 1.0f) * 255.0f));
}

}  // namespace shackle
