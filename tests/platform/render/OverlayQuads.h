// Screen overlay data for the renderer's tests: rectangles in target pixels, each its own command.
#pragma once

#include <array>
#include <vector>

#include "platform/render/Render.h"

namespace shackle {

struct OverlayList {
  std::vector<OverlayVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<OverlayDrawCommand> commands;
  // A rectangle from (x0, y0) to (x1, y1) pixels, uv 0..1 with v = 0 at its top. Its two triangles
  // name its corners (0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left) in `order`. Returns
  // its first index.
  uint32_t Quad(float x0, float y0, float x1, float y1, Color color, TextureId texture = {}, bool clip = false,
                int cx = 0, int cy = 0, int cw = 0, int ch = 0, std::array<uint32_t, 6> order = {0, 1, 2, 0, 2, 3}) {
    uint32_t base = uint32_t(vertices.size());
    vertices.push_back({{x0, y0}, {0, 1}, color});
    vertices.push_back({{x1, y0}, {1, 1}, color});
    vertices.push_back({{x1, y1}, {1, 0}, color});
    vertices.push_back({{x0, y1}, {0, 0}, color});
    OverlayDrawCommand c;
    c.texture = texture;
    c.firstIndex = uint32_t(indices.size());
    c.indexCount = 6;
    c.clip = clip;
    c.clipX = cx, c.clipY = cy, c.clipWidth = cw, c.clipHeight = ch;
    for (uint32_t i : order) indices.push_back(base + i);
    commands.push_back(c);
    return c.firstIndex;
  }
  void Send(RenderServer& server) const { server.SetOverlay(vertices, indices, commands); }
};

}  // namespace shackle
