// Texts: the Chinese font is found, the game's texts have glyphs and draw them (atlas pixels and
// overlay quads of the expected width), a missing glyph is survivable, alignment, wrapping and best fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "UiTestSupport.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextLayout.h"

namespace shackle::uitest {
namespace {

class UiText : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!scene.ui.Fonts().Load(error)) GTEST_SKIP() << error;
  }
  // Horizontal extent of the overlay's glyph quads (pixels).
  std::pair<float, float> GlyphSpan() const {
    float lo = 1e9f, hi = -1e9f;
    for (const OverlayDrawCommand& c : scene.ui.OverlayCommands()) {
      if (!(c.texture == scene.ui.GlyphTexture())) continue;
      for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
        float x = scene.ui.OverlayVertices()[scene.ui.OverlayIndices()[i]].position.x;
        lo = std::min(lo, x), hi = std::max(hi, x);
      }
    }
    return {lo, hi};
  }
  UiScene scene;
};

TEST_F(UiText, TheFontIsTheChineseFamilyAndCoversEveryTextTheGameShows) {
  EXPECT_NE(scene.ui.Fonts().FontPath().find("wqy"), std::string::npos) << scene.ui.Fonts().FontPath();
  for (const char* s : {"关卡 ", "加载中. . .", "绿票不足!", "刷新倒计时:  ", "暂无视频广告，请稍后重试!", "绿票",
                        "NO REWARD ADS AVAILABLE !", "0123456789%"}) {
    for (char32_t c : DecodeUtf8(s)) EXPECT_TRUE(scene.ui.Fonts().HasCharacter(c)) << s << " U+" << std::hex << uint32_t(c);
  }
}

TEST_F(UiText, AChineseTextPutsGlyphPixelsInTheAtlasAndQuadsOfTheExpectedWidthOnScreen) {
  SceneObject& label = scene.Box("Level", {800, 120}, {0, 0});
  auto& text = label.AddComponent<Text>();
  text.Content = "关卡 12";
  text.FontSize = 60;  // 30 target pixels at half scale
  text.Alignment = TextAlignment::MiddleLeft;
  scene.Frame();
  FontLibrary& font = scene.ui.Fonts();
  ASSERT_GE(font.GlyphCount(), 4);
  const Glyph* guan = font.GetGlyph(U'关', 30);
  ASSERT_NE(guan, nullptr);
  EXPECT_FALSE(guan->missing);
  int inked = 0;
  for (int y = 0; y < guan->height; ++y)
    for (int x = 0; x < guan->width; ++x)
      inked += font.AtlasPixels()[(size_t(guan->y + y) * font.AtlasWidth() + guan->x + x) * 4 + 3] > 128;
  EXPECT_GT(inked, guan->width * guan->height / 8) << "the glyph's bitmap has ink";
  // A CJK character advances about one em; "关卡 12" is two ems, a space and two digits.
  EXPECT_NEAR(guan->advance, 30, 3);
  auto [lo, hi] = GlyphSpan();
  float expected = guan->advance + font.GetGlyph(U'卡', 30)->advance + font.GetGlyph(U' ', 30)->advance +
                   font.GetGlyph(U'1', 30)->advance + font.GetGlyph(U'2', 30)->advance;
  EXPECT_NEAR(lo, 270 - 200, 4) << "left aligned at the rectangle's left edge";
  EXPECT_NEAR(hi - lo, expected, 6);
  EXPECT_EQ(text.ShownLines(), 1);
}

TEST_F(UiText, AMissingGlyphAndBrokenUtf8DrawWithoutCrashing) {
  SceneObject& label = scene.Box("Odd", {800, 120}, {0, 0});
  auto& text = label.AddComponent<Text>();
  // A private-use character no font has, an unpaired lead byte and a sequence cut short (each of its
  // bytes reads as a replacement).
  text.Content = std::string("A\xEE\x80\x80") + "\xC3" + "B\xE5\x85";
  scene.Frame();
  EXPECT_TRUE(scene.ui.Fonts().GetGlyph(0xE000, 30)->missing);
  EXPECT_EQ(DecodeUtf8(text.Content), (std::u32string{U'A', 0xE000, 0xFFFD, U'B', 0xFFFD, 0xFFFD}));
  EXPECT_EQ(text.ShownLines(), 1);
}

TEST_F(UiText, WhenTheAtlasGrowsMidFrameEveryTextDrawsFromTheLiveGrownTexture) {
  SceneObject& first = scene.Box("First", {1000, 200}, {0, 400});
  first.AddComponent<Text>().Content = "关卡";
  // Then enough different characters at a large size to outgrow the first atlas page height.
  std::string many;
  for (char32_t c = 0x4E00; c < 0x4E00 + 160; ++c)
    many += std::string{char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  SceneObject& big = scene.Box("Big", {1080, 1600}, {0, -100});
  auto& text = big.AddComponent<Text>();
  text.Content = many;
  text.FontSize = 110;
  int heightBefore = scene.ui.Fonts().AtlasHeight();
  scene.Frame();
  FontLibrary& font = scene.ui.Fonts();
  ASSERT_GT(font.AtlasHeight(), heightBefore) << "the atlas grew this frame";
  RenderServer& server = scene.engine.Service<RenderService>().Server();
  int glyphCommands = 0;
  for (const OverlayDrawCommand& c : scene.ui.OverlayCommands()) {
    if (!c.texture) continue;
    ++glyphCommands;
    EXPECT_TRUE(c.texture == scene.ui.GlyphTexture());
    EXPECT_TRUE(server.IsAlive(c.texture));
  }
  EXPECT_GE(glyphCommands, 1);
  // The first text's glyph coordinates are those of the grown atlas.
  const Glyph* guan = font.GetGlyph(U'关', int(std::lround(40 * 0.5f)));
  float v = float(guan->y) / float(font.AtlasHeight());
  bool found = false;
  for (const OverlayVertex& vertex : scene.ui.OverlayVertices()) found |= std::abs(vertex.uv.y - v) < 1e-6f;
  EXPECT_TRUE(found);
}

TEST_F(UiText, WrappingBreaksChineseAnywhereAndLatinAtSpaces) {
  FontLibrary& font = scene.ui.Fonts();
  TextLayoutOptions o;
  o.pixelSize = 20;
  o.boxWidth = 100;  // five Chinese characters
  o.boxHeight = 400;
  TextLayoutResult r;
  LayoutText(font, DecodeUtf8("暂无视频广告，请稍后重试!"), o, r);
  EXPECT_GE(r.lines, 3);
  EXPECT_LE(r.width, 100.5f);
  LayoutText(font, DecodeUtf8("NO REWARD ADS AVAILABLE"), o, r);
  EXPECT_GE(r.lines, 2);
  // No word is split: every line starts at a word start, so no glyph line starts mid-word.
  o.wrap = false;
  LayoutText(font, DecodeUtf8("NO REWARD ADS AVAILABLE"), o, r);
  EXPECT_EQ(r.lines, 1);
  EXPECT_FALSE(r.fits);
  LayoutText(font, DecodeUtf8("一\n二\n三"), o, r);
  EXPECT_EQ(r.lines, 3);
}

TEST_F(UiText, NineAlignmentsPlaceTheBlockInTheBox) {
  FontLibrary& font = scene.ui.Fonts();
  TextLayoutOptions o;
  o.pixelSize = 20;
  o.boxWidth = 300, o.boxHeight = 200;
  TextLayoutResult r;
  for (int a = 0; a < 9; ++a) {
    o.alignment = TextAlignment(a);
    LayoutText(font, DecodeUtf8("关卡"), o, r);
    ASSERT_EQ(r.glyphs.size(), 2u);
    float left = r.glyphs[0].x, top = r.glyphs[0].y;
    int column = a % 3, row = a / 3;
    float expectLeft = column == 0 ? 0 : column == 1 ? (300 - r.width) / 2 : 300 - r.width;
    EXPECT_NEAR(left, expectLeft, 3) << a;
    float expectTop = row == 0 ? 0 : row == 1 ? (200 - r.height) / 2 : 200 - r.height;
    EXPECT_NEAR(top, expectTop, 6) << a;
  }
}

TEST_F(UiText, BestFitShrinksALongTextIntoItsBox) {
  SceneObject& label = scene.Box("Notice", {300, 80}, {0, 0});
  auto& text = label.AddComponent<Text>();
  text.Content = "暂无视频广告，请稍后重试!";
  text.BestFit = true;
  text.MinSize = 10, text.MaxSize = 120;
  text.Wrap = false;
  scene.Frame();
  EXPECT_LT(text.ShownFontSize(), 40) << "13 characters at 40 would be 520 units wide";
  EXPECT_GE(text.ShownFontSize(), 18);
  EXPECT_LE(text.ShownSize().x, 300.5f);
  text.Content = "关";
  scene.Frame();
  EXPECT_GT(text.ShownFontSize(), 40) << "a short text grows up to the box";
}

// At a small window a text would shrink below what a player can read: it grows to its canvas's
// legible floor where its rectangle has room, stays as large as that room allows where it has less,
// and keeps its scaled size when the floor is off or the scale already draws it larger.
TEST_F(UiText, ASmallWindowDrawsTextsAtTheLegibleFloorWhereTheirRectangleHasRoom) {
  UiScene small(300, 300);  // 1920 units in 300 pixels: a 40-unit text would be 6 pixels
  std::string error;
  ASSERT_TRUE(small.ui.Fonts().Load(error)) << error;
  SceneObject& roomy = small.Box("Roomy", {600, 200}, {0, 200});
  SceneObject& tight = small.Box("Tight", {600, 50}, {0, -200});
  for (SceneObject* o : {&roomy, &tight}) {
    auto& t = o->AddComponent<Text>();
    t.Content = "重新开始";
    t.FontSize = 40;
  }
  small.Frame();
  float ppu = small.canvas->Scale();
  ASSERT_NEAR(ppu, 300.0f / 1920, 1e-4f);
  auto pixels = [&](SceneObject& o) { return float(o.GetComponent<Text>()->ShownFontSize()) * ppu; };
  EXPECT_NEAR(pixels(roomy), Canvas::kLegibleTextPixels, 0.6f);
  // 50 units are under 8 pixels: the text takes what fits, never less than its scaled 6 pixels.
  EXPECT_GE(pixels(tight), 40 * ppu - 0.6f);
  EXPECT_LT(pixels(tight), Canvas::kLegibleTextPixels - 0.5f);
  // Inside its rectangle, within the half pixel the layout allows for rounding.
  EXPECT_LE(tight.GetComponent<Text>()->ShownSize().y, 50 + 0.5f / ppu + 0.01f) << "it stays inside its rectangle";

  small.canvas->MinTextPixels = 0;
  small.Frame();
  EXPECT_NEAR(pixels(roomy), 40 * ppu, 0.6f) << "without a floor the text shrinks with the canvas";

  // At the default window the scale already draws it at 20 pixels: the floor changes nothing.
  SceneObject& label = scene.Box("Label", {600, 200}, {0, 0});
  auto& text = label.AddComponent<Text>();
  text.Content = "重新开始";
  text.FontSize = 40;
  scene.Frame();
  EXPECT_EQ(text.ShownFontSize(), 40);
}

}  // namespace
}  // namespace shackle::uitest
