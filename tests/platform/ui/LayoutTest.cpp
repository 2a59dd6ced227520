// Layout: anchors, pivots and sizes become target-pixel rectangles at several target sizes; the
// canvas scale rules; code that moves an element keeps its place.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace shackle::uitest {
namespace {

void ExpectRect(UiRect r, float x, float y, float w, float h, const std::string& what) {
  EXPECT_NEAR(r.x, x, 0.01f) << what;
  EXPECT_NEAR(r.y, y, 0.01f) << what;
  EXPECT_NEAR(r.width, w, 0.01f) << what;
  EXPECT_NEAR(r.height, h, 0.01f) << what;
}

TEST(UiLayout, CanvasScaleRulesForPortraitAndLandscapeTargets) {
  Canvas c;
  struct Case {
    CanvasScaleMode mode;
    float match;
    int w, h;
    float scale;
  } cases[] = {
      {CanvasScaleMode::Expand, 0, 540, 960, 0.5f},      // the reference shape: every rule agrees
      {CanvasScaleMode::Expand, 0, 1280, 720, 0.375f},   // landscape: the height limits
      {CanvasScaleMode::Shrink, 0, 1280, 720, 1280.0f / 1080},
      {CanvasScaleMode::MatchWidthOrHeight, 0, 1280, 720, 1280.0f / 1080},
      {CanvasScaleMode::MatchWidthOrHeight, 1, 1280, 720, 0.375f},
      {CanvasScaleMode::MatchWidthOrHeight, 0.5f, 1280, 720, std::sqrt(1280.0f / 1080 * 0.375f)},
  };
  for (const Case& k : cases) {
    c.ScaleMode = k.mode;
    c.Match = k.match;
    EXPECT_NEAR(c.ScaleFor(k.w, k.h), k.scale, 1e-4f) << int(k.mode) << " " << k.w << "x" << k.h;
  }
}

// A canvas with a content part: small, square and landscape windows scale up until the content part
// just fits, instead of keeping the whole portrait reference (and its empty margins) on screen; the
// reference's own shape and larger portrait windows keep the plain rule.
TEST(UiLayout, TheContentPartFitsTheWindowAndNeverShrinksTheScale) {
  Canvas c;
  c.ContentHeight = 1500;
  struct Case {
    CanvasScaleMode mode;
    int w, h;
    float scale;
  } cases[] = {
      {CanvasScaleMode::Expand, 540, 960, 0.5f},          // the default window: as without a content part
      {CanvasScaleMode::Expand, 1080, 1920, 1.0f},
      {CanvasScaleMode::Expand, 540, 1400, 0.5f},         // a tall phone: the width limits both rules
      {CanvasScaleMode::Expand, 300, 300, 0.2f},          // 1500 units tall in 300 pixels
      {CanvasScaleMode::Expand, 480, 270, 0.18f},
      {CanvasScaleMode::Expand, 640, 360, 0.24f},
      {CanvasScaleMode::Expand, 1920, 1080, 0.72f},
      {CanvasScaleMode::Expand, 3000, 1600, 1600.0f / 1500},
      {CanvasScaleMode::Shrink, 1280, 720, 1280.0f / 1080},  // already above the content fit: kept
  };
  for (const Case& k : cases) {
    c.ScaleMode = k.mode;
    float s = c.ScaleFor(k.w, k.h);
    std::string at = std::to_string(k.w) + "x" + std::to_string(k.h);
    EXPECT_NEAR(s, k.scale, 1e-4f) << at;
    if (k.mode == CanvasScaleMode::Expand) {
      EXPECT_LE(1080 * s, k.w + 0.01f) << "the content part's width is on screen at " << at;
      EXPECT_LE(1500 * s, k.h + 0.01f) << "the content part's height is on screen at " << at;
    }
  }
  c.ContentHeight = 0;
  c.ScaleMode = CanvasScaleMode::Expand;
  EXPECT_NEAR(c.ScaleFor(300, 300), 300.0f / 1920, 1e-5f) << "no content part: the whole reference fits";
}

// One tree laid out at two target sizes: corner-anchored, stretched and nested rectangles.
TEST(UiLayout, AnchorsAndPivotsGiveTheSamePlacesInReferenceUnitsAtTwoSizes) {
  // Expand: scale = min(w / 1080, h / 1920); the canvas covers the whole target, so a landscape
  // target gives a canvas wider than the reference.
  struct Size {
    int w, h;
    float scale;
  } sizes[] = {{540, 960, 0.5f}, {1280, 720, 0.375f}};
  for (const Size& s : sizes) {
    UiScene scene(s.w, s.h);
    // Bottom-left corner, pivot bottom-left, 200 x 100, 10 units in from both edges.
    SceneObject& corner = scene.Element("Corner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 10});
    // Top-right corner, pivot top-right.
    SceneObject& topRight = scene.Element("TopRight", {1, 1}, {1, 1}, {1, 1}, {300, 150}, {-20, -30});
    // Stretched across the width, 100 units tall, at the top.
    SceneObject& bar = scene.Element("Bar", {0, 1}, {1, 1}, {0.5f, 1}, {-40, 100}, {0, 0});
    // A child centred in the bar, half its width.
    SceneObject& inner = scene.Element("Inner", {0.25f, 0}, {0.75f, 1}, {0.5f, 0.5f}, {0, -20}, {0, 0}, &bar);
    scene.Frame();
    float k = s.scale, top = float(s.h), canvasWidth = float(s.w) / k, barWidth = canvasWidth - 40;
    std::string at = std::to_string(s.w) + "x" + std::to_string(s.h);
    ExpectRect(corner.GetComponent<RectTransform>()->PixelRect(), 10 * k, 10 * k, 200 * k, 100 * k, "corner " + at);
    ExpectRect(topRight.GetComponent<RectTransform>()->PixelRect(), float(s.w) - (20 + 300) * k, top - (30 + 150) * k,
               300 * k, 150 * k, "top right " + at);
    ExpectRect(bar.GetComponent<RectTransform>()->PixelRect(), 20 * k, top - 100 * k, barWidth * k, 100 * k, "bar " + at);
    ExpectRect(inner.GetComponent<RectTransform>()->PixelRect(), (20 + barWidth * 0.25f) * k, top - 90 * k,
               barWidth * 0.5f * k, 80 * k, "inner " + at);
    // World positions are target pixels: the corner's pivot sits at its rectangle's bottom-left.
    EXPECT_NEAR(corner.Position().x, 10 * k, 0.01f) << at;
    EXPECT_NEAR(corner.Position().y, 10 * k, 0.01f) << at;
  }
}

TEST(UiLayout, ResizingTheTargetKeepsAnchoredElementsAnchored) {
  UiScene scene(540, 960);
  SceneObject& topRight = scene.Element("TopRight", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {0, 0});
  scene.Frame();
  EXPECT_NEAR(topRight.GetComponent<RectTransform>()->PixelRect().x + 50, 540, 0.01f);
  scene.engine.Service<RenderService>().SetHeadlessSize(1080, 1920);
  scene.Frame();
  UiRect r = topRight.GetComponent<RectTransform>()->PixelRect();
  EXPECT_NEAR(r.x + r.width, 1080, 0.01f);
  EXPECT_NEAR(r.y + r.height, 1920, 0.01f);
  EXPECT_NEAR(r.width, 100, 0.01f);
}

TEST(UiLayout, MovingAnElementByItsTransformUpdatesTheAnchoredPosition) {
  UiScene scene;
  SceneObject& box = scene.Box("Box", {100, 100}, {0, 0});
  scene.Frame();
  EXPECT_NEAR(box.Position().x, 270, 0.01f);
  // A screen point in target pixels (how the prisoner markers are placed).
  box.SetPosition({100, 200, 0});
  scene.Frame();
  auto* rt = box.GetComponent<RectTransform>();
  EXPECT_NEAR(rt->PixelRect().Center().x, 100, 0.01f);
  EXPECT_NEAR(rt->PixelRect().Center().y, 200, 0.01f);
  EXPECT_NEAR(rt->AnchoredPosition.x, (100 - 270) / 0.5f, 0.01f);
  EXPECT_NEAR(rt->AnchoredPosition.y, (200 - 480) / 0.5f, 0.01f);
  rt->SetAnchoredPosition({0, 100});
  EXPECT_NEAR(box.Position().y, 480 + 50, 0.01f) << "SetAnchoredPosition moves at once";
}

TEST(UiLayout, AnInstantiatedCopyPlacedByCodeKeepsThatPlaceAndAnUnplacedOneTakesItsAnchors) {
  UiScene scene;
  SceneObject& proto = scene.engine.CreatePrototype("Coin");
  auto& rt = proto.AddComponent<RectTransform>();
  rt.SizeDelta = {60, 60};
  rt.AnchoredPosition = {100, 0};
  scene.Frame();  // the canvas is laid out, as it is when the game spawns coins
  SceneObject& placed = scene.engine.Instantiate(proto, {50, 60, 0}, {}, scene.canvasObject);
  SceneObject& unplaced = scene.engine.Instantiate(proto, scene.canvasObject);
  scene.Frame();
  EXPECT_NEAR(placed.Position().x, 50, 0.01f);
  EXPECT_NEAR(placed.Position().y, 60, 0.01f);
  EXPECT_NEAR(unplaced.Position().x, 270 + 100 * 0.5f, 0.01f);
  EXPECT_NEAR(unplaced.Position().y, 480, 0.01f);
}

TEST(UiLayout, ScaledAndRotatedElementsReportTheirPixelBounds) {
  UiScene scene;
  SceneObject& box = scene.Box("Box", {200, 100}, {0, 0});
  box.SetLocalScale({2, 2, 1});
  scene.Frame();
  ExpectRect(box.GetComponent<RectTransform>()->PixelRect(), 270 - 100, 480 - 50, 200, 100, "scaled");
  box.SetLocalScale({1, 1, 1});
  box.SetLocalEulerAngles({0, 0, 90});
  scene.Frame();
  ExpectRect(box.GetComponent<RectTransform>()->PixelRect(), 270 - 25, 480 - 50, 50, 100, "turned");
}

TEST(UiLayout, CanvasOnAnotherDisplayIsNeitherDrawnNorPressed) {
  UiScene scene;
  SceneObject& box = scene.Box("Box", {200, 200}, {0, 0});
  box.AddComponent<UiImage>();
  scene.Frame();
  EXPECT_FALSE(scene.ui.OverlayCommands().empty());
  EXPECT_EQ(scene.ui.HitTest({270, 480}), &box);
  scene.canvas->TargetDisplay = 1;
  scene.Frame();
  EXPECT_TRUE(scene.ui.OverlayCommands().empty());
  EXPECT_EQ(scene.ui.HitTest({270, 480}), nullptr);
}

}  // namespace
}  // namespace shackle::uitest

namespace shackle::uitest {
namespace {

TEST(UiLayout, AMaskClipsItsChildrenWhenDrawnAndWhenPressed) {
  UiScene scene;  // half scale
  SceneObject& list = scene.Box("List", {400, 400}, {0, 0});
  list.AddComponent<RectMask>();
  SceneObject& item = scene.Box("Item", {400, 200}, {0, 250}, &list);  // half of it above the list
  item.AddComponent<UiImage>();
  SceneObject& inner = scene.Box("Inner", {200, 200}, {0, 0}, &item);
  inner.AddComponent<RectMask>();
  inner.AddComponent<UiImage>();
  SceneObject& outside = scene.Box("Outside", {100, 100}, {400, 0});
  outside.AddComponent<UiImage>();
  scene.Frame();
  const auto& commands = scene.ui.OverlayCommands();
  ASSERT_EQ(commands.size(), 3u);
  // The list: 200 x 200 px centred at (270, 480).
  EXPECT_TRUE(commands[0].clip);
  EXPECT_EQ(commands[0].clipX, 170);
  EXPECT_EQ(commands[0].clipY, 380);
  EXPECT_EQ(commands[0].clipWidth, 200);
  EXPECT_EQ(commands[0].clipHeight, 200);
  // The inner mask clips to the overlap of both: its 100 x 100 px square at y 492.5..592.5 cut at 580.
  EXPECT_TRUE(commands[1].clip);
  EXPECT_EQ(commands[1].clipY + commands[1].clipHeight, 580);
  EXPECT_FALSE(commands[2].clip) << "a sibling after the list is not clipped";
  // The item shows above the list's top edge (y > 580) but is clipped there: presses pass through.
  EXPECT_EQ(scene.ui.HitTest({270 - 80, 590}), nullptr);
  EXPECT_EQ(scene.ui.HitTest({270 - 80, 560}), &item);
}

}  // namespace
}  // namespace shackle::uitest

namespace shackle::uitest {
namespace {

// Code often sizes an element right after making it, before any layout has run.
TEST(UiLayout, SizeSetBeforeTheFirstLayoutIsTheSizeLaidOut) {
  UiScene scene(540, 960);
  SceneObject& point = scene.Element("Point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0});
  SceneObject& stretched = scene.Element("Stretched", {0, 0}, {1, 0}, {0.5f, 0}, {-40, 100}, {0, 0});
  point.GetComponent<RectTransform>()->SetSize({300, 80});
  scene.Frame();
  ExpectRect(point.GetComponent<RectTransform>()->Rect(), -150, -40, 300, 80, "point-anchored");
  stretched.GetComponent<RectTransform>()->SetSize({500, 60});
  scene.Frame();
  EXPECT_NEAR(stretched.GetComponent<RectTransform>()->Rect().width, 500, 0.01f);
  EXPECT_NEAR(stretched.GetComponent<RectTransform>()->Rect().height, 60, 0.01f);
}

}  // namespace
}  // namespace shackle::uitest
