// Headless screenshots show what a player sees in a window: the banner along the bottom, the Back
// key's quit question readable above everything else, and the sun's shadows as the settings ask.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GameProcess.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

  // x from the left, y from the top, as an image viewer shows them.
  const unsigned char* At(int x, int y) const { return pixels.get() + (size_t(y) * width + x) * 4; }
  // Pixels of the rectangle whose every channel is above `level`.
  int BrightIn(int x0, int y0, int x1, int y1, int level) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(x, y)[0] > level && At(x, y)[1] > level && At(x, y)[2] > level) ++count;
    return count;
  }
};

class ScreenshotRunTest : public RunFolderTest {
 protected:

  // A headless run of `seconds` with the scenario text, and its last frame.
  void Shoot(const std::string& scenario, double seconds, Picture& picture) {
    WriteFile(dir_ / "run.jsonl", scenario);
    auto shot = dir_ / "shot.png";
    Result r = RunGame("--headless --store :memory: --size 540x960 --data " + (dir_ / "data").string() +
                       " --seconds " + std::to_string(seconds) + " --scenario " + (dir_ / "run.jsonl").string() +
                       " --screenshot " + shot.string());
    ASSERT_EQ(r.code, 0) << r.err;
    int channels = 0;
    picture.pixels.reset(stbi_load(shot.c_str(), &picture.width, &picture.height, &channels, 4));
    ASSERT_NE(picture.pixels, nullptr);
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);
  }
};

TEST_F(ScreenshotRunTest, TheBannerShowsAlongTheBottomAsInAWindow) {
  Picture picture;
  // The loading screen has gone by 3 s and started the banner; the consent dialog of a first launch
  // was answered before, so nothing lies over it.
  Shoot("{\"t\": 0, \"clock\": \"2026-03-01T10:00:00\"}\n"
        "{\"t\": 0, \"store\": {\"vozoridozi.gdpr.above_required_age\": 1, "
        "\"vozoridozi.gdpr.terms_and_conditions\": 1}}\n",
        4, picture);
  // The banner's paper (a warm white), 80 px tall at half the reference size; the game above it.
  const unsigned char* banner = picture.At(520, 950);
  EXPECT_GT(banner[0], 240);
  EXPECT_GT(banner[1], 235);
  EXPECT_GT(banner[2], 215);
  const unsigned char* above = picture.At(520, 860);
  EXPECT_FALSE(above[0] > 240 && above[1] > 235 && above[2] > 215) << "the banner is only 80 px tall";
}

TEST_F(ScreenshotRunTest, TheBackKeyAsksToQuitReadablyAboveEverything) {
  Picture picture;
  Shoot("{\"t\": 0, \"clock\": \"2026-03-01T10:00:00\"}\n{\"t\": 3, \"key\": \"Escape\"}\n", 4, picture);
  // The question's row in the middle of the box: light letters on the dark panel.
  EXPECT_GT(picture.BrightIn(150, 400, 390, 440, 200), 300) << "the question is not light on the panel";
  const unsigned char* panel = picture.At(270, 470);
  EXPECT_GT(int(panel[2]), int(panel[0]) + 40) << "the box is the dark blue panel";
  EXPECT_LT(panel[0], 120);
  // The quit panel's shade lies over the banner too: nothing is drawn above the question.
  const unsigned char* banner = picture.At(520, 950);
  EXPECT_LT(banner[0], 200) << "the banner is not under the quit panel's shade";
}

TEST_F(ScreenshotRunTest, ThePlayersSettingsTurnTheShadowsOff) {
  // A level's menu before play: the prisoner, officers, coins and walls stand in the sun.
  const std::string level = "{\"t\": 0, \"store\": {\"FirstLoading\": 1, \"World\": 1, \"Level\": 2}}\n";
  // Edge smoothing off in both, so that nothing but the shadows can tell the two frames apart.
  Picture shadowed, plain;
  std::filesystem::create_directories(dir_ / "data");
  WriteFile(dir_ / "data" / "settings.json", "{\"antiAliasing\": \"off\"}");
  Shoot(level, 4, shadowed);
  WriteFile(dir_ / "data" / "settings.json", "{\"antiAliasing\": \"off\", \"shadows\": false}");
  Shoot(level, 4, plain);
  // The same deterministic frame, but for the shadows: they only ever darken, and there are many.
  int darker = 0, brighter = 0;
  for (int y = 0; y < shadowed.height; ++y)
    for (int x = 0; x < shadowed.width; ++x) {
      int a = shadowed.At(x, y)[0] + shadowed.At(x, y)[1] + shadowed.At(x, y)[2];
      int b = plain.At(x, y)[0] + plain.At(x, y)[1] + plain.At(x, y)[2];
      if (a < b - 30) ++darker;
      if (a > b + 6) ++brighter;
    }
  EXPECT_GT(darker, 2000) << "no shadows in the default picture";
  EXPECT_EQ(brighter, 0) << "turning shadows off changed more than the shadows";
}

// A run that draws reads its assets, checks every scene and loads the interface's pictures on a
// second thread while the main one makes the GL context; one that draws nothing does it all in
// turn. Both must play the same game: the same trace, byte for byte, from a first launch (the whole
// check runs) through the consent dialog into a level's menu. (With ads ready a drawn run also shows
// the inline ads' cards, which a run that draws nothing leaves out: here none is ready.)
TEST_F(ScreenshotRunTest, ReadingTheGameBesideTheContextPlaysTheSameTraceAsReadingItInTurn) {
  const std::string scenario = "{\"t\": 0, \"clock\": \"2026-03-01T10:00:00\"}\n"
                               "{\"t\": 0, \"ads\": {\"ready\": false}}\n"
                               "{\"t\": 0, \"store\": {\"Money\": 40}}\n"
                               "{\"t\": 1, \"ui\": true}\n{\"t\": 3.5, \"ui\": true}\n";
  WriteFile(dir_ / "run.jsonl", scenario);
  // Each run from its own empty data folder, so each checks every scene.
  auto play = [&](const std::string& name, const std::string& drawing) {
    const auto run = dir_ / name;
    std::filesystem::create_directories(run);
    Result r = RunGame("--headless --seed 5 --size 540x960 --seconds 4 --data " + (run / "data").string() +
                       " --scenario " + (dir_ / "run.jsonl").string() + " --trace " + (run / "trace.jsonl").string() +
                       drawing);
    EXPECT_EQ(r.code, 0) << r.err;
    return ReadFile(run / "trace.jsonl");
  };
  const std::string traces[2] = {play("plain", ""), play("drawn", " --screenshot " + (dir_ / "shot.png").string())};
  EXPECT_NE(traces[0].find("\"kind\": \"ui\""), std::string::npos) << traces[0];
  EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
