// An offscreen picture of a small panel: a filled bar, a sprite and a Chinese text drawn by the
// renderer as the overlay, checked by pixels. Skips (saying why) where no GL context can be made.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace shackle::uitest {
namespace {

constexpr int kWidth = 270, kHeight = 480;  // a quarter of the reference size

std::unique_ptr<RenderDevice> OffscreenDevice(std::string& error) {
  RenderDeviceOptions o;
  o.width = kWidth, o.height = kHeight;
  o.headless = true;
  return RenderDevice::Create(o, error);
}

TEST(UiScreenshot, APanelShowsItsBarFillItsSpriteAndItsText) {
  std::string error;
  std::unique_ptr<RenderDevice> device = OffscreenDevice(error);
  if (!device) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  UiScene s(kWidth, kHeight);
  RenderService& render = s.engine.Service<RenderService>();
  render.UseDevice(device.get());
  render.Server().SetClearColor({0, 0, 0, 1});
  if (!s.ui.Fonts().Loaded()) GTEST_SKIP() << "no Chinese font";

  // Panel: a bar filled to 0.3 along the top, a coin, a white text in the lower half.
  SceneObject& panel = s.Box("Panel", {1000, 1800}, {0, 0});
  SceneObject& bar = s.Element("Bar", {0, 1}, {0, 1}, {0, 1}, {1000, 100}, {0, 0}, &panel);
  auto& fill = bar.AddComponent<UiImage>();
  fill.Type = ImageType::Filled;
  fill.FillAmount = 0.3f;
  fill.Tint = {0, 1, 0, 1};
  SceneObject& coin = s.Box("Coin", {400, 400}, {0, 200}, &panel);
  coin.AddComponent<UiImage>().Sprite = "coin";
  SceneObject& label = s.Box("Label", {1000, 300}, {0, -500}, &panel);
  auto& text = label.AddComponent<Text>();
  text.Content = "加载中. . .";
  text.FontSize = 160;
  text.Tint = Color::White();
  s.Frame();
  ASSERT_TRUE(render.Server().Draw()) << render.Server().LastError();
  Image shot;
  ASSERT_TRUE(render.Server().ReadPixels(&shot));

  // The bar: 1000 units = 250 px wide from x = 10; green up to 0.3 of it, black after.
  // The panel's top is (1920 - 1800) / 2 / 4 = 15 px below the target's top; the bar is 25 px tall.
  int barY = kHeight - 15 - 12;
  int greenEnd = 0;
  for (int x = 0; x < kWidth; ++x)
    if (shot.PixelAtScreen(x, barY).g > 200) greenEnd = x;
  EXPECT_NEAR(greenEnd, 10 + 250 * 0.3f, 2.5f) << "the fill shows 0.3 of the bar";
  EXPECT_LT(shot.PixelAtScreen(10 + 200, barY).g, 30);
  // The coin's middle is gold.
  auto c = shot.PixelAtScreen(kWidth / 2 + 10, kHeight / 2 + 50 + 10);
  EXPECT_GT(c.r, 180);
  EXPECT_GT(c.g, 120);
  EXPECT_LT(c.b, 120);
  // The text: bright pixels in the label's rectangle, none just outside it.
  int lit = 0, stray = 0;
  int labelCentreY = kHeight / 2 - 125;
  for (int y = labelCentreY - 37; y <= labelCentreY + 37; ++y)
    for (int x = 10; x < kWidth - 10; ++x) lit += shot.PixelAtScreen(x, y).r > 128;
  for (int y = labelCentreY - 60; y < labelCentreY - 45; ++y)
    for (int x = 10; x < kWidth - 10; ++x) stray += shot.PixelAtScreen(x, y).r > 128;
  EXPECT_GT(lit, 300) << "the glyphs are drawn";
  EXPECT_EQ(stray, 0);
  if (const char* dir = std::getenv("SHACKLE_SHOT_DIR")) render.Server().SaveScreenshotPng(std::string(dir) + "/ui-panel.png", error);
}

// A plain opaque panel over the whole screen (the loading screen's background) lets the frame skip the
// 3D scene under it; a panel that leaves some of the screen showing, or lets it show through, does not.
TEST(UiScreenshot, OnlyAnOpaquePanelOverTheWholeScreenSkipsTheSceneUnderIt) {
  std::string error;
  std::unique_ptr<RenderDevice> device = OffscreenDevice(error);
  if (!device) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  struct Case {
    const char* name;
    Vector2 anchorMax;
    Color tint;
    const char* sprite;
    bool covers;
  };
  const Case cases[] = {
      {"opaque over the whole screen", {1, 1}, {0.17f, 0.23f, 0.33f, 1}, "", true},
      {"the left half", {0.5f, 1}, {0.17f, 0.23f, 0.33f, 1}, "", false},
      {"see-through", {1, 1}, {0.17f, 0.23f, 0.33f, 0.5f}, "", false},
      {"a sprite, which may have holes", {1, 1}, Color::White(), "coin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene s(kWidth, kHeight);
    RenderService& render = s.engine.Service<RenderService>();
    render.UseDevice(device.get());
    SceneObject& background = s.Element("Background", {0, 0}, c.anchorMax, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& image = background.AddComponent<UiImage>();
    image.Tint = c.tint;
    image.Sprite = c.sprite;
    s.Element("Title", {0.4f, 0.4f}, {0.6f, 0.6f}, {0.5f, 0.5f}, {0, 0}, {0, 0}).AddComponent<UiImage>().Tint = {
        1, 1, 0, 1};
    s.Frame();
    ASSERT_TRUE(render.Server().Draw()) << render.Server().LastError();
    EXPECT_EQ(render.Server().Stats().sceneCovered, c.covers);
    Image shot;
    ASSERT_TRUE(render.Server().ReadPixels(&shot));
    EXPECT_EQ(shot.PixelAtScreen(kWidth / 2, kHeight / 2).b, 0) << "the panel over it is drawn";
    render.UseDevice(nullptr);
  }
}

}  // namespace
}  // namespace shackle::uitest
