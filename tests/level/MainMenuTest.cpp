// The launch: the keys written on a fresh install and on later launches, the launch event, the world
// scene loaded, the test account and the test panel only in a test build, and the world content switch.
#include <map>

#include "StartupFixture.h"
#include "level/MainMenu.h"
#include "level/ManageWorld.h"
#include "level/TestPanel.h"

namespace shackle::startuptest {
namespace {

using Keys = std::map<std::string, int>;

// Copies the whole store into a map so a test can ask whether a key exists. GetInt alone cannot
// tell, since an absent key and a stored 0 both read as 0.
Keys StoreOf(ProgressStore& store) {
  Keys all;
  for (const auto& [key, value] : store.All()) all[key] = value;
  return all;
}

// Runs to 0.45 s and then to about 0.55 s, one stop on each side of the half second at which the
// world scene loads. The saved keys are compared after that.
TEST_F(StartupTest, FreshInstallWritesTheFirstLaunchKeysAndLoadsWorldOne) {
  Boot();
  LoadStartup();
  RunFor(0.45);
  EXPECT_EQ(loadedScenes_.size(), 1u) << "the world loads half a second in, not before";
  RunFor(0.1);
  EXPECT_EQ(loadedScenes_.back(), "World 1");
  Keys keys = StoreOf(Store());
  // IconBoss is 5 because the first world's icon level is 1 x 5.
  Keys expected = {{"LevelReached", 0},  {"First Taken Rewarded Session", 0},
                   {"SessionNumber", 1}, {"ProgressLevel", 1},
                   {"New", 1},           {"Sound", 1},
                   {"Vibrate", 1},       {"World", 1},
                   {"Length_ChooseEquipment_01", 1}, {"Length_ChooseEquipment_03", 1},
                   {"IconBoss", 5}};
  for (const auto& [key, value] : expected) {
    // Must come before the value check: indexing the map with a missing key would insert a 0, and
    // LevelReached, which expects 0, would then pass without having been written.
    ASSERT_TRUE(keys.count(key)) << key;
    EXPECT_EQ(keys[key], value) << key;
  }
  EXPECT_FALSE(keys.count("ChooseEquipment_IsOpen"));
  EXPECT_FALSE(keys.count("Money"));
}

// "FirstLoading" is not stored, which marks the tutorial as not yet won. World 4 and level 9 are
// therefore put back to 1, while the session number still goes on from 2 to 3.
TEST_F(StartupTest, LaunchesBeforeTheTutorialWinStartOverInWorldOne) {
  Boot();
  // The keys are stored between Boot and LoadStartup: the store exists after the first, and the
  // launch reads it from the second on.
  Store().SetInt("World", 4);
  Store().SetInt("ProgressLevel", 9);
  Store().SetInt("SessionNumber", 2);
  LoadStartup();
  RunFor(0.6);
  EXPECT_EQ(loadedScenes_.back(), "World 1");
  EXPECT_EQ(Store().GetInt("World"), 1);
  EXPECT_EQ(Store().GetInt("ProgressLevel"), 1);
  EXPECT_EQ(Store().GetInt("SessionNumber"), 3);
}

// The session number is raised before the event is decided, so 98 becomes 99 and is reported,
// while 99 becomes 100 and is not. An absent IconBoss is filled with world 3 x 5 = 15; an existing
// 7 is kept.
TEST_F(StartupTest, LaterLaunchLoadsTheSavedWorldAndReportsTheSession) {
  struct Case {
    int session;        // "SessionNumber" before the launch
    bool iconBoss;      // "IconBoss" present before
    int expectedIcon;
    bool startedEvent;  // the ":Started" event is sent below 100 launches
  } cases[] = {{5, false, 15, true}, {98, true, 7, true}, {99, true, 7, false}, {150, false, 15, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.session);
    Boot();
    // Marks the tutorial as won. Without it the launch would reset the world and level saved on
    // the next lines.
    Store().SetInt("FirstLoading", 1);
    Store().SetInt("World", 3);
    Store().SetInt("ProgressLevel", 14);
    Store().SetInt("SessionNumber", c.session);
    // Stored as 1, like LevelReached below, so that the zeros expected after the launch show a
    // real reset.
    Store().SetInt("ChooseEquipment_IsOpen", 1);
    Store().SetInt("LevelReached", 1);
    if (c.iconBoss) Store().SetInt("IconBoss", 7);
    LoadStartup();
    RunFor(0.6);
    EXPECT_EQ(loadedScenes_.back(), "World 3");
    EXPECT_EQ(Store().GetInt("ProgressLevel"), 14) << "progress is kept once the tutorial is won";
    EXPECT_EQ(Store().GetInt("ChooseEquipment_IsOpen"), 0);
    EXPECT_EQ(Store().GetInt("LevelReached"), 0);
    EXPECT_EQ(Store().GetInt("SessionNumber"), c.session + 1);
    EXPECT_EQ(Store().GetInt("IconBoss"), c.expectedIcon);
    std::string started = "Session:" + std::to_string(c.session + 1) + ":Started";
    std::vector<std::string> names = DesignNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), started), c.startedEvent ? 1 : 0);
    // Closes this launch so that the next pass can boot again. GoogleTest calls TearDown once more
    // after the test, so it has to cope with an engine that is already gone.
    TearDown();
    // The list outlives one launch; clearing it keeps back() from reporting a scene of the
    // previous pass.
    loadedScenes_.clear();
  }
}

// The menu's Test flag is on in both passes, so the difference comes from the isTest setting
// alone: with it the account gets 20000 money and level 55, without it the launch writes its
// normal values.
TEST_F(StartupTest, TestAccountOnlyInATestBuild) {
  for (bool testBuild : {false, true}) {
    SCOPED_TRACE(testBuild);
    Boot(testBuild ? R"({"isTest": true})" : "{}");
    LoadStartup();
    MainMenu* menu = engine_->FindComponent<MainMenu>();
    ASSERT_NE(menu, nullptr);
    // Set after the startup scene is loaded, so it has to be in place before RunFor runs the
    // frames in which the menu acts on it.
    menu->Test = true;
    RunFor(0.6);
    EXPECT_EQ(loadedScenes_.back(), "World 1");
    EXPECT_EQ(Store().GetInt("Money"), testBuild ? 20000 : 0);
    EXPECT_EQ(Store().GetInt("ProgressLevel"), testBuild ? 55 : 1);
    TearDown();
    loadedScenes_.clear();
  }
}

TEST_F(StartupTest, ManageWorldSwitchesOnTutorialOrNormalContent) {
  for (int firstLoading : {0, 1}) {
    SCOPED_TRACE(firstLoading);
    Boot();
    Store().SetInt("FirstLoading", firstLoading);
    SceneObject& tutorial = engine_->CreateObject("Tutorial");
    SceneObject& world = engine_->CreateObject("World");
    // Both on as saved, so the switch has to turn one off too.
    SceneObject& holder = engine_->CreatePrototype("ManageWorld");
    // Added to a prototype so that both targets can be assigned before the component runs; the
    // switch happens in BringToLife.
    ManageWorld& manage = holder.AddComponent<ManageWorld>();
    manage.Tutorial = &tutorial;
    manage.World = &world;
    engine_->BringToLife(holder);
    EXPECT_EQ(tutorial.ActiveSelf(), firstLoading == 0);
    EXPECT_EQ(world.ActiveSelf(), firstLoading == 1);
    TearDown();
  }
}

// Calls the panel's operations directly, even on the hidden panel of a normal build. There a
// default of -1 must come back each time, which shows that nothing was written.
TEST_F(StartupTest, TestPanelWritesKeysOnlyInATestBuild) {
  for (bool testBuild : {false, true}) {
    SCOPED_TRACE(testBuild);
    Boot(testBuild ? R"({"isTest": true})" : "{}");
    SceneObject& panel = engine_->CreateObject("PanelTest");
    TestPanel& test = panel.AddComponent<TestPanel>();
    EXPECT_EQ(panel.ActiveSelf(), testBuild) << "the panel hides itself outside a test build";

    // Pairs each power operation with the key it should equip, so one loop can call it and compare
    // all seven keys.
    struct Power {
      void (TestPanel::*op)();
      const char* key;
    } powers[] = {{&TestPanel::SuperPower_2Balls, "TWO BALLS"}, {&TestPanel::SuperPower_LongRope, "LONG ROPE"},
                  {&TestPanel::SuperPower_Tornado, "TORNADO"},  {&TestPanel::SuperPower_SpeedUP, "SPEED UP"},
                  {&TestPanel::SuperPower_HideUP, "HIDE UP"},    {&TestPanel::SuperPower_Shuriken, "SHURIKEN"},
                  {&TestPanel::SuperPower_Laser, "CYCLOPS"}};
    // In a test build each operation sets its own key to 1 and the other six to 0, so the powers
    // replace one another. The first call already writes all seven.
    for (const Power& p : powers) {
      (test.*p.op)();
      for (const Power& other : powers)
        EXPECT_EQ(Store().GetInt(other.key, -1), testBuild ? (other.key == p.key ? 1 : 0) : -1) << p.key << other.key;
    }
    test.NormalPower();
    for (const Power& p : powers) EXPECT_EQ(Store().GetInt(p.key, -1), testBuild ? 0 : -1) << p.key;

    // Ball sizes in steps of ten, 0 to 100; anything else is ignored.
    struct Size {
      int size;
      int stored;
    } sizes[] = {{30, 30}, {35, 30}, {100, 100}, {110, 100}, {-10, 100}, {0, 0}};
    // The sizes run in order on one store, so a rejected size shows the last accepted one: 35
    // leaves 30, while 110 and -10 leave 100. 0 is a valid size.
    for (const Size& s : sizes) {
      test.Size_Ball(s.size);
      EXPECT_EQ(Store().GetInt("Size_Ball", -1), testBuild ? s.stored : -1) << s.size;
    }

    // Worlds 1 to 8 only.
    struct World {
      int world;
      int savedWorld, police;
    } worlds[] = {{3, 3, 12}, {9, 3, 12}, {0, 3, 12}, {8, 8, 42}, {1, 1, 0}};
    // The saved police index is (world - 1) x 6, so world 3 gives 12 and world 8 gives 42. Worlds
    // 9 and 0 are rejected and leave the values of world 3.
    for (const World& w : worlds) {
      // Put back to 4 before each call, so a 0 afterwards means that this call reset the level and
      // a 4 that it was ignored.
      Store().SetInt("Level", 4);
      test.World(w.world);
      EXPECT_EQ(Store().GetInt("World", -1), testBuild ? w.savedWorld : -1) << w.world;
      EXPECT_EQ(Store().GetInt("LengthDataPolice", -1), testBuild ? w.police : -1) << w.world;
      bool applies = testBuild && w.world >= 1 && w.world <= 8;
      EXPECT_EQ(Store().GetInt("Level"), applies ? 0 : 4) << w.world;
    }
    // Next loads the world found in the store, so 6 is saved first, a value that none of the calls
    // above leaves behind. The scene list is read one frame later.
    Store().SetInt("World", 6);
    test.Next();
    RunFor(kFrame);
    EXPECT_EQ(loadedScenes_, testBuild ? std::vector<std::string>{"World 6"} : std::vector<std::string>{});
    TearDown();
    loadedScenes_.clear();
  }
}

}  // namespace
}  // namespace shackle::startuptest
