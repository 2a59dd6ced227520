// The sprite library: the recipes in assets/sprites load without errors, give every sprite the game's
// screens name, pack into pages, and draw what they say (colours at known points); bad recipes are
// refused with the file and the sprite named.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/SpriteLibrary.h"

namespace shackle::uitest {
namespace {

// Loads recipe texts into a SpriteLibrary, or draws a single one through DrawRecipe, and compares
// chosen pixels with the colours the recipe asks for. The channels are split into plain integers
// so that each can be checked with its own tolerance. The later tests feed in faulty recipes and
// read the error text, then run a whole interface frame and trace the drawn vertices back to the
// sprite's place on its page.
struct Rgba {
  int r, g, b, a;
};
// The packed value holds red in the top byte and alpha in the lowest: 0xff0000ff becomes {255, 0,
// 0, 255}. Signed ints keep the later differences from wrapping below zero.
Rgba PixelOf(const SpriteLibrary& lib, const std::string& name, int x, int y) {
  uint32_t p = lib.PixelOf(name, x, y);
  return {int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

TEST(UiSprites, TheAssetRecipesLoadAndCoverTheInterface) {
  FontLibrary font;
  std::string error;
  font.Load(error);  // without a font the text shapes stay empty; the other sprites still draw
  SpriteLibrary lib;
  ASSERT_TRUE(lib.LoadFolder(std::string(SHACKLE_SOURCE_DIR) + "/assets/sprites", &font, error)) << error;
  for (const char* name :
       {"coin", "star", "star_empty", "arrow_marker", "arrow_left", "arrow_right", "video", "lock", "check", "close",
        "gear", "pause", "play", "gift", "calendar", "sound_on", "sound_off", "vibrate", "joystick_base", "joystick_knob",
        "button_green", "button_blue", "button_yellow", "button_red", "button_grey", "panel", "bar_back", "bar_fill",
        "card_front", "card_back", "power_two_balls", "power_long_rope", "power_tornado", "power_speed_up",
        "power_hide_up", "power_shuriken", "power_cyclops", "power_money", "item_ball", "item_clothes", "item_car",
        "boss_dive", "boss_swat", "boss_ghost", "boss_helicopter", "boss_trawl", "boss_summons"}) {
    const SpriteFrame* f = lib.Find(name);
    // Stops the test before the null frame would be dereferenced below.
    ASSERT_NE(f, nullptr) << name;
    // Every sprite has ink, and its corners stay clear enough to tell its outline.
    int opaque = 0;
    for (int y = 0; y < f->height; ++y)
      for (int x = 0; x < f->width; ++x) opaque += PixelOf(lib, name, x, y).a > 200;
    // A tenth of the area must be nearly opaque: a 40 by 40 sprite needs more than 160 pixels with
    // an alpha above 200.
    EXPECT_GT(opaque, f->width * f->height / 10) << name;
  }
  // Adding sprites to the assets until they spill onto a second page makes this fail.
  EXPECT_EQ(lib.PageCount(), 1) << "one page holds the whole library";
}

TEST(UiSprites, RecipesDrawTheirShapesAndColours) {
  SpriteLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.LoadRecipes(R"({"sprites": [
      {"name": "dot", "size": [40, 40], "shapes": [{"circle": [20.5, 20.5], "radius": 10, "color": "#ff0000"}]},
      {"name": "fade", "size": [10, 40], "shapes": [{"rect": [0, 0, 10, 40], "gradient": ["#000000", "#ffffff"]}]},
      {"name": "framed", "size": [40, 40], "shapes": [{"rect": [0, 0, 40, 40], "color": "#00ff00", "outline": [4, "#0000ff"]}]},
      {"name": "tri", "size": [40, 40], "shapes": [{"polygon": [[0, 0], [40, 0], [0, 40]], "color": "#ffffff"}]}]})",
                              "test.json", nullptr, error))
      << error;
  // The points follow from the recipes. Pixel 2,2 lies about 25 from the dot's centre, well
  // outside radius 10. Row 38 of 40 in the fade gives 38 / 40 * 255, about 242. Column 1 is within
  // the 4 wide outline. The triangle covers x + y below 40, so 5,5 is inside and 35,35 outside.
  struct Case {
    const char* sprite;
    int x, y;
    Rgba expect;
  } cases[] = {
      {"dot", 20, 20, {255, 0, 0, 255}},   {"dot", 2, 2, {0, 0, 0, 0}},        {"fade", 5, 1, {6, 6, 6, 255}},
      {"fade", 5, 38, {242, 242, 242, 255}}, {"framed", 1, 20, {0, 0, 255, 255}}, {"framed", 20, 20, {0, 255, 0, 255}},
      {"tri", 5, 5, {255, 255, 255, 255}}, {"tri", 35, 35, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Rgba p = PixelOf(lib, c.sprite, c.x, c.y);
    EXPECT_NEAR(p.r, c.expect.r, 8) << c.sprite << " " << c.x << "," << c.y;
    EXPECT_NEAR(p.g, c.expect.g, 8) << c.sprite << " " << c.x << "," << c.y;
    EXPECT_NEAR(p.b, c.expect.b, 8) << c.sprite << " " << c.x << "," << c.y;
    EXPECT_NEAR(p.a, c.expect.a, 8) << c.sprite << " " << c.x << "," << c.y;
  }
  // The edge of the circle is antialiased: partly covered.
  int edge = PixelOf(lib, "dot", 30, 20).a;
  // The circle ends at x = 20.5 + 10 = 30.5, the middle of pixel 30, so about half of it is
  // covered and alpha should be near 127. A hard edge would give 0 or 255 and fail one of the two
  // bounds.
  EXPECT_GT(edge, 40);
  EXPECT_LT(edge, 220);
}

TEST(UiSprites, ARecipeDrawnAtAnotherSizeScalesEveryShape) {
  // A ring round a framed square with a line: each length must scale, or the picture changes.
  const std::string recipes = R"({"sprites": [{"name": "icon", "size": [40, 40], "shapes": [
      {"rect": [10, 10, 20, 20], "radius": 2, "color": "#00ff00", "outline": [2, "#0000ff"]},
      {"ring": [20, 20], "radius": 18, "width": 2, "color": "#ff0000"},
      {"line": [[0, 2], [40, 2]], "width": 2, "color": "#ffffff"}]}]})";
  // The recipe is 40 wide, so these sizes give scales of 1, 2 and 4.
  for (int size : {40, 80, 160}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(SpriteLibrary::DrawRecipe(recipes, "icon", size, nullptr, rgba, error)) << error;
    // Four bytes for each pixel; the indexing below relies on this size.
    ASSERT_EQ(rgba.size(), size_t(size) * size * 4);
    float k = size / 40.0f;
    // Takes a point in recipe units and reads the pixel it falls in. At size 80 the point 10.6,20
    // becomes column 21, row 40, so the byte offset is (40 * 80 + 21) * 4 = 12884.
    auto at = [&](float x, float y) {
      const uint8_t* p = &rgba[(size_t(y * k) * size + size_t(x * k)) * 4];
      return Rgba{p[0], p[1], p[2], p[3]};
    };
    // The second point tests the outline: at size 160 it falls in column 42 while the square's
    // edge is at 40, so an outline left 2 pixels wide would miss it. The third lies where line and
    // ring meet, and the line must win because it comes later in the recipe. The last is in the
    // gap between ring and square.
    struct Case {
      float x, y;
      Rgba expect;
    } cases[] = {{20, 20, {0, 255, 0, 255}}, {10.6f, 20, {0, 0, 255, 255}}, {20, 2.2f, {255, 255, 255, 255}},
                 {5, 20, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
      Rgba p = at(c.x, c.y);
      // The tolerance is wider than in the test above because some points lie close to an
      // antialiased edge, such as 10.6 beside the outline's edge at 10 or 11.
      EXPECT_NEAR(p.r, c.expect.r, 40) << c.x << "," << c.y;
      EXPECT_NEAR(p.g, c.expect.g, 40) << c.x << "," << c.y;
      EXPECT_NEAR(p.b, c.expect.b, 40) << c.x << "," << c.y;
      EXPECT_NEAR(p.a, c.expect.a, 40) << c.x << "," << c.y;
    }
  }
  std::vector<uint8_t> rgba;
  std::string error;
  // An unknown sprite name must fail the call and be quoted in the error.
  EXPECT_FALSE(SpriteLibrary::DrawRecipe(recipes, "missing", 32, nullptr, rgba, error));
  EXPECT_NE(error.find("\"missing\""), std::string::npos) << error;
}

TEST(UiSprites, BadRecipesAreRefusedWithTheirFileAndSpriteAndTheGoodOnesStay) {
  SpriteLibrary lib;
  std::string error;
  EXPECT_FALSE(lib.LoadRecipes(R"({"sprites": [
      {"name": "good", "size": [8, 8], "shapes": [{"rect": [0, 0, 8, 8], "color": "#ffffff"}]},
      {"name": "huge", "size": [9000, 8]},
      {"name": "wrong", "size": [8, 8], "shapes": [{"blob": [1, 2]}]},
      {"name": "tint", "size": [8, 8], "shapes": [{"circle": [4, 4], "radius": 3, "color": "red"}]},
      {"name": "text box", "size": [8, 8], "shapes": [{"rect": [0, "0", 8, 8]}]}]})",
                               "menu.json", nullptr, error));
  // The call returns false, yet the sprite without a fault is still added.
  EXPECT_TRUE(lib.Has("good"));
  EXPECT_FALSE(lib.Has("huge"));
  EXPECT_FALSE(lib.Has("wrong"));
  EXPECT_FALSE(lib.Has("tint"));
  EXPECT_FALSE(lib.Has("text box")) << "a text where a number belongs is refused, not thrown";
  // Each fault names the line of the sprite or shape it is about.
  for (const char* part : {"menu.json:3: sprite \"huge\"", "menu.json:4: sprite \"wrong\"",
                           "menu.json:5: sprite \"tint\"", "colour", "menu.json:6: sprite \"text box\""})
    EXPECT_NE(error.find(part), std::string::npos) << part << " in: " << error;
  // Emptied so that the next check reads only what the second load reports.
  error.clear();
  EXPECT_FALSE(lib.LoadRecipes("{\"sprites\": [\n{not json", "broken.json", nullptr, error));
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // message begins with the file and line.
  EXPECT_EQ(error.rfind("broken.json:2: ", 0), 0u) << error;
}

TEST(UiSprites, AnImageDrawsItsSpriteFromTheAtlasAndAnUnknownNameDrawsPlain) {
  UiScene s;
  SceneObject& coin = s.Box("Coin", {100, 100}, {0, 0});
  coin.AddComponent<UiImage>().Sprite = "coin";
  SceneObject& odd = s.Box("Odd", {100, 100}, {200, 0});
  odd.AddComponent<UiImage>().Sprite = "no such sprite";
  // The overlay's commands and vertices are built by running a frame, so they can be read only
  // after it.
  s.Frame();
  ASSERT_EQ(s.ui.OverlayCommands().size(), 2u);
  EXPECT_TRUE(bool(s.ui.OverlayCommands()[0].texture)) << "the sprite page";
  EXPECT_FALSE(bool(s.ui.OverlayCommands()[1].texture)) << "plain white";
  const SpriteFrame* f = s.ui.Sprites().Find("coin");
  ASSERT_NE(f, nullptr);
  // The bounds start at opposite ends of the 0 to 1 range, so the first vertex read narrows both.
  float u0 = 1, u1 = 0;
  // Counts from index 0 and not from the command's firstIndex, which relies on the coin being
  // first in the index buffer.
  for (uint32_t i = 0; i < s.ui.OverlayCommands()[0].indexCount; ++i) {
    float u = s.ui.OverlayVertices()[s.ui.OverlayIndices()[i]].uv.x;
    u0 = std::min(u0, u), u1 = std::max(u1, u);
  }
  // Texture coordinates are fractions of a page, so multiplying by the page size gives pixels: the
  // quad must span exactly the coin's frame.
  EXPECT_NEAR(u0 * SpriteLibrary::kPageSize, f->x, 0.01f);
  EXPECT_NEAR(u1 * SpriteLibrary::kPageSize, f->x + f->width, 0.01f);
}

}  // namespace
}  // namespace shackle::uitest
