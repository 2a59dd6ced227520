// Scene loads at the end of the frame, by name and build index, and run-long objects.
#include <gtest/gtest.h>

#include "Recorder.h"

namespace shackle {
namespace {

// A run-long singleton in the usual way: the first instance stays, a later duplicate goes.
class Manager : public Component {
 public:
  // Static, so the count would carry over from one test to the next; SetUp puts it back to zero.
  static inline int created = 0;
  void OnCreate() override {
    // False means another instance is already kept, so a duplicate returns before it is counted.
    if (!GetEngine().KeepAcrossScenes(Object())) return;
    ++created;
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Manager::created = 0;
    // The position in this list is the build index: "Startup" is 0 and "World 2" is 2, so index 3
    // is out of range.
    engine.SetSceneList({"Startup", "World 1", "World 2"});
    engine.SetSceneBuilder([this](Engine& e, const std::string& name, std::string& error) {
      loads.push_back(name);
      if (name == "Broken") {
        error = "Broken.json:3: unknown component \"Nope\"";
        return false;
      }
      // Each successful load makes a new Manager, which gives the kept one a duplicate to deal
      // with.
      e.CreateObject("Manager").AddComponent<Manager>();
      e.CreateObject("Level of " + name).SetTag("MainGame");
      return true;
    });
  }
  Engine engine;
  std::vector<std::string> loads;
};

TEST_F(SceneTest, LoadTakesEffectAtTheEndOfTheFrameAndKeepsRunLongObjects) {
  ASSERT_TRUE(engine.LoadSceneNow("Startup"));
  SceneObject* manager = engine.Find("Manager");
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->IsRunLong());
  // References are taken along with the plain pointer because they can tell later whether their
  // object still exists.
  ObjectRef managerRef(manager);
  ObjectRef level(engine.FindWithTag("MainGame"));

  engine.LoadScene("World 1");
  EXPECT_EQ(engine.ActiveScene(), "Startup") << "nothing changes before the frame ends";
  engine.Frame(1.0f / 60);
  EXPECT_EQ(engine.ActiveScene(), "World 1");
  EXPECT_EQ(engine.ActiveSceneIndex(), 1);
  EXPECT_FALSE(level) << "the old scene's objects are gone";
  EXPECT_EQ(engine.FindWithTag("MainGame")->Name(), "Level of World 1");
  EXPECT_EQ(managerRef.Get(), manager) << "the first run-long instance stays";
  // The level object carries the tag "MainGame", so the one untagged object is the kept manager.
  EXPECT_EQ(engine.FindAllWithTag("Untagged").size(), 1u) << "the scene's duplicate destroyed itself";
  EXPECT_EQ(Manager::created, 1);

  EXPECT_TRUE(engine.LoadScene(2));
  engine.Frame(1.0f / 60);
  EXPECT_EQ(engine.ActiveScene(), "World 2");
  EXPECT_FALSE(engine.LoadScene(3));
  // The refused index 3 never reached the builder.
  EXPECT_EQ(loads, (std::vector<std::string>{"Startup", "World 1", "World 2"}));
}

TEST_F(SceneTest, FailedLoadIsReported) {
  EXPECT_FALSE(engine.LoadSceneNow("Broken"));
  EXPECT_EQ(engine.SceneError(), "Broken.json:3: unknown component \"Nope\"");
}

}  // namespace
}  // namespace shackle
