// Drawn sprites kept in the data folder: a later library reads back exactly the pictures an earlier one
// drew (the game's own recipes, texts included), a changed recipe is drawn anew, a faulty recipe file is
// never kept, and a damaged cache file is drawn again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/SpriteLibrary.h"

namespace shackle::uitest {
namespace {

namespace fs = std::filesystem;

// Loads the same recipes into separate SpriteLibrary objects that share one cache folder, then
// compares cache hits, frames and pixels. That folder is the only thing passed from one library to
// the next, so the library that fills it must load before the one that reads it. Libraries given
// no cache folder draw everything themselves and serve as the reference pictures. The fixture
// supplies a scratch folder and the comparison of two libraries.
constexpr const char* kDots = R"({"sprites": [
    {"name": "dot", "size": [40, 40], "shapes": [{"circle": [20.5, 20.5], "radius": 10, "color": "#ff0000"}]},
    {"name": "bar", "size": [30, 10], "border": [2, 2, 2, 2], "shapes": [{"rect": [0, 0, 30, 10], "color": "#00ff00"}]}]})";

class SpriteCacheTest : public ::testing::Test {
 protected:
  // An ASSERT here leaves only this helper, not the calling test, so a mismatch in names or page
  // counts skips the comparisons that depend on it.
  static void ExpectSamePictures(const SpriteLibrary& a, const SpriteLibrary& b) {
    ASSERT_EQ(a.Names(), b.Names());
    for (const std::string& name : a.Names()) {
      // The names were found equal above, so each lookup in b asks for a name that b itself lists.
      const SpriteFrame& fa = *a.Find(name);
      const SpriteFrame& fb = *b.Find(name);
      EXPECT_EQ(fa.page, fb.page) << name;
      EXPECT_EQ(fa.x, fb.x) << name;
      EXPECT_EQ(fa.y, fb.y) << name;
      EXPECT_EQ(fa.width, fb.width) << name;
      EXPECT_EQ(fa.height, fb.height) << name;
      for (int i = 0; i < 4; ++i) EXPECT_EQ(fa.border[i], fb.border[i]) << name;
    }
    ASSERT_EQ(a.PageCount(), b.PageCount());
    for (int page = 0; page < a.PageCount(); ++page) EXPECT_TRUE(a.PagePixels(page) == b.PagePixels(page)) << page;
  }

  shackle::testing::TestFolder folder_{"shackle-spritecache"};
  // Members are initialised in declaration order, so folder_ has to stay above dir_, which is
  // built from its path.
  const fs::path dir_ = folder_.Path() / "cache";
};

TEST_F(SpriteCacheTest, TheGameRecipesReadBackAsTheyWereDrawn) {
  FontLibrary font;
  std::string error;
  font.Load(error);  // with or without a font, the pictures must read back as drawn
  const std::string folder = std::string(SHACKLE_SOURCE_DIR) + "/assets/sprites";
  SpriteLibrary drawn;
  ASSERT_TRUE(drawn.LoadFolder(folder, &font, error)) << error;

  SpriteLibrary first, second;
  first.SetCacheFolder(dir_.string());
  second.SetCacheFolder(dir_.string());
  ASSERT_TRUE(first.LoadFolder(folder, &font, error)) << error;
  // The cache folder starts without files, so the first load can hit nothing.
  EXPECT_EQ(first.CacheHits(), 0);
  ASSERT_TRUE(second.LoadFolder(folder, &font, error)) << error;
  EXPECT_GT(second.CacheHits(), 0);
  // Counts the entries the first library left and expects one hit for each, so a single recipe
  // file drawn anew would show up here.
  EXPECT_EQ(second.CacheHits(), int(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())));
  ExpectSamePictures(second, drawn);
}

TEST_F(SpriteCacheTest, AChangedRecipeIsDrawnAnew) {
  std::string error;
  SpriteLibrary first;
  first.SetCacheFolder(dir_.string());
  ASSERT_TRUE(first.LoadRecipes(kDots, "dots.json", nullptr, error)) << error;
  std::string blue = kDots;
  // Both colours are 7 characters long and only the dot uses the first, so the text keeps its
  // length and the file name stays the same: the content alone tells the recipes apart.
  blue.replace(blue.find("#ff0000"), 7, "#0000ff");
  SpriteLibrary second;
  second.SetCacheFolder(dir_.string());
  ASSERT_TRUE(second.LoadRecipes(blue, "dots.json", nullptr, error)) << error;
  EXPECT_EQ(second.CacheHits(), 0);
  // The value is packed as red, green, blue, alpha: opaque blue.
  EXPECT_EQ(second.PixelOf("dot", 20, 20), 0x0000ffffu);
}

TEST_F(SpriteCacheTest, AFaultyRecipeFileIsNotKeptAndSaysSoAgain) {
  const std::string faulty = R"({"sprites": [{"name": "dot", "size": [40, 40], "shapes": []}, {"size": [4, 4]}]})";
  // The second run shares the folder with the first, so a file kept by mistake would appear as a
  // hit or hide the error.
  for (int run = 0; run < 2; ++run) {
    SpriteLibrary lib;
    lib.SetCacheFolder(dir_.string());
    std::string error;
    EXPECT_FALSE(lib.LoadRecipes(faulty, "faulty.json", nullptr, error)) << "run " << run;
    EXPECT_NE(error.find("faulty.json"), std::string::npos) << error;
    EXPECT_EQ(lib.CacheHits(), 0);
  }
}

TEST_F(SpriteCacheTest, ADamagedCacheFileIsDrawnAgain) {
  std::string error;
  SpriteLibrary drawn;
  ASSERT_TRUE(drawn.LoadRecipes(kDots, "dots.json", nullptr, error));
  for (const char* damage : {"cut short", "longer", "empty"}) {
    SCOPED_TRACE(damage);
    // Without this, the next round's first library would meet the file damaged in the round
    // before.
    fs::remove_all(dir_);
    SpriteLibrary first;
    first.SetCacheFolder(dir_.string());
    ASSERT_TRUE(first.LoadRecipes(kDots, "dots.json", nullptr, error));
    fs::path file = fs::directory_iterator(dir_)->path();
    if (std::string(damage) == "cut short") fs::resize_file(file, fs::file_size(file) - 5);
    // The temporary stream closes at the end of the statement, so the tail is on disk before the
    // second library loads.
    if (std::string(damage) == "longer") std::ofstream(file, std::ios::app | std::ios::binary) << "tail";
    if (std::string(damage) == "empty") fs::resize_file(file, 0);
    SpriteLibrary second;
    second.SetCacheFolder(dir_.string());
    ASSERT_TRUE(second.LoadRecipes(kDots, "dots.json", nullptr, error));
    EXPECT_EQ(second.CacheHits(), 0);
    ExpectSamePictures(second, drawn);
  }
}

}  // namespace
}  // namespace shackle::uitest
