// Whether an overlay picture hides everything under it: the test a frame makes before it skips the
// 3D scene under an opaque interface panel over the whole window (the loading screen).
#include <algorithm>

#include "platform/render/Render.h"

namespace shackle {

std::optional<uint32_t> FindOverlayCover(std::span<const OverlayVertex> vertices, std::span<const uint32_t> indices,
                                         std::span<const OverlayDrawCommand> commands,
                                         std::optional<uint32_t> candidate, int width, int height) {
  if (!candidate || width <= 0 || height <= 0) return std::nullopt;
  const uint32_t first = *candidate;
  if (size_t(first) + 6 > indices.size()) return std::nullopt;
  // The command drawing both triangles: plain white (no texture can make it see-through), unclipped.
  auto owner = std::find_if(commands.begin(), commands.end(), [&](const OverlayDrawCommand& c) {
    return first >= c.firstIndex && size_t(first) + 6 <= size_t(c.firstIndex) + c.indexCount;
  });
  if (owner == commands.end() || owner->texture || owner->clip) return std::nullopt;
  Vector2 corners[6];
  for (int i = 0; i < 6; ++i) {
    const uint32_t index = indices[first + uint32_t(i)];
    if (index >= vertices.size() || vertices[index].color.a < 1.0f) return std::nullopt;
    corners[i] = vertices[index].position;
  }
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (const Vector2& p : corners) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  // Each triangle is three corners of the box; the box is filled when the corners the two leave out
  // are opposite ones (both split it along the same diagonal).
  int missing[2] = {};
  for (int t = 0; t < 2; ++t) {
    int seen = 0;
    for (int i = 0; i < 3; ++i) {
      const Vector2& p = corners[t * 3 + i];
      if ((p.x != minX && p.x != maxX) || (p.y != minY && p.y != maxY)) return std::nullopt;
      seen |= 1 << ((p.x == maxX ? 1 : 0) | (p.y == maxY ? 2 : 0));
    }
    if (__builtin_popcount(unsigned(seen)) != 3) return std::nullopt;
    missing[t] = __builtin_ctz(unsigned(~seen & 15));
  }
  if ((missing[0] ^ missing[1]) != 3) return std::nullopt;
  // Every pixel's centre inside the box.
  if (minX >= 0.5f || minY >= 0.5f || maxX <= float(width) - 0.5f || maxY <= float(height) - 0.5f)
    return std::nullopt;
  return first;
}

}  // namespace shackle
