// The layer settings file: the shipped defaults, names, ignore pairs, and refusing bad files.
#include <gtest/gtest.h>

#include "platform/physics/Physics.h"

namespace shackle {
namespace {

// The path is built from SHACKLE_SOURCE_DIR, so the result doesn't depend on the directory the
// test runs in. The load must be asserted first: a new world already lets layers collide, so the
// matrix loop alone would also pass if nothing had been read.
TEST(LayerSettings, ShippedFileLoadsAndLetsEverythingCollide) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  std::string error;
  ASSERT_TRUE(world.LoadLayerSettings(std::string(SHACKLE_SOURCE_DIR) + "/assets/settings/physics.json", error))
      << error;
  EXPECT_EQ(world.LayerByName("PoliceDown"), 12);
  EXPECT_EQ(world.LayerByName("Police"), 13);
  // An unknown name gives -1, which can't be mistaken for a layer because those count up from 0.
  EXPECT_EQ(world.LayerByName("Nobody"), -1);
  for (int a = 0; a < kLayerCount; ++a)
    for (int b = 0; b < kLayerCount; ++b) ASSERT_TRUE(world.LayersCollide(a, b)) << a << " " << b;
}

TEST(LayerSettings, IgnorePairsByNameOrNumberAreSymmetric) {
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  std::string error;
  // The three entries cover two names, two numbers and a mix of both; [3, 3] stops a layer from
  // colliding with itself.
  ASSERT_TRUE(world.LoadLayerSettingsText(
      R"({"layers": {"12": "PoliceDown", "13": "Police", "8": "Character"},
          "ignore": [["PoliceDown", "Character"], [3, 3], ["Police", 20]]})",
      "test.json", error))
      << error;
  EXPECT_FALSE(world.LayersCollide(12, 8));
  EXPECT_FALSE(world.LayersCollide(8, 12));
  EXPECT_FALSE(world.LayersCollide(3, 3));
  EXPECT_FALSE(world.LayersCollide(20, 13));
  // Layers 12 and 13 each appear in an ignore entry, but never in the same one, so this pair stays
  // on.
  EXPECT_TRUE(world.LayersCollide(12, 13));
  EXPECT_TRUE(world.LayersCollide(3, 4));
  // Loading again starts from "everything collides", not from the previous matrix.
  ASSERT_TRUE(world.LoadLayerSettingsText(R"({"ignore": [[1, 2]]})", "again.json", error)) << error;
  // The second text has no "layers" key, which is allowed, and the 12 and 8 pair ignored by the
  // first load collides again.
  EXPECT_TRUE(world.LayersCollide(12, 8));
  EXPECT_FALSE(world.LayersCollide(2, 1));
}

TEST(LayerSettings, BadFilesAreRefusedWithAReasonAndChangeNothing) {
  struct Case {
    const char* text;
    // A piece of text the error must contain, so that each case fails for its own reason.
    const char* mentions;
  };
  const Case cases[] = {
      {R"({"ignore": [[1, 2]] )", "unexpected end of input"},
      {R"([1, 2])", "JSON object"},
      {R"({"ignroe": []})", "ignroe"},
      {R"({"layers": {"32": "TooHigh"}})", "32"},
      {R"({"layers": {"x": "NotANumber"}})", "\"x\""},
      {R"({"layers": {"1": "Same", "2": "Same"}})", "Same"},
      {R"({"ignore": [[1]]})", "ignore entry 1"},
      {R"({"ignore": [[1, 2], ["Ghost", 2]]})", "Ghost"},
      {R"({"ignore": [[1, -1]]})", "-1"},
      {R"({"ignore": [[1, 2]], "ignore": []})", "key \"ignore\" appears twice"},
      {R"({"ignore": [[1, 1e400]]})", "number overflow"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
    PhysicsWorld& world = *server;
    // Switched away from the default beforehand, so a refused load that still reset the matrix
    // would show up below.
    world.SetLayersCollide(5, 6, false);
    std::string error;
    EXPECT_FALSE(world.LoadLayerSettingsText(c.text, "bad.json", error)) << c.text;
    // Every case is one line long: the error names the file and that line, with no parser jargon.
    EXPECT_EQ(error.rfind("bad.json:1: ", 0), 0u) << error;
    EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_FALSE(world.LayersCollide(5, 6));
    // Several cases hold a valid [1, 2] before the fault, as in the "Ghost" one; this pair staying
    // on shows that entries aren't applied before the whole text is accepted.
    EXPECT_TRUE(world.LayersCollide(1, 2));
  }
  std::unique_ptr<PhysicsWorld> server = PhysicsWorld::Create();
  PhysicsWorld& world = *server;
  std::string error;
  // A fault further down names its own line.
  EXPECT_FALSE(world.LoadLayerSettingsText("{\"layers\": {\"1\": \"A\"},\n \"ignore\": [[\"A\", \"B\"]]}", "bad.json", error));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // Entries count from 1.
  EXPECT_EQ(error.rfind("bad.json:2: ignore entry 1 names an unknown layer \"B\"", 0), 0u) << error;
  EXPECT_FALSE(world.LoadLayerSettings("/nonexistent/physics.json", error));
  // The string still holds the previous message, which lacks this phrase, so a match must come
  // from the failed file read.
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace shackle
