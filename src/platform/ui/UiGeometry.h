// Geometry of interface pictures in an element's local frame: plain, nine-sliced and filled
// (horizontal, vertical, radial) quads with their texture coordinates, and the batching of it all into
// the renderer's overlay vertices, indices and commands. Internal to src/platform/ui.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Render.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"

namespace shackle {

// A point of a picture's outline: local position and texture coordinate.
struct UiPoint {
  Vector2 position, uv;
};

// Convex polygons (fans) covering the visible part of a picture.
struct UiShapes {
  std::vector<UiPoint> points;
  std::vector<uint32_t> polygonStarts;  // each polygon runs to the next start (or the end)
  void Clear() { points.clear(), polygonStarts.clear(); }
  void Begin() { polygonStarts.push_back(uint32_t(points.size())); }
  void Add(Vector2 p, Vector2 uv) { points.push_back({p, uv}); }
};

// Texture coordinates of a sprite (u0, v0 top-left; u1, v1 bottom-right) and its nine-slice border
// (left, bottom, right, top) in local units and in texture units.
struct UiSpriteArea {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  float border[4] = {0, 0, 0, 0};
  float uvBorder[4] = {0, 0, 0, 0};
};

// The visible part of an image in rect (local units).
void BuildImageShapes(const UiRect& rect, const UiSpriteArea& sprite, ImageType type, FillMethod method,
                      int origin, bool clockwise, float amount, UiShapes& out);

class OverlayBuilder {
 public:
  void Clear();
  // Starts (or continues) a batch with this texture and clip.
  void Use(TextureId texture, bool clip = false, int clipX = 0, int clipY = 0, int clipW = 0, int clipH = 0);
  // Shapes through a local-to-pixels matrix.
  void AddShapes(const UiShapes& shapes, const Matrix4& toPixels, Color color);
  // One quad of local corners (x0, y0)-(x1, y1) with texture coordinates.
  void AddQuad(const Matrix4& toPixels, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1, Color color);

  std::vector<OverlayVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<OverlayDrawCommand> commands;
  // The first index of the last opaque picture over the whole screen (FindOverlayCover), if any:
  // nothing before it shows.
  std::optional<uint32_t> cover;
};

}  // namespace shackle
