// The clip cache in the data folder: a later library reads back exactly what an earlier one
// synthesized, a changed recipe is synthesized anew, and a damaged or unwritable cache costs only the
// synthesis, never the clip.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "ScratchFolder.h"
#include "platform/audio/Audio.h"

namespace shackle {
namespace {

namespace fs = std::filesystem;

// Runs the clip library against a scratch folder and tells cached clips from synthesized ones by
// the library's hit count. Every run goes through a new ClipLibrary, so files on disk are all that
// one run can hand to the next. Synthesized() sets no cache folder and gives the reference that
// ExpectSame compares sample for sample. SetUp writes the index and recipe first; tests then
// change the recipe, the cache file or the cache path between runs.
constexpr const char* kIndex = R"({"clips": {"Audio/beep": "beep.json"}})";
constexpr const char* kBeep = R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 0.2}]})";
constexpr const char* kLowBeep = R"({"voices": [{"wave": "sine", "frequency": 220, "duration": 0.2}]})";

class ClipCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write("clips.json", kIndex);
    Write("beep.json", kBeep);
  }
  void Write(const std::string& name, const std::string& text) { folder_.Write(name, text); }

  // One run's library with the cache folder; returns the clip and how many clips came from the cache.
  ClipRef FindThroughCache(int& hits, const fs::path& cache) {
    ClipLibrary library(dir_.string());
    library.SetCacheFolder(cache.string());
    ClipRef clip = library.Find("Audio/beep");
    // Both the count and the errors are read while the library lives; the clip is used after it is
    // gone, so the returned reference has to keep it alive.
    hits = library.CacheHits();
    // A damaged or unwritable cache must not show up as a library error either, so this holds for
    // every caller.
    EXPECT_TRUE(library.Errors().empty());
    return clip;
  }
  ClipRef Synthesized() { return ClipLibrary(dir_.string()).Find("Audio/beep"); }
  // Takes whichever entry comes first, so it is meant for a cache holding one file. An empty
  // folder gives an empty path; a folder that does not exist makes the iterator throw.
  fs::path CacheFile() const {
    for (const auto& entry : fs::directory_iterator(dir_ / "cache")) return entry.path();
    return {};
  }

  static void ExpectSame(const ClipRef& a, const ClipRef& b) {
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(a->sampleRate, b->sampleRate);
    EXPECT_EQ(a->channels, b->channels);
    // Exact equality, with no tolerance: a cached clip must match bit for bit in effect.
    // EXPECT_TRUE keeps a failure from printing thousands of samples.
    EXPECT_TRUE(a->samples == b->samples) << "the samples differ";
  }

  shackle::testing::TestFolder folder_{"shackle-clipcache"};
  // Must stay declared after folder_, since members are initialized in declaration order.
  const fs::path& dir_ = folder_.Path();
};

TEST_F(ClipCacheTest, ALaterRunReadsBackWhatTheFirstSynthesized) {
  int hits = -1;
  ClipRef first = FindThroughCache(hits, dir_ / "cache");
  EXPECT_EQ(hits, 0);
  ASSERT_FALSE(CacheFile().empty()) << "nothing was kept";
  ClipRef second = FindThroughCache(hits, dir_ / "cache");
  EXPECT_EQ(hits, 1);
  ExpectSame(second, Synthesized());
  ExpectSame(second, first);
}

TEST_F(ClipCacheTest, AChangedRecipeIsSynthesizedAnew) {
  int hits = -1;
  ClipRef high = FindThroughCache(hits, dir_ / "cache");
  // Same file name and same text length, 440 becoming 220, so neither name nor size can reveal the
  // change; only the content can.
  Write("beep.json", kLowBeep);
  ClipRef low = FindThroughCache(hits, dir_ / "cache");
  EXPECT_EQ(hits, 0) << "the old recipe's clip was taken for the new one";
  ASSERT_TRUE(high && low);
  EXPECT_FALSE(high->samples == low->samples);
  ExpectSame(low, Synthesized());
}

// Each damage is ignored, the clip synthesized as if there were no cache, and the file written again.
TEST_F(ClipCacheTest, ADamagedCacheFileIsIgnoredAndWrittenAgain) {
  struct Damage {
    const char* what;
    void (*apply)(const fs::path&);
  };
  const Damage damages[] = {
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
      {"not a clip file",
       [](const fs::path& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         // Opening with in and out keeps the rest of the file, so only the first 8 bytes change
         // and the size stays right.
         io.write("NOTACLIP", 8);
       }},
      {"a sample that is not a number",
       [](const fs::path& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         // Steps back one float from the end, so only the last sample is spoiled while the start
         // and the size stay intact.
         io.seekp(-std::streamoff(sizeof(float)), std::ios::end);
         float nan = std::numeric_limits<float>::quiet_NaN();
         io.write(reinterpret_cast<const char*>(&nan), sizeof nan);
       }},
      {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    // Starting without a folder leaves exactly one file for CacheFile to find and damage.
    fs::remove_all(dir_ / "cache");
    int hits = -1;
    FindThroughCache(hits, dir_ / "cache");
    damage.apply(CacheFile());
    ClipRef clip = FindThroughCache(hits, dir_ / "cache");
    EXPECT_EQ(hits, 0);
    ExpectSame(clip, Synthesized());
    FindThroughCache(hits, dir_ / "cache");
    EXPECT_EQ(hits, 1) << "the damaged file was not written again";
  }
}

TEST_F(ClipCacheTest, AFolderThatCannotBeWrittenStillGivesTheClip) {
  // A plain file named "taken" makes it impossible to create a folder beneath it.
  Write("taken", "a file where the cache folder would go");
  int hits = -1;
  ClipRef clip = FindThroughCache(hits, dir_ / "taken" / "cache");
  EXPECT_EQ(hits, 0);
  ExpectSame(clip, Synthesized());
}

TEST_F(ClipCacheTest, AMissingRecipeIsReportedAsWithoutACache) {
  fs::remove(dir_ / "beep.json");
  // Built by hand because FindThroughCache expects no errors, and here one is wanted.
  ClipLibrary library(dir_.string());
  library.SetCacheFolder((dir_ / "cache").string());
  EXPECT_FALSE(library.Find("Audio/beep"));
  ASSERT_EQ(library.Errors().size(), 1u);
  EXPECT_NE(library.Errors()[0].find("beep.json: cannot read the recipe file"), std::string::npos) << library.Errors()[0];
}

}  // namespace
}  // namespace shackle
