// The clip library over the game's own recipes (every clip the game plays is there, synthesizes,
// has a plausible length and is audible) and over a scratch folder (caching, misses, bad recipes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "AudioTestUtil.h"

namespace shackle {
namespace {

namespace fs = std::filesystem;

const std::string kAssets = std::string(SHACKLE_SOURCE_DIR) + "/assets/audio";

// Every clip the game's components and screens name, as resource paths.
const char* const kGameClips[] = {
    "Audio/bgm", "Audio/ClipWalls", "Audio/ClipCage", "Audio/ClipExpload", "Audio/ClipSiren",
    "Audio/ClipMoney", "Audio/ClipUI", "Audio/Clip_UI", "Audio/ClipWin", "Audio/ClipLose",
    "Audio/ClipWastedGTA", "Audio/ClipRope", "Audio/ClipWalking", "Audio/ClipElectricity",
    "Audio/ClipHurt1", "Audio/ClipHurt2", "Audio/ClipHurt3", "Audio/ClipHoming", "Audio/ClipRocket",
    "Audio/ClipTNT", "Audio/ClipDoor", "Audio/ClipCar", "Audio/ClipHappyPrisonnier", "Audio/ClipEscape1",
    "Audio/ClipEscape2", "Audio/ClipEscape3", "Audio/ClipHideUP", "Audio/ClipShuriken",
    "Audio/ClipHelicopter", "Audio/ClipGift", "Audio/ClipCadeau", "Audio/ClipFireWork",
    "Audio/ClipPurchase", "Audio/Sfx_SpinWin", "Audio/Sfx_SpinPressCollect", "Audio/ClipErrorDeep",
    "Audio/ClipTrawl_Shoot", "Audio/ClipSwat_Hit", "Audio/ClipSummons_Duplicate",
};

TEST(ClipLibraryTest, EveryClipOfTheGameSynthesizesWithAPlausibleLengthAndIsAudible) {
  ClipLibrary library(kAssets);
  std::vector<std::string> paths = library.Paths();
  std::set<std::string> listed(paths.begin(), paths.end());
  for (const char* path : kGameClips) EXPECT_TRUE(listed.count(path)) << path << " is not in clips.json";

  std::set<std::size_t> sounds;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ClipRef clip = library.Find(path);
    ASSERT_TRUE(clip);
    bool music = path == "Audio/bgm";
    EXPECT_GE(clip->Length(), music ? 8.0 : 0.04);
    EXPECT_LE(clip->Length(), music ? 60.0 : 6.0);
    EXPECT_LE(test::Peak(clip->samples), 1.0f);
    EXPECT_GT(test::Rms(clip->samples), music ? 0.05 : 0.02);
    // No two recipes render the same sound (a copied recipe left unchanged).
    std::size_t hash = std::hash<std::string_view>{}(std::string_view(
        reinterpret_cast<const char*>(clip->samples.data()), clip->samples.size() * sizeof(float)));
    EXPECT_TRUE(sounds.insert(hash).second) << path << " sounds like another clip";
  }
  EXPECT_TRUE(library.Errors().empty());
  EXPECT_EQ(library.LoadAttempts(), int(paths.size()));
}

class ScratchFolder : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("shackle-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_;
};

constexpr const char* kBeep = R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 0.2}]})";

TEST_F(ScratchFolder, ClipsAreLoadedOnceAndMissesAreRemembered) {
  Write("clips.json", R"({"clips": {"Audio/beep": "beep.json", "Audio/later": "later.json"}})");
  Write("beep.json", kBeep);
  ClipLibrary library(dir_.string());
  ClipRef beep = library.Find("Audio/beep");
  ASSERT_TRUE(beep);
  EXPECT_EQ(beep->name, "beep");
  EXPECT_EQ(library.Find("Audio/beep"), beep);  // the same clip, not a second synthesis
  EXPECT_EQ(library.LoadAttempts(), 1);

  // Not in the index, and listed but its recipe absent: both answer none, and keep answering none
  // without another attempt, even once the recipe appears.
  EXPECT_FALSE(library.Find("Audio/nothing"));
  EXPECT_FALSE(library.Find("Audio/later"));
  EXPECT_EQ(library.LoadAttempts(), 3);
  Write("later.json", kBeep);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(library.Find("Audio/nothing"));
    EXPECT_FALSE(library.Find("Audio/later"));
  }
  EXPECT_EQ(library.LoadAttempts(), 3);
  ASSERT_EQ(library.Errors().size(), 2u);
  EXPECT_NE(library.Errors()[0].find("Audio/nothing"), std::string::npos);
  EXPECT_NE(library.Errors()[1].find("later.json"), std::string::npos);
  // A fresh library does find it, and LoadAll loads each listed clip once.
  ClipLibrary fresh(dir_.string());
  fresh.LoadAll();
  fresh.LoadAll();
  EXPECT_EQ(fresh.LoadAttempts(), 2);
  EXPECT_TRUE(fresh.Find("Audio/later"));
  EXPECT_EQ(fresh.LoadAttempts(), 2);
}

TEST_F(ScratchFolder, ARefusedRecipeIsReportedWithItsFileAndIsMissing) {
  Write("clips.json", R"({"clips": {"Audio/broken": "broken.json", "Audio/escape": "../outside.json"}})");
  Write("broken.json", R"({"voices": [{"wave": "sine", "frequency": 440}]})");
  ClipLibrary library(dir_.string());
  // A recipe name that leaves the folder is refused when the index is read.
  ASSERT_EQ(library.Errors().size(), 1u);
  EXPECT_NE(library.Errors()[0].find("clips.Audio/escape"), std::string::npos) << library.Errors()[0];
  EXPECT_FALSE(library.Find("Audio/escape"));
  EXPECT_FALSE(library.Find("Audio/broken"));
  ASSERT_EQ(library.Errors().size(), 3u);
  std::string expected = (dir_ / "broken.json").string() + ":1: voices[0]: missing field \"duration\"";
  EXPECT_EQ(library.Errors()[2], expected);
}

TEST_F(ScratchFolder, ABrokenOrAbsentIndexLeavesAnEmptyLibrary) {
  {
    ClipLibrary library(dir_.string());
    EXPECT_TRUE(library.Paths().empty());
    ASSERT_EQ(library.Errors().size(), 1u);
    EXPECT_NE(library.Errors()[0].find("clips.json: cannot read"), std::string::npos);
  }
  Write("clips.json", R"({"clips": ["beep.json"]})");
  ClipLibrary library(dir_.string());
  EXPECT_TRUE(library.Paths().empty());
  ASSERT_EQ(library.Errors().size(), 1u);
  EXPECT_NE(library.Errors()[0].find("clips.json:1: expected"), std::string::npos) << library.Errors()[0];
  EXPECT_FALSE(library.Find("Audio/beep"));
}

}  // namespace
}  // namespace shackle
