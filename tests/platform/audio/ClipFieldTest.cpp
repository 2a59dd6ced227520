// Clip fields in scene files and clips for code: a scene with an AudioSource and a clip path loads and
// plays; a path that finds nothing, a recipe that cannot be made or a value that is not a path is
// refused at load with the file and line; code lookups remember a miss.
#include <gtest/gtest.h>

#include <string>

#include "AudioSceneFixture.h"
#include "platform/data/Data.h"

namespace shackle {
namespace {

using test::AudioScene;
using test::FixturePath;

TEST_F(AudioScene, SceneFileWithAClipPathLoadsTheClipAndPlaysOnCreate) {
  std::string error;
  ASSERT_TRUE(LoadSceneFile(engine, FixturePath("scenes/siren.json"), error)) << error;

  SceneObject* hub = engine.FindWithTag("MainGame");
  ASSERT_NE(hub, nullptr);
  AudioSource* siren = hub->GetComponent<AudioSource>();
  ASSERT_NE(siren, nullptr);
  EXPECT_EQ(siren->Clip.Path(), "Audio/Beep");
  EXPECT_NEAR(siren->Clip.Length(), test::kBeepLength, 1e-9);
  EXPECT_EQ(siren->Clip, LoadClip(engine, "Audio/Beep"));  // the library's one copy
  EXPECT_FLOAT_EQ(siren->Volume, 0.5f);
  EXPECT_FLOAT_EQ(siren->Pitch, 2.0f);
  EXPECT_TRUE(siren->Loop);
  EXPECT_TRUE(siren->IsPlaying());
  Run(3 * test::FramesToEnd(test::kBeepLength, 2.0));  // looping at pitch 2
  EXPECT_TRUE(siren->IsPlaying());

  AudioSource* quiet = engine.Find("Quiet")->GetComponent<AudioSource>();
  ASSERT_NE(quiet, nullptr);
  EXPECT_FALSE(quiet->Clip);
  quiet->Play();
  EXPECT_FALSE(quiet->IsPlaying());
}

TEST_F(AudioScene, BadClipValuesAreRefusedWithFileAndLineAndNothingLoads) {
  struct Case {
    const char* file;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"scenes/unknown_clip.json", 6, "no sound clip \"Audio/ClipNowhere\""},
      {"scenes/broken_clip.json", 3, "could not be made from broken.json"},
      {"scenes/clip_not_text.json", 2, "AudioSource.Clip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = FixturePath(c.file);
    std::string error;
    EXPECT_FALSE(LoadSceneFile(engine, path, error));
    EXPECT_EQ(error.rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(engine.Find("Hub"), nullptr);
    EXPECT_EQ(audio.SourceCount(), 0u);
  }
}

TEST_F(AudioScene, CodeLookupsFindClipsByPathAndRememberAMiss) {
  AudioClipRef beep = LoadClip(engine, "Audio/Beep");
  ASSERT_TRUE(beep);
  EXPECT_NEAR(beep.Length(), test::kBeepLength, 1e-9);
  EXPECT_NEAR(LoadClip(engine, "Audio/Tone2s").Length(), test::kToneLength, 1e-9);

  int attempts = audio.Clips().LoadAttempts();
  for (int i = 0; i < 3; ++i) {
    AudioClipRef missing = LoadClip(engine, "Audio/Nowhere");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.Path(), "Audio/Nowhere");
    EXPECT_EQ(missing.Length(), 0.0);
  }
  EXPECT_EQ(audio.Clips().LoadAttempts(), attempts + 1);

  // Playing a missing clip is a quiet no-op, as game code expects of an absent optional thing.
  AudioSource& source = NewSource("Source", "Audio/Nowhere");
  source.Play();
  source.PlayOneShot(LoadClip(engine, "Audio/Nowhere"));
  EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
}  // namespace shackle
