// Picture geometry and overlay batching.
#include "platform/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace shackle {

namespace {

// Cuts a picture's rectangle into textured polygons, then gathers polygons into shared vertex and
// index lists split into draw commands. BuildImageShapes works in the rectangle's own space;
// AddShapes and AddQuad transform points by a matrix and append them to the latest command. Use
// opens a new command when the texture or clip changes, so it has to be called before the geometry
// it applies to. Rectangles have y going up while v goes down the texture, which is why bottom
// edges are paired with v1.
Vector2 UvAt(const UiRect& r, const UiSpriteArea& s, Vector2 p) {
  float fx = r.width != 0 ? (p.x - r.x) / r.width : 0;
  float fy = r.height != 0 ? (p.y - r.y) / r.height : 0;
  return {s.u0 + (s.u1 - s.u0) * fx, s.v1 + (s.v0 - s.v1) * fy};  // v runs down the texture
}

void AddRect(UiShapes& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
  // Drops pieces without area: a sliced picture with only a left border yields two pieces, not
  // nine.
  if (x1 <= x0 || y1 <= y0) return;
  out.Begin();
  out.Add({x0, y0}, {u0, v0});
  out.Add({x1, y0}, {u1, v0});
  out.Add({x1, y1}, {u1, v1});
  out.Add({x0, y1}, {u0, v1});
}

// Point where a ray from the centre at `angle` (radians, in the rectangle's normalised square frame)
// leaves the rectangle.
Vector2 EdgePoint(const UiRect& r, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  // Dividing by the larger component pushes the direction out to the square's edge: 0 degrees
  // gives the middle of the right edge, 45 degrees the top right corner. The larger one is at
  // least about 0.707, so it can't be zero.
  float m = std::max(std::abs(c), std::abs(s));
  Vector2 centre = r.Center();
  return {centre.x + c / m * r.width * 0.5f, centre.y + s / m * r.height * 0.5f};
}

}  // namespace

void BuildImageShapes(const UiRect& rect, const UiSpriteArea& s, ImageType type, FillMethod method, int origin,
                      bool clockwise, float amount, UiShapes& out) {
  out.Clear();
  amount = Clamp01(amount);
  float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  if (type == ImageType::Sliced && (s.border[0] > 0 || s.border[1] > 0 || s.border[2] > 0 || s.border[3] > 0)) {
    // Nine pieces: corners keep their size, edges and centre stretch. A rectangle smaller than the
    // borders shrinks them in proportion.
    float l = s.border[0], b = s.border[1], rr = s.border[2], t = s.border[3];
    // Borders of 30 and 30 in a width of 40 are scaled by 2/3 to 20 each, leaving no centre. The
    // test for a positive sum prevents a division by zero when the width is negative.
    float kx = l + rr > rect.width && l + rr > 0 ? rect.width / (l + rr) : 1.0f;
    float ky = b + t > rect.height && b + t > 0 ? rect.height / (b + t) : 1.0f;
    l *= kx, rr *= kx, b *= ky, t *= ky;
    float xs[4] = {x0, x0 + l, x1 - rr, x1}, ys[4] = {y0, y0 + b, y1 - t, y1};
    // Texture coordinates of the same cuts.
    float us[4] = {s.u0, s.u0 + s.uvBorder[0], s.u1 - s.uvBorder[2], s.u1};
    // Listed from bottom to top like ys, so v starts at v1 and decreases.
    float vs[4] = {s.v1, s.v1 - s.uvBorder[1], s.v0 + s.uvBorder[3], s.v0};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) AddRect(out, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]);
    return;
  }
  // Also takes sliced pictures without borders. A full amount ends here too, so the radial code
  // below deals only with sweeps of less than a full turn.
  if (type != ImageType::Filled || amount >= 1.0f) {
    AddRect(out, x0, y0, x1, y1, s.u0, s.v1, s.u1, s.v0);
    return;
  }
  if (amount <= 0.0f) return;
  if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
    bool horizontal = method == FillMethod::Horizontal;
    bool fromEnd = origin == 1;  // right, or top
    float a0 = x0, a1 = x1, b0 = y0, b1 = y1;
    if (horizontal) {
      if (fromEnd) a0 = x1 - rect.width * amount;
      else a1 = x0 + rect.width * amount;
    } else {
      if (fromEnd) b0 = y1 - rect.height * amount;
      else b1 = y0 + rect.height * amount;
    }
    // Texture coordinates come from the cut corners, so the picture is cropped and not squeezed:
    // an amount of 0.25 from the left shows the left quarter of the texture.
    Vector2 uvA = UvAt(rect, s, {a0, b0}), uvB = UvAt(rect, s, {a1, b1});
    AddRect(out, a0, b0, a1, b1, uvA.x, uvA.y, uvB.x, uvB.y);
    return;
  }
  // Radial: a fan from the centre, starting at the middle of the origin edge and sweeping
  // amount * 360 degrees (clockwise by default), measured in the rectangle's normalised square so a
  // quarter fill covers exactly one quadrant of any rectangle.
  constexpr float kPi = 3.14159265f;
  // Origins 0, 1 and 2 are the bottom, right and top edges; any other value is the left.
  float startDegrees = origin == 0 ? -90.0f : origin == 1 ? 0.0f : origin == 2 ? 90.0f : 180.0f;
  float sweep = amount * 2 * kPi * (clockwise ? -1.0f : 1.0f);
  float start = startDegrees * kPi / 180.0f, end = start + sweep;
  Vector2 centre = rect.Center();
  // The centre must be the first point, because AddShapes builds every triangle from a polygon's
  // first point.
  out.Begin();
  out.Add(centre, UvAt(rect, s, centre));
  Vector2 p = EdgePoint(rect, start);
  out.Add(p, UvAt(rect, s, p));
  // Corners lie at odd multiples of 45 degrees; add each one the sweep passes.
  float step = kPi / 4;
  if (!clockwise) {
    // Finds the first corner after the start: from the bottom, -90 degrees, k is -1 and the angle
    // -45, the bottom right corner. Without the corners the outline would cut straight across
    // them.
    float k = std::floor((start - step) / (2 * step)) + 1;
    for (float a = (2 * k + 1) * step; a < end - 1e-5f; a += 2 * step) {
      if (a <= start + 1e-5f) continue;
      Vector2 c = EdgePoint(rect, a);
      out.Add(c, UvAt(rect, s, c));
    }
  } else {
    // The mirror of the case above: from the top, 90 degrees, k is 1 and the first corner is at 45
    // degrees.
    float k = std::ceil((start + step) / (2 * step)) - 1;
    // The small margin leaves out a corner that coincides with the end, which is added after the
    // loop: an eighth of a turn from the top ends exactly at 45 degrees.
    for (float a = (2 * k - 1) * step; a > end + 1e-5f; a -= 2 * step) {
      if (a >= start - 1e-5f) continue;
      Vector2 c = EdgePoint(rect, a);
      out.Add(c, UvAt(rect, s, c));
    }
  }
  Vector2 e = EdgePoint(rect, end);
  out.Add(e, UvAt(rect, s, e));
}

void OverlayBuilder::Clear() {
  vertices.clear();
  indices.clear();
  commands.clear();
  cover.reset();
}

void OverlayBuilder::Use(TextureId texture, bool clip, int clipX, int clipY, int clipW, int clipH) {
  if (!commands.empty()) {
    OverlayDrawCommand& last = commands.back();
    // Clip rectangles are compared only when clipping is on; otherwise their values don't matter
    // and mustn't split the batch.
    bool same = last.texture == texture && last.clip == clip &&
                (!clip || (last.clipX == clipX && last.clipY == clipY && last.clipWidth == clipW &&
                           last.clipHeight == clipH));
    if (same) return;
    // Replaces a command that never received geometry, so switching state twice in a row leaves no
    // empty draw.
    if (last.indexCount == 0) commands.pop_back();
  }
  OverlayDrawCommand c;
  c.texture = texture;
  c.firstIndex = uint32_t(indices.size());
  c.clip = clip, c.clipX = clipX, c.clipY = clipY, c.clipWidth = clipW, c.clipHeight = clipH;
  commands.push_back(c);
}

void OverlayBuilder::AddShapes(const UiShapes& shapes, const Matrix4& m, Color color) {
  // Guarantees a command for the index counts below, even if Use was never called.
  if (commands.empty()) Use({});
  for (size_t p = 0; p < shapes.polygonStarts.size(); ++p) {
    uint32_t begin = shapes.polygonStarts[p];
    uint32_t end = p + 1 < shapes.polygonStarts.size() ? shapes.polygonStarts[p + 1] : uint32_t(shapes.points.size());
    // Fewer than three points make no triangle; skipping also keeps stray vertices out of the
    // list.
    if (end - begin < 3) continue;
    uint32_t base = uint32_t(vertices.size());
    for (uint32_t i = begin; i < end; ++i) {
      Vector3 w = m.MultiplyPoint({shapes.points[i].position.x, shapes.points[i].position.y, 0});
      vertices.push_back({{w.x, w.y}, shapes.points[i].uv, color});
    }
    // Five points give three triangles: 0-1-2, 0-2-3 and 0-3-4, offset by base because the vertex
    // list is shared by all shapes.
    for (uint32_t i = 1; i + 1 < end - begin; ++i) {
      indices.push_back(base);
      indices.push_back(base + i);
      indices.push_back(base + i + 1);
      commands.back().indexCount += 3;
    }
  }
}

void OverlayBuilder::AddQuad(const Matrix4& m, float x0, float y0, float x1, float y1, float u0, float v0,
                             float u1, float v1, Color color) {
  if (commands.empty()) Use({});
  uint32_t base = uint32_t(vertices.size());
  Vector3 a = m.MultiplyPoint({x0, y0, 0}), b = m.MultiplyPoint({x1, y0, 0});
  Vector3 c = m.MultiplyPoint({x1, y1, 0}), d = m.MultiplyPoint({x0, y1, 0});
  vertices.push_back({{a.x, a.y}, {u0, v0}, color});
  vertices.push_back({{b.x, b.y}, {u1, v0}, color});
  vertices.push_back({{c.x, c.y}, {u1, v1}, color});
  vertices.push_back({{d.x, d.y}, {u0, v1}, color});
  // Two triangles share the diagonal from the first to the third corner, so the four vertices must
  // be stored in order around the outline.
  const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  indices.insert(indices.end(), quad, quad + 6);
  commands.back().indexCount += 6;
}

}  // namespace shackle
