// Loading the navigation settings file: the shipped file, partial files and each kind of bad file.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/nav/Navigation.h"

namespace shackle {
namespace {

// Feeds settings files to LoadNavSettings and checks both its result and what it leaves in the
// caller's NavSettings. Inline JSON goes through WriteFile into the test temp directory, since the
// loader takes a path; the shipped file is read from the source tree. Each test starts from its
// own NavSettings, so a changed or kept field can be told apart from its default.
std::string WriteFile(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + name;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the loader opens it.
  std::ofstream(path) << text;
  return path;
}

TEST(NavSettingsTest, ShippedFileLoadsAndBuildsAMesh) {
  NavSettings settings;
  // Starting from 9 means the 0.5 expected below can only come from the file.
  settings.agentRadius = 9;
  std::string error;
  ASSERT_TRUE(LoadNavSettings(SHACKLE_SOURCE_DIR "/assets/settings/navigation.json", settings, error)) << error;
  EXPECT_FLOAT_EQ(settings.agentRadius, 0.5f);
  EXPECT_FLOAT_EQ(settings.agentHeight, 2.0f);
  std::unique_ptr<NavWorld> server = NavWorld::Create(settings);
  NavWorld& world = *server;
  NavGeometry ground;
  ground.AddGround({0, 0, 0}, 5, 5);
  EXPECT_TRUE(world.Build(ground, error)) << error;
}

TEST(NavSettingsTest, AbsentKeysKeepTheirValues) {
  NavSettings settings;
  settings.maxAgents = 7;
  std::string error;
  ASSERT_TRUE(LoadNavSettings(WriteFile("nav-partial.json", R"({"agentRadius": 0.3, "tileSize": 32})"), settings, error))
      << error;
  EXPECT_FLOAT_EQ(settings.agentRadius, 0.3f);
  EXPECT_EQ(settings.tileSize, 32);
  EXPECT_EQ(settings.maxAgents, 7);
  EXPECT_FLOAT_EQ(settings.agentHeight, NavSettings{}.agentHeight);
}

TEST(NavSettingsTest, BadFilesAreRefusedAndChangeNothing) {
  struct Case {
    const char* file;
    const char* text;
    int line;  // where the error points
    const char* message;
  };
  const Case cases[] = {
      {"nav-unknown.json", R"({"agentRadius": 0.3, "agentWidth": 1})", 1, "unknown setting \"agentWidth\""},
      {"nav-type.json", R"({"agentRadius": "wide"})", 1, "\"agentRadius\" must be a number"},
      {"nav-int.json", R"({"tileSize": 40.5})", 1, "\"tileSize\" must be a whole number"},
      {"nav-int-huge.json", "{\n\"tileSize\": 4000000000}", 2, "\"tileSize\" must be a whole number"},
      {"nav-range.json", R"({"cellSize": 0})", 1, "out of range"},
      {"nav-array.json", R"([1, 2])", 1, "must hold a JSON object"},
      {"nav-broken.json", "{\"agentRadius\":\n", 2, "unexpected end of input"},
      {"nav-twice.json", "{\"tileSize\": 40,\n \"tileSize\": 48}", 2, "key \"tileSize\" appears twice"},
      {"nav-overflow.json", "{\n\n\"cellSize\": 1e400}", 3, "number overflow"},
  };
  for (const Case& c : cases) {
    std::string path = WriteFile(c.file, c.text);
    NavSettings settings;
    std::string error;
    EXPECT_FALSE(LoadNavSettings(path, settings, error)) << c.file;
    EXPECT_NE(error.find(path + ":" + std::to_string(c.line) + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Matters most for nav-unknown.json, where a valid agentRadius of 0.3 precedes the bad key and
    // must not be applied.
    EXPECT_FLOAT_EQ(settings.agentRadius, NavSettings{}.agentRadius) << c.file;
  }
  NavSettings settings;
  std::string error;
  EXPECT_FALSE(LoadNavSettings(::testing::TempDir() + "nav-missing.json", settings, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace shackle
