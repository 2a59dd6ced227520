// Which overlay pictures hide everything drawn before them: an opaque, plain, unclipped rectangle over
// every pixel of the target, and nothing less.
#include <gtest/gtest.h>

#include <optional>

#include "OverlayQuads.h"

namespace shackle {
namespace {

// Checks when FindOverlayCover accepts a marked picture as hiding everything below it. The first
// test varies a rectangle's extent, alpha, texture, clip flag and triangle order; the second keeps
// a good rectangle and varies the mark, the target size and the index data. Both build their lists
// with OverlayList::Quad, whose returned first index is the candidate mark.
constexpr int kWidth = 160, kHeight = 120;

std::optional<uint32_t> Cover(const OverlayList& o, std::optional<uint32_t> candidate) {
  return FindOverlayCover(o.vertices, o.indices, o.commands, candidate, kWidth, kHeight);
}

TEST(OverlayCover, OnlyAnOpaquePlainUnclippedRectangleOverEveryPixelCounts) {
  const std::array<uint32_t, 6> fan = {0, 1, 2, 0, 2, 3};
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    float alpha;
    bool textured, clipped;
    // Corners run round the rectangle, so 0 1 3 and 1 2 3 lie on opposite sides of one diagonal
    // and fill it.
    std::array<uint32_t, 6> order;
    bool covers;
  };
  const Case cases[] = {
      {"the whole target", 0, 0, kWidth, kHeight, 1, false, false, fan, true},
      {"past every edge", -30, -10, kWidth + 5, kHeight + 40, 1, false, false, fan, true},
      {"split along the other diagonal", 0, 0, kWidth, kHeight, 1, false, false, {0, 1, 3, 1, 2, 3}, true},
      {"a column of pixels short", 0, 0, kWidth - 1, kHeight, 1, false, false, fan, false},
      {"a row of pixels short", 0, 1, kWidth, kHeight, 1, false, false, fan, false},
      {"barely see-through", 0, 0, kWidth, kHeight, 0.99f, false, false, fan, false},
      {"textured", 0, 0, kWidth, kHeight, 1, true, false, fan, false},
      {"clipped", 0, 0, kWidth, kHeight, 1, false, true, fan, false},
      // Both triangles are halves of the box, cut along different diagonals: a quarter stays open.
      {"halves that leave a gap", 0, 0, kWidth, kHeight, 1, false, false, {0, 1, 2, 1, 2, 3}, false},
      {"one triangle twice", 0, 0, kWidth, kHeight, 1, false, false, {0, 1, 2, 0, 1, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayList o;
    // This takes indices 0 to 5, so the tested picture starts at index 6 and vertex 4, not at
    // zero.
    o.Quad(10, 10, 20, 20, {1, 1, 0, 1});  // something drawn before it
    const TextureId texture = c.textured ? TextureId{1, 1} : TextureId{};
    // The clip box, the target's left half, is passed in every case; only the flag tells whether
    // it applies.
    uint32_t first = o.Quad(c.x0, c.y0, c.x1, c.y1, {0.2f, 0.3f, 0.4f, c.alpha}, texture, c.clipped, 0, 0,
                            kWidth / 2, kHeight, c.order);
    EXPECT_EQ(Cover(o, first), c.covers ? std::optional<uint32_t>(first) : std::nullopt);
  }
}

TEST(OverlayCover, AMarkThatPointsElsewhereOrPastTheDataIsNoCover) {
  OverlayList o;
  uint32_t first = o.Quad(0, 0, kWidth, kHeight, {0, 0, 1, 1});
  EXPECT_EQ(Cover(o, std::nullopt), std::nullopt);
  // The mark must be a command's first index: 3 lies inside this one, 6 is past its last.
  EXPECT_EQ(Cover(o, first + 3), std::nullopt) << "the picture's second triangle and beyond";
  EXPECT_EQ(Cover(o, first + 6), std::nullopt);
  EXPECT_EQ(FindOverlayCover(o.vertices, o.indices, o.commands, first, kWidth + 1, kHeight), std::nullopt)
      << "a target wider than the picture";
  // Only four vertices exist. The damage comes last because the checks above need intact indices.
  o.indices[first + 4] = 99;  // past the vertices
  EXPECT_EQ(Cover(o, first), std::nullopt);
}

}  // namespace
}  // namespace shackle
