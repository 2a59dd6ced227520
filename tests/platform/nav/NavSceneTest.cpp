// Navigation through the scene: ground and walls made of NavSurface and NavObstacle components, agents
// moving their objects, walls freed in the frame they break, layouts switched on, scene files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "CaseNames.h"
#include "NavTestLevels.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/nav/NavService.h"

namespace shackle {
namespace {

using navtest::FlatDistance;
using navtest::InsideFootprint;
using navtest::kFrame;

// Game code of the fixtures: work done in a component's frame (before the service's) and after it.
class FrameHook : public Component {
 public:
  std::function<void()> onFrame;
  std::function<void()> onLateFrame;
  void OnFrame() override {
    if (onFrame) onFrame();
  }
  void OnLateFrame() override {
    if (onLateFrame) onLateFrame();
  }
};
SHACKLE_COMPONENT(FrameHook)

// An officer re-aiming at the prisoner every frame, as in a chase.
class Chaser : public Component {
 public:
  ObjectRef Target;
  void OnFrame() override {
    if (SceneObject* target = Target.Get()) Object().GetComponent<NavAgent>()->SetDestination(target->Position());
  }
  static void Describe(ClassBuilder<Chaser>& c) { SHACKLE_FIELD(c, Target); }
};
SHACKLE_COMPONENT(Chaser)

// A wall across the room from the west edge, leaving a gap at the east end (x > 9).
const NavBox kWallWithGap{{-3, 1, 0}, {12, 1, 0.25f}, 0};
const Vector3 kSouth{-8, 0, -6};
const Vector3 kNorth{-8, 0, 6};

class NavSceneTest : public ::testing::Test {
 protected:
  SceneObject& Ground(Vector3 center, float sizeX, float sizeZ, SceneObject* parent = nullptr) {
    SceneObject& ground = engine.CreateObject("Ground", parent);
    ground.SetPosition(center);
    ground.AddComponent<NavSurface>().Size = {sizeX, 0, sizeZ};
    return ground;
  }
  SceneObject& Wall(const NavBox& box, SceneObject* parent = nullptr) {
    SceneObject& wall = engine.CreateObject("Wall", parent);
    wall.SetPosition(box.center);
    wall.SetEulerAngles({0, box.yRotation, 0});
    wall.AddComponent<NavObstacle>().Size = box.halfExtents * 2.0f;
    return wall;
  }
  NavAgent& Agent(Vector3 at, float speed = 3.5f) {
    SceneObject& object = engine.CreateObject("Officer");
    object.SetPosition(at);
    NavAgent& agent = object.AddComponent<NavAgent>();
    agent.Speed = speed;
    return agent;
  }
  FrameHook& Hook() { return engine.CreateObject("Hook").AddComponent<FrameHook>(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.Frame(kFrame);
  }
  // Frames until the agent no longer has a path (arrived), at most maxSeconds; the seconds taken or < 0.
  float RunUntilArrived(NavAgent& agent, float maxSeconds) {
    for (float t = 0; t < maxSeconds; t += kFrame) {
      engine.Frame(kFrame);
      if (!agent.HasPath()) return t + kFrame;
    }
    return -1.0f;
  }

  Engine engine;
  NavService& nav = engine.Service<NavService>();
};

TEST_F(NavSceneTest, AgentWalksItsObjectAroundAWallToItsDestination) {
  Ground({0, 0, 0}, 30, 30);
  Wall(kWallWithGap);
  NavAgent& agent = Agent(kSouth, 4.0f);
  ASSERT_TRUE(agent.SetDestination(kNorth));
  EXPECT_TRUE(agent.HasPath());
  EXPECT_LT(FlatDistance(agent.Destination(), kNorth), 0.1f);

  SceneObject& officer = agent.Object();
  float travelled = 0;
  Vector3 last = officer.Position();
  bool arrived = false;
  for (float t = 0; t < 30 && !arrived; t += kFrame) {
    engine.Frame(kFrame);
    Vector3 p = officer.Position();
    travelled += Distance(p, last);
    last = p;
    ASSERT_FALSE(InsideFootprint(p, kWallWithGap, 0.25f)) << "crossed the wall at " << p.x << "," << p.z;
    arrived = !agent.HasPath();
  }
  ASSERT_TRUE(arrived);
  EXPECT_LT(FlatDistance(officer.Position(), kNorth), 0.1f);
  // The straight line is 12; round the gap's end it is well over 30.
  EXPECT_GT(travelled, 30.0f);
  EXPECT_FLOAT_EQ(agent.RemainingDistance(), 0.0f);
  EXPECT_TRUE(agent.IsOnMesh());
}

// Each way the game frees a wall (a burst wall's obstacle destroyed, a cage's switched off, a wall
// object hidden or destroyed) must open the short way in the frame it happens.
struct FreeWay {
  const char* name;
  void (*free)(Engine&, SceneObject& wall);
};
void PrintTo(const FreeWay& way, std::ostream* os) { *os << way.name; }
class FreeWayTest : public NavSceneTest, public ::testing::WithParamInterface<FreeWay> {};

TEST_P(FreeWayTest, FreeingTheWallOpensTheShortWayInTheSameFrame) {
  Ground({0, 0, 0}, 30, 30);
  SceneObject& wall = Wall(kWallWithGap);
  ObjectRef wallRef(&wall);
  NavAgent& agent = Agent(kSouth);
  ASSERT_TRUE(agent.SetDestination(kNorth));
  Frames(30);
  ASSERT_GT(agent.RemainingDistance(), 28.0f);

  // The wall breaks during a component's frame; the service's update of that frame must already walk
  // the short way, while the wall object itself still exists.
  FrameHook& hook = Hook();
  float remainingInThatFrame = -1;
  bool wallStillThere = false;
  int frames = 0;
  hook.onFrame = [&] {
    if (++frames == 1) GetParam().free(engine, wall);
  };
  hook.onLateFrame = [&] {
    if (frames != 1) return;
    remainingInThatFrame = agent.RemainingDistance();
    wallStillThere = bool(wallRef);
  };
  Frames(1);
  EXPECT_TRUE(wallStillThere);
  EXPECT_GT(remainingInThatFrame, 0.0f);
  EXPECT_LT(remainingInThatFrame, 13.0f);
  float seconds = RunUntilArrived(agent, 10);
  ASSERT_GT(seconds, 0.0f);
  EXPECT_LT(seconds, 5.0f);  // about 12 units at 3.5 per second, not the 35 round the wall
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FreeWayTest,
    ::testing::Values(
        FreeWay{"ObstacleSwitchedOff", [](Engine&, SceneObject& w) { w.GetComponent<NavObstacle>()->SetEnabled(false); }},
        FreeWay{"ObstacleDestroyed", [](Engine& e, SceneObject& w) { e.Destroy(w.GetComponent<NavObstacle>()); }},
        FreeWay{"ObjectHidden", [](Engine&, SceneObject& w) { w.SetActive(false); }},
        FreeWay{"ObjectDestroyed", [](Engine& e, SceneObject& w) { e.Destroy(&w); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavSceneTest, ObstacleSwitchedBackOnBlocksAgainAndFollowsItsObject) {
  Ground({0, 0, 0}, 30, 30);
  SceneObject& wall = Wall({{0, 1, 0}, {16, 1, 0.25f}, 0});  // right across the room
  NavObstacle& obstacle = *wall.GetComponent<NavObstacle>();
  EXPECT_FALSE(nav.World().IsReachable(kSouth, kNorth));
  obstacle.SetEnabled(false);
  EXPECT_TRUE(nav.World().IsReachable(kSouth, kNorth));
  obstacle.SetEnabled(true);
  EXPECT_FALSE(nav.World().IsReachable(kSouth, kNorth));

  // Moved north past the agents' points: the way between them is open, the north edge is closed.
  wall.SetPosition({0, 1, 9});
  Frames(1);
  EXPECT_TRUE(nav.World().IsReachable(kSouth, kNorth));
  EXPECT_FALSE(nav.World().NearestPoint({0, 0, 9}, 0.1f).has_value());
  EXPECT_TRUE(nav.World().NearestPoint({0, 0, 0}, 0.1f).has_value());
  EXPECT_FALSE(nav.World().IsReachable(kNorth, {-8, 0, 12}));
  EXPECT_EQ(nav.ObstacleCount(), 1);
}

TEST_F(NavSceneTest, ObstacleBoxTakesTheWholeTransformButOnlyTheTurnAboutY) {
  SceneObject& parent = engine.CreateObject("Tower");
  parent.SetPosition({4, 0, 2});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 1, 2});
  SceneObject& child = engine.CreateObject("Piece", &parent);
  child.SetLocalPosition({1, 1, 0});
  child.SetLocalEulerAngles({10, 30, 0});  // the tilt is dropped, the heading kept
  NavObstacle& obstacle = child.AddComponent<NavObstacle>();
  obstacle.Center = {0, 0, 0.5f};
  obstacle.Size = {1, 2, 3};

  NavBox box = obstacle.WorldBox();
  EXPECT_TRUE(Near(box.center, child.TransformPoint({0, 0, 0.5f})));
  EXPECT_NEAR(box.halfExtents.x, 1.0f, 1e-4f);
  EXPECT_NEAR(box.halfExtents.y, 1.0f, 1e-4f);
  EXPECT_NEAR(box.halfExtents.z, 3.0f, 1e-4f);
  EXPECT_NEAR(DeltaAngle(box.yRotation, 120.0f), 0.0f, 1e-3f);
}

TEST_F(NavSceneTest, StoppedAgentHoldsStillAndResumesItsWay) {
  Ground({0, 0, 0}, 30, 30);
  NavAgent& agent = Agent({-12, 0, 0});
  ASSERT_TRUE(agent.SetDestination({12, 0, 0}));
  Frames(60);
  // The game stops agents by operation name too (scenario runner, delayed calls).
  ASSERT_TRUE(CallOperation(agent, "Stop"));
  EXPECT_TRUE(agent.IsStopped());
  Vector3 held = agent.Object().Position();
  for (int i = 0; i < 60; ++i) {
    engine.Frame(kFrame);
    ASSERT_LT(Distance(agent.Object().Position(), held), 1e-3f);
    ASSERT_LT(agent.Velocity().Length(), 1e-3f);
  }
  EXPECT_TRUE(agent.HasPath());
  EXPECT_NEAR(agent.RemainingDistance(), 12.0f - held.x, 0.1f);
  agent.Resume();
  EXPECT_FALSE(agent.IsStopped());
  ASSERT_GT(RunUntilArrived(agent, 15), 0.0f);
  EXPECT_LT(FlatDistance(agent.Object().Position(), {12, 0, 0}), 0.1f);
}

TEST_F(NavSceneTest, StopSetBeforeTheAgentIsShownHolds) {
  Ground({0, 0, 0}, 30, 30);
  SceneObject& officer = engine.CreateObject("Officer");
  officer.SetActive(false);
  officer.SetPosition({-12, 0, 0});
  NavAgent& agent = officer.AddComponent<NavAgent>();
  agent.Stop();
  officer.SetActive(true);
  ASSERT_TRUE(agent.SetDestination({12, 0, 0}));
  Frames(60);
  EXPECT_LT(FlatDistance(officer.Position(), {-12, 0, 0}), 0.05f);
  agent.Resume();
  Frames(60);
  EXPECT_GT(officer.Position().x, -10.0f);
}

// Speeds are editor fields the game writes (walking, running, a diver's lunge); each must be kept,
// and the crowd runs on the scaled clock.
struct SpeedCase {
  float speed;
  float timeScale;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << "speed " << c.speed << " at scale " << c.timeScale; }
class SpeedTest : public NavSceneTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedTest, AgentKeepsTheSpeedItIsGivenOnTheScaledClock) {
  Ground({0, 0, 0}, 80, 10);
  NavAgent& agent = Agent({-35, 0, 0}, 1.0f);
  agent.Acceleration = 40.0f;
  ASSERT_TRUE(agent.SetDestination({35, 0, 0}));
  Frames(10);
  agent.Speed = GetParam().speed;  // set by game code between frames
  Frames(30);
  engine.SetTimeScale(GetParam().timeScale);
  float start = agent.Object().Position().x;
  Frames(120);
  float expected = GetParam().speed * GetParam().timeScale * 2.0f;
  EXPECT_NEAR(agent.Object().Position().x - start, expected, 0.05f * GetParam().speed + 0.01f);
  if (GetParam().timeScale > 0) {
    EXPECT_NEAR(agent.Velocity().Length(), GetParam().speed, 0.05f * GetParam().speed);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedTest,
                         ::testing::Values(SpeedCase{2.0f, 1.0f}, SpeedCase{5.5f, 1.0f}, SpeedCase{8.0f, 1.0f},
                                           SpeedCase{5.0f, 0.5f}, SpeedCase{5.0f, 0.0f}),
                         ::shackle::testing::PrintedName{});

// Officers face where they walk unless told not to.
class RotationTest : public NavSceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RotationTest, WalkingAgentTurnsToFaceItsVelocityOnlyWhenAsked) {
  Ground({0, 0, 0}, 30, 30);
  NavAgent& agent = Agent({0, 0, 0});
  agent.UpdateRotation = GetParam();
  agent.AngularSpeed = 360.0f;
  agent.Object().SetEulerAngles({0, 180, 0});  // facing south
  ASSERT_TRUE(agent.SetDestination({12, 0, 0}));  // walks east
  Frames(60);
  Vector3 forward = agent.Object().Forward();
  if (GetParam()) {
    EXPECT_GT(forward.x, 0.99f) << forward.x << "," << forward.z;
  } else {
    EXPECT_LT(forward.z, -0.99f) << forward.x << "," << forward.z;
  }
  EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(UpdateRotation, RotationTest, ::testing::Bool(),
                         ::shackle::testing::PrintedName{});

TEST_F(NavSceneTest, TurnIsLimitedByTheAngularSpeed) {
  Ground({0, 0, 0}, 30, 30);
  NavAgent& agent = Agent({0, 0, 0});
  agent.AngularSpeed = 90.0f;
  agent.Acceleration = 100.0f;
  agent.Object().SetEulerAngles({0, 180, 0});
  ASSERT_TRUE(agent.SetDestination({12, 0, 0}));
  Frames(30);  // half a second at 90 degrees a second: at most 45 of the 90 degrees to the east
  float heading = agent.Object().EulerAngles().y;
  EXPECT_GT(std::fabs(DeltaAngle(heading, 180.0f)), 30.0f);
  EXPECT_LT(std::fabs(DeltaAngle(heading, 180.0f)), 46.0f);
}

TEST_F(NavSceneTest, ThirtyAgentsChasingAMovingTargetNeverCrossAnObstacle) {
  const std::vector<NavBox> walls = {{{-6, 1, 0}, {4, 1, 0.5f}, 0},
                                     {{6, 1, 2}, {0.5f, 1, 4}, 0},
                                     {{0, 1, -7}, {3, 1, 0.5f}, 30},
                                     {{0, 1, 7}, {1.5f, 1, 1.5f}, 0}};
  Ground({0, 0, 0}, 30, 30);
  for (const NavBox& box : walls) Wall(box);
  SceneObject& prisoner = engine.CreateObject("Prisoner");
  prisoner.SetPosition({10, 0, 0});
  FrameHook& runner = prisoner.AddComponent<FrameHook>();
  runner.onFrame = [&] {
    // Runs up and down the east side.
    prisoner.SetPosition({10.0f, 0, 8.0f * std::sin(float(engine.Time().time) * 0.3f)});
  };
  std::vector<NavAgent*> officers;
  for (int i = 0; i < 30; ++i) {
    float column = (i % 2) ? -11.2f : -13.0f;
    NavAgent& agent = Agent({column, 0, -13.0f + (i / 2) * 1.8f}, 4.0f);
    agent.Object().AddComponent<Chaser>().Target = ObjectRef(&prisoner);
    officers.push_back(&agent);
  }
  std::vector<float> initial;
  for (NavAgent* officer : officers) initial.push_back(Distance(officer->Object().Position(), prisoner.Position()));
  for (int frame = 0; frame < 60 * 20; ++frame) {
    engine.Frame(kFrame);
    for (NavAgent* officer : officers) {
      Vector3 p = officer->Object().Position();
      for (const NavBox& box : walls) {
        ASSERT_FALSE(InsideFootprint(p, box, 0.25f)) << "frame " << frame << " at " << p.x << "," << p.z;
      }
    }
  }
  // They closed in rather than standing stuck behind the walls.
  std::vector<float> distances;
  for (size_t i = 0; i < officers.size(); ++i) {
    float d = Distance(officers[i]->Object().Position(), prisoner.Position());
    EXPECT_LT(d, initial[i] - 8.0f) << "officer " << i;
    distances.push_back(d);
  }
  std::sort(distances.begin(), distances.end());
  EXPECT_LT(distances[9], 4.5f) << ::testing::PrintToString(distances);
}

// Where an officer knocked out (agent off, body thrown by the ball) is left, and where switching his
// agent on again must stand him: on the mesh point nearest his object.
struct LeftAt {
  const char* name;
  Vector3 left;
  Vector3 expected;
  bool hideObject;  // switched off by hiding the object instead of disabling the component
};
void PrintTo(const LeftAt& left, std::ostream* os) { *os << left.name; }
class SwitchedOffTest : public NavSceneTest, public ::testing::WithParamInterface<LeftAt> {};

TEST_P(SwitchedOffTest, AgentMovedByHandIsPlacedBackOnTheMeshWhenSwitchedOn) {
  Ground({0, 0, 0}, 20, 20);
  SceneObject& crate = engine.CreateObject("Crate");
  crate.SetPosition({5, 1, 5});
  NavSurface& solid = crate.AddComponent<NavSurface>();
  solid.Walkable = false;
  solid.Size = {2, 2, 2};
  NavAgent& agent = Agent({-5, 0, -5});
  SceneObject& officer = agent.Object();
  ASSERT_TRUE(agent.SetDestination({-5, 0, 5}));
  Frames(30);

  if (GetParam().hideObject) {
    officer.SetActive(false);
  } else {
    agent.SetEnabled(false);
  }
  EXPECT_FALSE(agent.SetDestination({0, 0, 0}));
  officer.SetPosition(GetParam().left);
  Frames(30);
  // Off: the crowd leaves the object where others put it.
  EXPECT_EQ(officer.Position(), GetParam().left);

  if (GetParam().hideObject) {
    officer.SetActive(true);
  } else {
    agent.SetEnabled(true);
  }
  Vector3 placed = officer.Position();
  EXPECT_LT(FlatDistance(placed, GetParam().expected), 0.25f) << placed.x << "," << placed.y << "," << placed.z;
  EXPECT_NEAR(placed.y, GetParam().expected.y, 0.15f);
  EXPECT_TRUE(agent.IsOnMesh());
  // The old destination went with the switch-off; a new one is walked from the new place.
  EXPECT_FALSE(agent.HasPath());
  Frames(10);
  EXPECT_LT(Distance(officer.Position(), placed), 1e-3f);
  ASSERT_TRUE(agent.SetDestination({-5, 0, -5}));
  EXPECT_GT(RunUntilArrived(agent, 20), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SwitchedOffTest,
    ::testing::Values(LeftAt{"InTheAir", {2, 3, 1}, {2, 0, 1}, false},
                      // Mesh edges lie one agent radius (rounded up to whole cells) inside the ground's edge.
                      LeftAt{"PastTheEdge", {11.5f, 0, 0}, {9.4f, 0, 0}, false},
                      LeftAt{"InsideASolid", {5, 1, 3.9f}, {5, 0, 3.4f}, false},
                      LeftAt{"InTheAirWhileHidden", {2, 3, 1}, {2, 0, 1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavSceneTest, ObjectMovedByOthersWhileOnIsTakenAsAWarp) {
  Ground({0, 0, 0}, 30, 30);
  NavAgent& agent = Agent({-10, 0, 0});
  ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
  Frames(10);
  agent.Object().SetPosition({5, 2, 6});  // thrown by a blast, agent left on
  Frames(1);
  Vector3 p = agent.Object().Position();
  EXPECT_LT(FlatDistance(p, {5, 0, 6}), 0.2f) << p.x << "," << p.z;
  EXPECT_NEAR(p.y, 0.0f, 0.15f);
  // It walks on to its destination from there.
  EXPECT_TRUE(agent.HasPath());
  ASSERT_GT(RunUntilArrived(agent, 10), 0.0f);
  EXPECT_LT(FlatDistance(agent.Object().Position(), {10, 0, 0}), 0.1f);

  EXPECT_TRUE(agent.Warp({-3, 2, -3}));
  EXPECT_LT(FlatDistance(agent.Object().Position(), {-3, 0, -3}), 0.05f);
  EXPECT_FALSE(agent.Warp({200, 0, 200}));
}

TEST_F(NavSceneTest, LayoutSwitchedOnAfterLoadIsWalkableAfterOneRebuild) {
  Ground({-10, 0, 0}, 10, 10);  // the start area, x from -15 to -5
  SceneObject& layout = engine.CreateObject("Layout 3");
  layout.SetActive(false);
  // Three pieces of ground reaching east, and a crate.
  Ground({-2.5f, 0, 0}, 5, 4, &layout);
  Ground({2.5f, 0, 0}, 5, 4, &layout);
  Ground({10, 0, 0}, 10, 10, &layout);
  SceneObject& crate = engine.CreateObject("Crate", &layout);
  crate.SetPosition({10, 1, 0});
  NavSurface& solid = crate.AddComponent<NavSurface>();
  solid.Walkable = false;
  solid.Size = {2, 2, 2};
  NavAgent& agent = Agent({-12, 0, 0});
  Frames(1);
  const int builds = nav.BuildCount();
  EXPECT_FALSE(nav.World().NearestPoint({10, 0, 3}, 0.1f).has_value());

  layout.SetActive(true);
  EXPECT_TRUE(nav.IsDirty());
  Frames(1);
  EXPECT_EQ(nav.BuildCount(), builds + 1);
  EXPECT_FALSE(nav.IsDirty());
  EXPECT_TRUE(nav.World().NearestPoint({10, 0, 3}, 0.1f).has_value());
  EXPECT_FALSE(nav.World().NearestPoint({10, 0, 0}, 0.1f).has_value());  // the crate
  ASSERT_TRUE(agent.SetDestination({12, 0, 3}));
  ASSERT_GT(RunUntilArrived(agent, 15), 0.0f);
  EXPECT_LT(FlatDistance(agent.Object().Position(), {12, 0, 3}), 0.1f);

  // Switched off again (the next level's layout): the far ground is gone with it.
  layout.SetActive(false);
  EXPECT_FALSE(nav.World().NearestPoint({10, 0, 3}, 0.1f).has_value());
  EXPECT_EQ(nav.BuildCount(), builds + 2);
}

// A level hub switching its layout on at creation: the scene load builds the mesh once, with it.
class LayoutHub : public Component {
 public:
  ObjectRef Layout;
  void OnCreate() override {
    if (SceneObject* layout = Layout.Get()) layout->SetActive(true);
  }
  static void Describe(ClassBuilder<LayoutHub>& c) { SHACKLE_FIELD(c, Layout); }
};
SHACKLE_COMPONENT(LayoutHub)

// A scene file of the game's kind: ground, a static solid, a breakable wall, a layout the hub
// switches on, and an officer.
class NavSceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("shackle-nav-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "settings");
    Write("scenes/index.json", R"({"scenes": ["World 1"]})");
    Write("settings/navigation.json", R"({"agentRadius": 0.5, "maxAgents": 16})");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

  std::filesystem::path dir;
  Engine engine;
};

TEST_F(NavSceneFileTest, SceneWithNavigationComponentsLoadsAndWalks) {
  Write("scenes/World 1.json", R"({"objects": [
    {"name": "Hub", "components": [{"type": "LayoutHub", "Layout": "Manage Level/Layout 1"}]},
    {"name": "Floor", "tag": "Step", "components": [{"type": "NavSurface", "Size": [30, 0, 30]}]},
    {"name": "Building", "position": [10, 1.5, 10],
     "components": [{"type": "NavSurface", "Walkable": false, "Size": [4, 3, 4]}]},
    {"name": "Manage Level", "children": [
      {"name": "Layout 1", "active": false, "children": [
        {"name": "Wall", "tag": "Bricks", "position": [-3, 1, 0], "scale": [2, 1, 1],
         "components": [{"type": "NavObstacle", "Size": [12, 2, 0.5]}]}]}]},
    {"name": "Police", "tag": "Police", "position": [-8, 0, -6],
     "components": [{"type": "NavAgent", "Speed": 4.5, "Acceleration": 20, "StoppingDistance": 0.5,
                     "AngularSpeed": 240, "UpdateRotation": false}]}
  ]})");
  std::string error;
  ASSERT_TRUE(UseAssets(engine, dir.string(), error)) << error;
  NavService& nav = engine.Service<NavService>();
  ASSERT_TRUE(nav.LoadSettings(dir.string(), error)) << error;
  EXPECT_EQ(nav.Settings().maxAgents, 16);
  ASSERT_TRUE(engine.LoadSceneNow("World 1")) << engine.SceneError();

  EXPECT_EQ(nav.BuildCount(), 1);
  EXPECT_FALSE(nav.IsDirty());
  EXPECT_TRUE(nav.HasMesh());
  NavAgent* agent = engine.FindWithTag("Police")->GetComponent<NavAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_FLOAT_EQ(agent->Speed, 4.5f);
  EXPECT_FLOAT_EQ(agent->StoppingDistance, 0.5f);
  EXPECT_FLOAT_EQ(agent->AngularSpeed, 240.0f);
  EXPECT_FALSE(agent->UpdateRotation);
  // The wall is 24 long (12 scaled by 2) from the west edge; the building is solid.
  SceneObject* wall = engine.FindWithTag("Bricks");
  ASSERT_NE(wall, nullptr);
  EXPECT_NEAR(wall->GetComponent<NavObstacle>()->WorldBox().halfExtents.x, 12.0f, 1e-4f);
  EXPECT_FALSE(nav.World().NearestPoint({-10, 0, 0}, 0.1f).has_value());
  EXPECT_FALSE(nav.World().NearestPoint({10, 0, 10}, 0.1f).has_value());

  ASSERT_TRUE(agent->SetDestination({-8, 0, 6}));
  bool arrived = false;
  for (int i = 0; i < 60 * 20 && !arrived; ++i) {
    engine.Frame(kFrame);
    ASSERT_FALSE(InsideFootprint(agent->Object().Position(), kWallWithGap, 0.25f));
    arrived = !agent->HasPath();
  }
  ASSERT_TRUE(arrived);
  EXPECT_LT(FlatDistance(agent->Object().Position(), {-8, 0, 6}), 0.6f);

  // Loading the scene again replaces everything: one agent, one obstacle, one more build.
  ASSERT_TRUE(engine.LoadSceneNow("World 1"));
  EXPECT_EQ(nav.AgentCount(), 1);
  EXPECT_EQ(nav.ObstacleCount(), 1);
  EXPECT_EQ(nav.World().AgentCount(), 1);
  EXPECT_EQ(nav.World().ObstacleCount(), 1);
  EXPECT_EQ(nav.BuildCount(), 2);
}

TEST_F(NavSceneFileTest, WrongFieldTypeIsRefusedWithItsLine) {
  Write("scenes/World 1.json", R"({"objects": [
    {"name": "Floor",
     "components": [{"type": "NavSurface", "Walkable": 3}]}
  ]})");
  std::string error;
  ASSERT_TRUE(UseAssets(engine, dir.string(), error)) << error;
  EXPECT_FALSE(engine.LoadSceneNow("World 1"));
  EXPECT_NE(engine.SceneError().find("World 1.json:3"), std::string::npos) << engine.SceneError();
}

TEST_F(NavSceneFileTest, MissingSettingsFileKeepsTheSettingsInUse) {
  NavService& nav = engine.Service<NavService>();
  std::string error;
  EXPECT_FALSE(nav.LoadSettings((dir / "nowhere").string(), error));
  EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
  EXPECT_EQ(nav.Settings().maxAgents, NavSettings{}.maxAgents);
}

// The project settings reach the mesh: a gap an agent of radius 0.5 walks through shuts for radius 1.
TEST(NavSettingsSceneTest, AgentRadiusFromTheSettingsShapesTheMesh) {
  for (float radius : {0.5f, 1.0f}) {
    Engine engine;
    NavService& nav = engine.Service<NavService>();
    NavSettings settings;
    settings.agentRadius = radius;
    nav.UseSettings(settings);
    SceneObject& floor = engine.CreateObject("Floor");
    floor.AddComponent<NavSurface>().Size = {30, 0, 30};
      // Two walls across the room leaving a gap of 1.8 at x from -0.9 to 0.9.
    for (float x : {-7.9f, 7.9f}) {
      SceneObject& wall = engine.CreateObject("Wall");
      wall.SetPosition({x, 1, 0});
      wall.AddComponent<NavObstacle>().Size = {14, 2, 0.5f};
    }
    bool reachable = nav.World().IsReachable(kSouth, kNorth);
    EXPECT_EQ(reachable, radius < 1.0f) << "radius " << radius;
  }
}

TEST_F(NavSceneTest, TemplateCopiesGetAgentsOfTheirOwn) {
  Ground({0, 0, 0}, 30, 30);
  SceneObject& prototype = engine.CreatePrototype("Police");
  prototype.AddComponent<NavAgent>().Speed = 5.0f;
  SceneObject& first = engine.Instantiate(prototype, {-5, 0, 0}, Quaternion::Identity());
  SceneObject& second = engine.Instantiate(prototype, {5, 0, 0}, Quaternion::Identity());
  NavAgent& a = *first.GetComponent<NavAgent>();
  NavAgent& b = *second.GetComponent<NavAgent>();
  EXPECT_NE(a.Handle(), b.Handle());
  EXPECT_EQ(nav.AgentCount(), 2);
  EXPECT_FLOAT_EQ(b.Speed, 5.0f);
  ASSERT_TRUE(a.SetDestination({-5, 0, 10}));
  EXPECT_FALSE(b.HasPath());

  engine.Destroy(&first);
  Frames(1);
  EXPECT_EQ(nav.AgentCount(), 1);
  EXPECT_EQ(nav.World().AgentCount(), 1);
  EXPECT_TRUE(nav.World().IsValid(b.Handle()));
  EXPECT_TRUE(b.SetDestination({5, 0, 10}));
}

}  // namespace
}  // namespace shackle
