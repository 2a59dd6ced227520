// An offscreen picture of the sponsor card over an empty game: the shade darkens the game, the panel
// and its header show their colours, the countdown digit is drawn in ink; once the card is closed the
// game shows again. Skips (saying why) where no GL context or no Chinese font can be had.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ViewTestSupport.h"
#include "platform/outside/SponsorCardView.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

namespace shackle::testing_support {
namespace {

constexpr Color kSky{0.53f, 0.74f, 0.86f, 1};

int Byte(float channel) { return int(channel * 255.0f + 0.5f); }

// Within `tolerance` (0..255) of a colour on every channel.
bool Near(Image::Pixel p, Color c, int tolerance) {
  return std::abs(p.r - Byte(c.r)) <= tolerance && std::abs(p.g - Byte(c.g)) <= tolerance &&
         std::abs(p.b - Byte(c.b)) <= tolerance;
}

std::string Describe(Image::Pixel p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

TEST(SponsorCardScreenshot, TheCardShowsItsPanelHeaderAndCountdownOverADarkenedGame) {
  constexpr int W = OutsideScene::kWidth, H = OutsideScene::kHeight;
  RenderDeviceOptions options;
  options.width = W, options.height = H;
  options.headless = true;
  std::string error;
  std::unique_ptr<RenderDevice> device = RenderDevice::Create(options, error);
  if (!device) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  OutsideScene scene(true);
  RenderService& render = scene.engine.Service<RenderService>();
  render.UseDevice(device.get());
  struct Release {
    RenderService& render;
    ~Release() { render.UseDevice(nullptr); }
  } release{render};
  render.Server().SetClearColor(kSky);
  if (!scene.ui.Fonts().Loaded()) GTEST_SKIP() << "no Chinese font";

  auto shoot = [&](Image& shot) {
    ASSERT_TRUE(render.Server().Draw()) << render.Server().LastError();
    ASSERT_TRUE(render.Server().ReadPixels(&shot));
  };
  scene.outside.Services().TqAds().OpenAd("extra_kwpd", nullptr);
  scene.Frame();
  Image shot;
  shoot(shot);
  if (const char* dir = std::getenv("SHACKLE_SHOT_DIR"))
    render.Server().SaveScreenshotPng(std::string(dir) + "/sponsor-card.png", error);

  // At 540 x 960 a reference unit is half a pixel: the 860 x 1100 panel spans x 55..485, y 205..755,
  // its 200-unit header the top 100 px of it; the countdown badge is centred at (270, 445).
  const Color shade = Lerp(kSky, Color::Black(), SponsorCardView::kShadeColor.a);
  EXPECT_TRUE(Near(shot.PixelAtScreen(20, 20), shade, 8)) << "the game is darkened: " << Describe(shot.PixelAtScreen(20, 20));
  EXPECT_TRUE(Near(shot.PixelAtScreen(520, 900), shade, 8)) << Describe(shot.PixelAtScreen(520, 900));
  EXPECT_TRUE(Near(shot.PixelAtScreen(70, 705), SponsorCardView::kHeaderColor, 6))
      << "header: " << Describe(shot.PixelAtScreen(70, 705));
  EXPECT_TRUE(Near(shot.PixelAtScreen(70, 500), SponsorCardView::kPanelColor, 6))
      << "panel: " << Describe(shot.PixelAtScreen(70, 500));
  // The title is white on the header, the digit ink on the panel.
  int white = 0, ink = 0, inkOutside = 0;
  for (int y = 665; y < 745; ++y)
    for (int x = 150; x < 390; ++x) white += Near(shot.PixelAtScreen(x, y), Color::White(), 40);
  for (int y = 405; y < 485; ++y)
    for (int x = 230; x < 310; ++x) ink += Near(shot.PixelAtScreen(x, y), SponsorCardView::kInkColor, 40);
  for (int y = 405; y < 485; ++y)
    for (int x = 60; x < 140; ++x) inkOutside += Near(shot.PixelAtScreen(x, y), SponsorCardView::kInkColor, 40);
  EXPECT_GT(white, 400) << "the title's glyphs";
  EXPECT_GT(ink, 150) << "the countdown digit";
  EXPECT_EQ(inkOutside, 0) << "no ink where the panel is empty";

  // Closed: the game shows again as it was.
  ASSERT_TRUE(scene.ui.FindButtonBoundTo(SponsorCardView::kCloseOperation)->Press());
  scene.Frame();
  shoot(shot);
  for (auto [x, y] : {std::pair{20, 20}, std::pair{70, 705}, std::pair{270, 445}})
    EXPECT_TRUE(Near(shot.PixelAtScreen(x, y), kSky, 3)) << x << ", " << y << ": " << Describe(shot.PixelAtScreen(x, y));
}

}  // namespace
}  // namespace shackle::testing_support
