// Fill amounts: the generated geometry covers the asked fraction (horizontal, vertical) or sweeps the
// asked angle (radial), from the asked origin; and the overlay carries it in target pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "platform/ui/UiGeometry.h"

namespace shackle::uitest {
namespace {

// Checks image geometry at two levels: most tests call BuildImageShapes directly and measure the
// polygons it fills in, and one runs whole scene frames and measures the overlay's vertices.
// ShapesArea tells how much is covered and Inside tells where, which matters because a fill of the
// right size could still start from the wrong edge. Both helpers split a polygon into triangles
// fanned out from its first point, so they need that fan to stay within the polygon.
constexpr float kPi = 3.14159265f;

// Sums signed triangle areas and drops the sign only at the end, so either winding works, but
// polygons wound in opposite directions would cancel out.
float ShapesArea(const UiShapes& s) {
  float area = 0;
  for (size_t p = 0; p < s.polygonStarts.size(); ++p) {
    // Only the starts are stored: a polygon ends where the next one begins, and the last ends with
    // the point list.
    size_t begin = s.polygonStarts[p], end = p + 1 < s.polygonStarts.size() ? s.polygonStarts[p + 1] : s.points.size();
    for (size_t i = begin + 1; i + 1 < end; ++i) {
      Vector2 a = s.points[begin].position, b = s.points[i].position, c = s.points[i + 1].position;
      area += ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
  }
  return std::abs(area);
}

bool Inside(const UiShapes& s, Vector2 q) {
  for (size_t p = 0; p < s.polygonStarts.size(); ++p) {
    size_t begin = s.polygonStarts[p], end = p + 1 < s.polygonStarts.size() ? s.polygonStarts[p + 1] : s.points.size();
    for (size_t i = begin + 1; i + 1 < end; ++i) {
      Vector2 a = s.points[begin].position, b = s.points[i].position, c = s.points[i + 1].position;
      float d1 = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
      float d2 = (c.x - b.x) * (q.y - b.y) - (c.y - b.y) * (q.x - b.x);
      float d3 = (a.x - c.x) * (q.y - c.y) - (a.y - c.y) * (q.x - c.x);
      // A point is outside when it lies to the left of one edge and to the right of another,
      // whatever the winding. Zero counts as neither, so a point on an edge is covered and probes
      // must keep clear of boundaries.
      bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
      if (!(neg && pos)) return true;
    }
  }
  return false;
}

const UiRect kRect{-100, -50, 200, 100};

TEST(UiImageFill, LinearFillsCoverTheFractionFromTheirOrigin) {
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    Vector2 inside, outside;  // a point that must be covered and one that must not
  } cases[] = {
      {FillMethod::Horizontal, 0, 0.3f, {-95, 0}, {-35, 0}},   // from the left: x up to -40
      {FillMethod::Horizontal, 1, 0.3f, {95, 0}, {35, 0}},     // from the right: x from 40
      {FillMethod::Vertical, 0, 0.25f, {0, -45}, {0, -20}},    // from the bottom: y up to -25
      {FillMethod::Vertical, 1, 0.25f, {0, 45}, {0, 20}},      // from the top
      {FillMethod::Horizontal, 0, 0.999f, {99, 0}, {99.9f, 0}},
  };
  // Shared by all the builds, so polygons left over from an earlier case would show up as extra
  // area.
  UiShapes shapes;
  for (const Case& c : cases) {
    BuildImageShapes(kRect, {}, ImageType::Filled, c.method, c.origin, true, c.amount, shapes);
    std::string what = "method " + std::to_string(int(c.method)) + " origin " + std::to_string(c.origin);
    EXPECT_NEAR(ShapesArea(shapes), 200 * 100 * c.amount, 0.5f) << what;
    EXPECT_TRUE(Inside(shapes, c.inside)) << what;
    EXPECT_FALSE(Inside(shapes, c.outside)) << what;
  }
  BuildImageShapes(kRect, {}, ImageType::Filled, FillMethod::Horizontal, 0, true, 0.0f, shapes);
  EXPECT_EQ(ShapesArea(shapes), 0.0f) << "empty fill draws nothing";
  // Without the clamp, 1.7 would give an area of 34000.
  BuildImageShapes(kRect, {}, ImageType::Filled, FillMethod::Horizontal, 0, true, 1.7f, shapes);
  EXPECT_NEAR(ShapesArea(shapes), 20000, 0.5f) << "amounts clamp to 1";
}

TEST(UiImageFill, LinearFillSamplesTheMatchingPartOfTheSprite) {
  UiSpriteArea sprite;
  sprite.u0 = 0.5f, sprite.v0 = 0.25f, sprite.u1 = 0.75f, sprite.v1 = 0.5f;
  UiShapes shapes;
  BuildImageShapes(kRect, sprite, ImageType::Filled, FillMethod::Horizontal, 0, true, 0.5f, shapes);
  // Half of the u range 0.5 to 0.75 ends at 0.5 + 0.125 = 0.625; a squeezed whole sprite would
  // reach 0.75.
  float maxU = 0;
  for (const UiPoint& p : shapes.points) maxU = std::max(maxU, p.uv.x);
  EXPECT_NEAR(maxU, 0.625f, 1e-5f) << "half the bar shows half the sprite, not a squeezed whole";
}

// Radial fills sweep amount x 360 degrees from the middle of the origin edge, clockwise unless told
// otherwise, measured in the rectangle's square frame so quarters are exact quadrants.
TEST(UiImageFill, RadialFillSweepsItsAngleFromTheOrigin) {
  struct Case {
    int origin;
    bool clockwise;
    float amount;
    float startDegrees;  // direction of the origin edge's middle, anticlockwise from +x
  } cases[] = {
      {2, true, 0.3f, 90},  {2, true, 0.8f, 90},  {0, true, 0.55f, -90}, {1, false, 0.4f, 0},
      {3, false, 0.15f, 180}, {2, false, 0.62f, 90},
  };
  // In a square the sweep angles are true angles, so the probes need no correction for the
  // rectangle's shape.
  const UiRect square{-100, -100, 200, 200};
  UiShapes shapes;
  for (const Case& c : cases) {
    BuildImageShapes(square, {}, ImageType::Filled, FillMethod::Radial360, c.origin, c.clockwise, c.amount, shapes);
    float dir = c.clockwise ? -1.0f : 1.0f;
    // Gives a probe 60 units from the centre, turned from the origin in the fill's direction. With
    // origin 2, clockwise and 0.3, the sweep is 108 degrees, from 90 to -18: the probes at 85 and
    // -13 must be covered, those at -23 and 95 must not.
    auto at = [&](float sweepDegrees) {
      float a = (c.startDegrees + dir * sweepDegrees) * kPi / 180;
      return Vector2{60 * std::cos(a), 60 * std::sin(a)};
    };
    std::string what = "origin " + std::to_string(c.origin) + " amount " + std::to_string(c.amount);
    EXPECT_TRUE(Inside(shapes, at(5))) << what;
    EXPECT_TRUE(Inside(shapes, at(c.amount * 360 - 5))) << what;
    EXPECT_FALSE(Inside(shapes, at(c.amount * 360 + 5))) << what;
    EXPECT_FALSE(Inside(shapes, at(-5))) << what << ": nothing before the origin";
  }
  // Area equals the amount at quarters, where whole quadrants of 5000 are filled. It does not in
  // general: 0.3 covers only about 0.29 of the area, so other amounts are checked by direction.
  for (float quarter : {0.25f, 0.5f, 0.75f}) {
    BuildImageShapes(kRect, {}, ImageType::Filled, FillMethod::Radial360, 2, true, quarter, shapes);
    EXPECT_NEAR(ShapesArea(shapes), 20000 * quarter, 0.5f) << quarter;
  }
}

TEST(UiImageFill, OverlayCarriesTheFilledImageInTargetPixels) {
  UiScene scene;  // 540 x 960: half the reference size
  SceneObject& bar = scene.Box("Bar", {400, 60}, {0, 0});
  auto& image = bar.AddComponent<UiImage>();
  image.Type = ImageType::Filled;
  image.FillAmount = 0.3f;
  image.Tint = {0, 1, 0, 1};
  scene.Frame();
  ASSERT_EQ(scene.ui.OverlayCommands().size(), 1u);
  // Used only until the next Frame; the check after the second one fetches the command again.
  const OverlayDrawCommand& c = scene.ui.OverlayCommands()[0];
  EXPECT_NEAR(OverlayArea(scene.ui, c.firstIndex, c.indexCount), 200 * 30 * 0.3f, 0.5f);
  float maxX = 0;
  for (const OverlayVertex& v : scene.ui.OverlayVertices()) {
    maxX = std::max(maxX, v.position.x);
    EXPECT_EQ(v.color.g, 1.0f);
  }
  // The bar is 200 px wide around x = 270, so it starts at 170 and 0.3 of it ends at 230.
  EXPECT_NEAR(maxX, 270 - 100 + 60, 0.01f);
  image.SetFillAmount(0.9f);
  scene.Frame();
  EXPECT_NEAR(OverlayArea(scene.ui, 0, scene.ui.OverlayCommands()[0].indexCount), 200 * 30 * 0.9f, 0.5f);
}

TEST(UiImageFill, SlicedImageKeepsItsCornersAndStretchesTheMiddle) {
  UiSpriteArea sprite;
  sprite.border[0] = sprite.border[1] = sprite.border[2] = sprite.border[3] = 20;
  sprite.uvBorder[0] = sprite.uvBorder[1] = sprite.uvBorder[2] = sprite.uvBorder[3] = 0.25f;
  UiShapes shapes;
  BuildImageShapes(kRect, sprite, ImageType::Sliced, FillMethod::Horizontal, 0, true, 1, shapes);
  // Stops the test here on a wrong count, because the lines below index into the first piece.
  ASSERT_EQ(shapes.polygonStarts.size(), 9u);
  // The bottom-left piece: 20 x 20 local units showing the texture's bottom-left quarter square.
  const UiPoint* p = &shapes.points[shapes.polygonStarts[0]];
  EXPECT_NEAR(p[2].position.x - p[0].position.x, 20, 1e-4f);
  EXPECT_NEAR(p[2].uv.x - p[0].uv.x, 0.25f, 1e-5f);
  // Corners 1600, edges 8800 and middle 9600 add up to the whole rectangle, so a gap or an overlap
  // would change the sum.
  EXPECT_NEAR(ShapesArea(shapes), 20000, 0.5f);
}

}  // namespace
}  // namespace shackle::uitest
