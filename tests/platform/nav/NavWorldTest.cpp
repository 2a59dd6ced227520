// The navigation server: agents walking around walls, obstacles opening and closing the way, stops,
// speeds, crowds, agents switched off and back on, queries, rebuilds and repeatability.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CaseNames.h"
#include "NavTestLevels.h"

namespace shackle {
namespace {

using navtest::FlatDistance;
using navtest::Ground;
using navtest::InsideFootprint;
using navtest::kFrame;
using navtest::RunUntilArrived;

// A wall across the room from the west edge, leaving a gap at the east end (x > 9).
const NavBox kWallWithGap{{-3, 1, 0}, {12, 1, 0.25f}, 0};
// A wall right across the room.
const NavBox kFullWall{{0, 1, 0}, {16, 1, 0.25f}, 0};
const Vector3 kSouth{-8, 0, -6};
const Vector3 kNorth{-8, 0, 6};

class NavWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(world.Build(Ground(15), error)) << error;
  }
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
};

TEST_F(NavWorldTest, AgentWalksAroundWallToItsDestination) {
  world.AddObstacle(kWallWithGap);
  AgentId agent = world.AddAgent(kSouth, {.speed = 4.0f, .userData = 77});
  ASSERT_TRUE(world.SetDestination(agent, kNorth));

  float travelled = 0;
  Vector3 last = world.Position(agent);
  bool arrived = false;
  for (float t = 0; t < 30 && !arrived; t += kFrame) {
    world.Update(kFrame);
    Vector3 p = world.Position(agent);
    travelled += Distance(p, last);
    last = p;
    ASSERT_FALSE(InsideFootprint(p, kWallWithGap, 0.25f)) << "crossed the wall at " << p.x << "," << p.z;
    for (const NavEvent& e : world.Events()) {
      arrived |= e.type == NavEventType::Arrived && e.agent == agent && e.userData == 77;
    }
  }
  ASSERT_TRUE(arrived);
  EXPECT_LT(FlatDistance(world.Position(agent), kNorth), 0.1f);
  // The straight line is 12; around the gap's end it is well over 30.
  EXPECT_GT(travelled, 30.0f);
  EXPECT_FALSE(world.HasPath(agent));
  EXPECT_FLOAT_EQ(world.RemainingDistance(agent), 0.0f);
  EXPECT_LT(world.Velocity(agent).Length(), 1.0f);
}

// Each way of freeing the wall must open the short way before the agent's next step.
struct FreeWay {
  const char* name;
  void (*free)(NavWorld&, ObstacleId);
};
void PrintTo(const FreeWay& way, std::ostream* os) { *os << way.name; }
class FreeWayTest : public NavWorldTest, public ::testing::WithParamInterface<FreeWay> {};

TEST_P(FreeWayTest, FreeingTheWallOpensTheShortWayAtOnce) {
  ObstacleId wall = world.AddObstacle(kWallWithGap);
  AgentId agent = world.AddAgent(kSouth);
  ASSERT_TRUE(world.SetDestination(agent, kNorth));
  for (int i = 0; i < 30; ++i) world.Update(kFrame);
  ASSERT_GT(world.RemainingDistance(agent), 28.0f);
  ASSERT_GT(world.FindPath(world.Position(agent), kNorth).Length(), 28.0f);

  GetParam().free(world, wall);
  // Queries see the change before any update...
  NavPath path = world.FindPath(world.Position(agent), kNorth);
  EXPECT_TRUE(path.complete);
  EXPECT_LT(path.Length(), 13.0f);
  // ...and the agent takes the short way in the very next update.
  world.Update(kFrame);
  EXPECT_LT(world.RemainingDistance(agent), 13.0f);
  float seconds = RunUntilArrived(world, agent, 10);
  ASSERT_GT(seconds, 0.0f);
  EXPECT_LT(seconds, 5.0f);  // 12 units at 3.5 per second, not the 35 units round the wall
}

INSTANTIATE_TEST_SUITE_P(Ways, FreeWayTest,
                         ::testing::Values(FreeWay{"SwitchedOff", [](NavWorld& w, ObstacleId id) {
                                             w.SetObstacleEnabled(id, false);
                                           }},
                                           FreeWay{"Removed", [](NavWorld& w, ObstacleId id) {
                                             w.RemoveObstacle(id);
                                           }},
                                           FreeWay{"MovedAway", [](NavWorld& w, ObstacleId id) {
                                             w.SetObstacleBox(id, {{-12, 1, 10}, {1, 1, 1}, 0});
                                           }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavWorldTest, ObstacleBlocksWhileOnAndFreesWhenOffOrRemoved) {
  ObstacleId wall = world.AddObstacle(kFullWall);
  EXPECT_FALSE(world.IsReachable(kSouth, kNorth));
  world.SetObstacleEnabled(wall, false);
  EXPECT_FALSE(world.IsObstacleEnabled(wall));
  EXPECT_TRUE(world.IsReachable(kSouth, kNorth));
  world.SetObstacleEnabled(wall, true);
  EXPECT_FALSE(world.IsReachable(kSouth, kNorth));
  // Added switched off: no effect until switched on.
  ObstacleId second = world.AddObstacle({{0, 1, 3}, {16, 1, 0.25f}, 0}, false);
  world.RemoveObstacle(wall);
  EXPECT_FALSE(world.IsValid(wall));
  EXPECT_TRUE(world.IsReachable(kSouth, kNorth));
  world.SetObstacleEnabled(second, true);
  EXPECT_FALSE(world.IsReachable(kSouth, kNorth));
}

TEST_F(NavWorldTest, ManyObstaclesChangedInOneFrameAllTakeEffect) {
  // More changes than the tile cache queues at once: every one must land.
  std::vector<ObstacleId> posts;
  for (int i = 0; i < 40; ++i) {
    float x = -14.0f + (i % 10) * 3.0f, z = -12.0f + (i / 10) * 6.0f;
    posts.push_back(world.AddObstacle({{x, 1, z}, {0.4f, 1, 0.4f}, 0}));
  }
  for (ObstacleId post : posts) {
    NavBox box = world.ObstacleBox(post);
    EXPECT_FALSE(world.NearestPoint(box.center, 0.1f).has_value()) << box.center.x << "," << box.center.z;
  }
  for (ObstacleId post : posts) world.SetObstacleEnabled(post, false);
  for (ObstacleId post : posts) {
    EXPECT_TRUE(world.NearestPoint(world.ObstacleBox(post).center, 0.1f).has_value());
  }
}

// A wall turned about y must block along its turned length: a sign slip would block the mirror image.
struct Turned {
  const char* name;
  bool asSolid;
};
void PrintTo(const Turned& turned, std::ostream* os) { *os << turned.name; }
class TurnedBoxTest : public ::testing::TestWithParam<Turned> {};

TEST_P(TurnedBoxTest, RotatedBoxCoversItsRotatedFootprint) {
  NavBox box{{0, 1, 0}, {6, 1, 0.3f}, 45};
  NavGeometry geometry = Ground(12);
  if (GetParam().asSolid) geometry.AddSolid(box);
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  std::string error;
  ASSERT_TRUE(world.Build(geometry, error)) << error;
  if (!GetParam().asSolid) world.AddObstacle(box);
  // Rotating +45 about y turns the box's +x end towards -z.
  Vector3 alongBox = Quaternion::AngleAxis(45, Vector3::Up()) * Vector3{4, 0, 0};
  ASSERT_LT(alongBox.z, 0.0f);
  EXPECT_FALSE(world.NearestPoint(alongBox, 0.1f).has_value());
  EXPECT_FALSE(world.NearestPoint(-alongBox, 0.1f).has_value());
  EXPECT_TRUE(world.NearestPoint({alongBox.x, 0, -alongBox.z}, 0.1f).has_value());
  EXPECT_TRUE(world.NearestPoint({-alongBox.x, 0, alongBox.z}, 0.1f).has_value());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TurnedBoxTest,
                         ::testing::Values(Turned{"Obstacle", false}, Turned{"StaticSolid", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wall longer than a few tiles (right across a 60 x 60 level) must block along its whole length,
// square to the axes or turned: the tile cache would leave the tiles past its first few open.
class LongWallTest : public ::testing::TestWithParam<float> {};

TEST_P(LongWallTest, LongWallBlocksAlongItsWholeLength) {
  const float turn = GetParam();
  NavBox wall{{0, 1, 4.5f}, {26, 1, 0.3f}, turn};
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  std::string error;
  ASSERT_TRUE(world.Build(Ground(30), error)) << error;
  world.AddObstacle(wall);
  Quaternion rotation = Quaternion::AngleAxis(turn, Vector3::Up());
  for (float along = -25.5f; along <= 25.5f; along += 0.5f) {
    Vector3 p = wall.center + rotation * Vector3{along, 0, 0};
    p.y = 0;
    ASSERT_FALSE(world.NearestPoint(p, 0.1f).has_value()) << "open at " << along << " along the wall";
  }
  // Beside the wall the ground stays open.
  Vector3 beside = wall.center + rotation * Vector3{0, 0, 2.0f};
  EXPECT_TRUE(world.NearestPoint({beside.x, 0, beside.z}, 0.1f).has_value());
}

INSTANTIATE_TEST_SUITE_P(Turns, LongWallTest, ::testing::Values(0.0f, 90.0f, 180.0f, 30.0f, -45.0f),
                         ::shackle::testing::PrintedName{});

TEST_F(NavWorldTest, StoppedAgentHoldsStillAndResumesItsWay) {
  AgentId agent = world.AddAgent({-12, 0, 0});
  ASSERT_TRUE(world.SetDestination(agent, {12, 0, 0}));
  for (int i = 0; i < 60; ++i) world.Update(kFrame);
  world.SetStopped(agent, true);
  EXPECT_TRUE(world.IsStopped(agent));
  Vector3 held = world.Position(agent);
  for (int i = 0; i < 60; ++i) {
    world.Update(kFrame);
    ASSERT_LT(Distance(world.Position(agent), held), 1e-3f);
    ASSERT_LT(world.Velocity(agent).Length(), 1e-3f);
  }
  EXPECT_TRUE(world.HasPath(agent));
  EXPECT_NEAR(world.RemainingDistance(agent), 12.0f - held.x, 0.1f);
  world.SetStopped(agent, false);
  ASSERT_GT(RunUntilArrived(world, agent, 15), 0.0f);
  EXPECT_LT(FlatDistance(world.Position(agent), {12, 0, 0}), 0.1f);
}

struct SpeedCase {
  float speed;
  float acceleration;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << "speed " << c.speed; }
class SpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTest, AgentKeepsTheSpeedItIsGiven) {
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  std::string error;
  ASSERT_TRUE(world.Build(Ground(40), error)) << error;
  AgentId agent = world.AddAgent({-35, 0, 0}, {.speed = 1.0f, .acceleration = GetParam().acceleration});
  world.SetSpeed(agent, GetParam().speed);
  EXPECT_FLOAT_EQ(world.Speed(agent), GetParam().speed);
  ASSERT_TRUE(world.SetDestination(agent, {35, 0, 0}));
  // Let it reach full speed, then measure over two seconds.
  for (int i = 0; i < 90; ++i) world.Update(kFrame);
  Vector3 start = world.Position(agent);
  for (int i = 0; i < 120; ++i) {
    world.Update(kFrame);
    ASSERT_NEAR(world.Velocity(agent).Length(), GetParam().speed, GetParam().speed * 0.05f);
  }
  EXPECT_NEAR(Distance(world.Position(agent), start), GetParam().speed * 2.0f, GetParam().speed * 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedTest,
                         ::testing::Values(SpeedCase{1.5f, 8.0f}, SpeedCase{3.5f, 8.0f}, SpeedCase{7.0f, 20.0f}),
                         ::shackle::testing::PrintedName{});

TEST_F(NavWorldTest, SpeedZeroBrakesAndStoppingDistanceEndsShort) {
  AgentId braking = world.AddAgent({-12, 0, -4});
  AgentId shortStop = world.AddAgent({-12, 0, 4}, {.stoppingDistance = 2.0f});
  world.SetDestination(braking, {12, 0, -4});
  world.SetDestination(shortStop, {12, 0, 4});
  for (int i = 0; i < 60; ++i) world.Update(kFrame);
  world.SetSpeed(braking, 0);
  for (int i = 0; i < 60; ++i) world.Update(kFrame);
  EXPECT_LT(world.Velocity(braking).Length(), 0.01f);
  EXPECT_LT(world.Position(braking).x, -4.0f);
  ASSERT_GT(RunUntilArrived(world, shortStop, 15), 0.0f);
  for (int i = 0; i < 60; ++i) world.Update(kFrame);  // brakes to a halt near the stop line
  float left = FlatDistance(world.Position(shortStop), {12, 0, 4});
  EXPECT_GT(left, 1.9f);
  EXPECT_LT(left, 2.05f);
}

TEST(NavCrowdTest, ThirtyAgentsChasingAMovingTargetNeverCrossAnObstacle) {
  const std::vector<NavBox> obstacles = {{{-6, 1, 0}, {4, 1, 0.5f}, 0},
                                         {{6, 1, 2}, {0.5f, 1, 4}, 0},
                                         {{0, 1, -7}, {3, 1, 0.5f}, 30},
                                         {{0, 1, 7}, {1.5f, 1, 1.5f}, 0}};
  const NavBox solid{{-8, 1, 8}, {1.5f, 1, 1.5f}, 0};
  NavGeometry geometry = Ground(15);
  geometry.AddSolid(solid);
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  std::string error;
  ASSERT_TRUE(world.Build(geometry, error)) << error;
  for (const NavBox& box : obstacles) world.AddObstacle(box);
  std::vector<AgentId> agents;
  for (int i = 0; i < 30; ++i) {
    float column = (i % 2) ? -11.2f : -13.0f;
    agents.push_back(world.AddAgent({column, 0, -13.0f + (i / 2) * 1.8f}, {.speed = 4.0f}));
  }
  std::vector<float> initial;
  Vector3 target;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    float t = frame * kFrame;
    target = {10.0f, 0, 8.0f * std::sin(t * 0.3f)};  // runs up and down the east side
    for (AgentId agent : agents) world.SetDestination(agent, target);
    if (frame == 0) {
      for (AgentId agent : agents) initial.push_back(Distance(world.Position(agent), target));
    }
    world.Update(kFrame);
    for (AgentId agent : agents) {
      Vector3 p = world.Position(agent);
      for (const NavBox& box : obstacles) {
        ASSERT_FALSE(InsideFootprint(p, box, 0.25f)) << "frame " << frame << " at " << p.x << "," << p.z;
      }
      ASSERT_FALSE(InsideFootprint(p, solid, 0.25f)) << "frame " << frame;
    }
  }
  // They closed in on the target rather than standing stuck behind the walls: the crowd trails
  // behind it, every agent well on its way across and the leaders at its heels.
  std::vector<float> distances;
  for (size_t i = 0; i < agents.size(); ++i) {
    float d = Distance(world.Position(agents[i]), target);
    EXPECT_LT(d, initial[i] - 8.0f) << "agent " << i;
    distances.push_back(d);
  }
  std::sort(distances.begin(), distances.end());
  EXPECT_LT(distances[9], 4.5f) << ::testing::PrintToString(distances);
}

// Where an agent switched off is left by hand, and where switching it on must put it.
struct LeftAt {
  const char* name;
  Vector3 left;
  Vector3 expected;  // the nearest mesh point
};
void PrintTo(const LeftAt& left, std::ostream* os) { *os << left.name; }
class SwitchedOffTest : public ::testing::TestWithParam<LeftAt> {};

TEST_P(SwitchedOffTest, AgentMovedByHandIsPlacedBackOnTheMesh) {
  NavGeometry geometry = Ground(10);
  geometry.AddSolid({{5, 1, 5}, {1, 1, 1}, 0});
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  std::string error;
  ASSERT_TRUE(world.Build(geometry, error)) << error;
  AgentId agent = world.AddAgent({-5, 0, -5});
  world.SetDestination(agent, {-5, 0, 5});
  for (int i = 0; i < 30; ++i) world.Update(kFrame);

  world.SetAgentEnabled(agent, false);
  EXPECT_FALSE(world.IsAgentEnabled(agent));
  EXPECT_FALSE(world.SetDestination(agent, {0, 0, 0}));
  world.Warp(agent, GetParam().left);
  for (int i = 0; i < 30; ++i) world.Update(kFrame);
  // Off: the crowd leaves it where the caller put it.
  EXPECT_EQ(world.Position(agent), GetParam().left);
  EXPECT_EQ(world.Velocity(agent), Vector3{});

  world.SetAgentEnabled(agent, true);
  Vector3 placed = world.Position(agent);
  EXPECT_LT(FlatDistance(placed, GetParam().expected), 0.25f) << placed.x << "," << placed.y << "," << placed.z;
  EXPECT_NEAR(placed.y, GetParam().expected.y, 0.15f);
  auto onMesh = world.NearestPoint(placed, 0.05f);
  ASSERT_TRUE(onMesh.has_value());
  EXPECT_LT(Distance(*onMesh, placed), 0.05f);
  // The destination was dropped when it was switched off; it walks again when given a new one.
  EXPECT_FALSE(world.HasPath(agent));
  ASSERT_TRUE(world.SetDestination(agent, {-5, 0, -5}));
  EXPECT_GT(RunUntilArrived(world, agent, 20), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SwitchedOffTest,
    ::testing::Values(LeftAt{"InTheAir", {2, 3, 1}, {2, 0, 1}},
                      // Mesh edges lie one agent radius (rounded up to whole cells) inside the ground's edge.
                      LeftAt{"PastTheEdge", {11.5f, 0, 0}, {9.4f, 0, 0}},
                      LeftAt{"InsideASolid", {5, 1, 3.9f}, {5, 0, 3.4f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavWorldTest, WarpPlacesAtOnceAndKeepsTheDestination) {
  AgentId agent = world.AddAgent({-10, 0, 0});
  world.SetDestination(agent, {10, 0, 0});
  world.Update(kFrame);
  world.Warp(agent, {8, 2, 0});
  EXPECT_LT(FlatDistance(world.Position(agent), {8, 0, 0}), 0.05f);
  EXPECT_NEAR(world.Position(agent).y, 0.0f, 0.15f);
  EXPECT_EQ(world.Velocity(agent), Vector3{});
  EXPECT_TRUE(world.HasPath(agent));
  float seconds = RunUntilArrived(world, agent, 5);
  ASSERT_GT(seconds, 0.0f);
  EXPECT_LT(seconds, 2.0f);
}

TEST_F(NavWorldTest, UnreachableDestinationEndsAtTheClosestReachablePoint) {
  world.AddObstacle(kFullWall);
  AgentId agent = world.AddAgent(kSouth);
  ASSERT_TRUE(world.SetDestination(agent, kNorth));
  ASSERT_GT(RunUntilArrived(world, agent, 10), 0.0f);
  Vector3 p = world.Position(agent);
  EXPECT_LT(p.z, 0.0f);
  EXPECT_GT(p.z, -1.5f);  // against the wall, straight below the destination
  // Detour's closest reachable point lies on the wall's near side, close to below the destination.
  EXPECT_NEAR(p.x, kNorth.x, 3.0f);
  NavPath path = world.FindPath(kSouth, kNorth);
  EXPECT_FALSE(path.complete);
  ASSERT_FALSE(path.corners.empty());
  EXPECT_LT(path.corners.back().z, 0.0f);
}

TEST_F(NavWorldTest, StaleHandlesAreIgnored) {
  AgentId agent = world.AddAgent({0, 0, 0}, {.speed = 2.0f, .userData = 5});
  ObstacleId wall = world.AddObstacle(kFullWall, true, 9);
  EXPECT_TRUE(agent);
  EXPECT_FALSE(AgentId{});
  EXPECT_EQ(world.AgentUserData(agent), 5u);
  EXPECT_EQ(world.ObstacleUserData(wall), 9u);
  world.RemoveAgent(agent);
  world.RemoveObstacle(wall);
  // The freed slots are handed out again under new generations.
  AgentId reused = world.AddAgent({1, 0, 1});
  ObstacleId reusedWall = world.AddObstacle({{0, 1, 5}, {1, 1, 1}, 0});
  EXPECT_NE(reused, agent);
  EXPECT_NE(reusedWall, wall);
  EXPECT_FALSE(world.IsValid(agent));
  EXPECT_FALSE(world.IsValid(wall));
  world.SetSpeed(agent, 9);
  world.SetObstacleEnabled(wall, true);
  EXPECT_FALSE(world.SetDestination(agent, {3, 0, 3}));
  EXPECT_EQ(world.Speed(agent), 0.0f);
  EXPECT_EQ(world.AgentUserData(agent), 0u);
  EXPECT_EQ(world.Speed(reused), NavAgentParams{}.speed);
  EXPECT_TRUE(world.IsReachable(kSouth, kNorth));
  EXPECT_EQ(world.AgentCount(), 1);
  EXPECT_EQ(world.ObstacleCount(), 1);
}

TEST(NavRandomPointTest, RandomPointsStayReachableWithinTheRadiusAndRepeatBySeed) {
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  std::string error;
  ASSERT_TRUE(world.Build(Ground(15), error)) << error;
  // A closed pen round the centre: no point outside it is reachable from inside.
  world.AddObstacle({{0, 1, 4}, {4.25f, 1, 0.25f}, 0});
  world.AddObstacle({{0, 1, -4}, {4.25f, 1, 0.25f}, 0});
  world.AddObstacle({{4, 1, 0}, {0.25f, 1, 4.25f}, 0});
  world.AddObstacle({{-4, 1, 0}, {0.25f, 1, 4.25f}, 0});
  float minX = 1e9f, maxX = -1e9f;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    auto point = world.RandomPointInRadius({0, 0, 0}, 10.0f, seed);
    ASSERT_TRUE(point.has_value()) << seed;
    EXPECT_LT(std::fabs(point->x), 3.8f);
    EXPECT_LT(std::fabs(point->z), 3.8f);
    EXPECT_TRUE(world.IsReachable({0, 0, 0}, *point));
    auto again = world.RandomPointInRadius({0, 0, 0}, 10.0f, seed);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *point);
    minX = std::min(minX, point->x);
    maxX = std::max(maxX, point->x);
  }
  EXPECT_GT(maxX - minX, 3.0f);  // spread over the pen, not one spot
  for (int i = 0; i < 40; ++i) {
    auto point = world.RandomPointInRadius({-9, 0, -9}, 2.0f, static_cast<uint64_t>(i));
    ASSERT_TRUE(point.has_value());
    EXPECT_LE(std::hypot(point->x + 9, point->z + 9), 2.0f);
  }
  // A random function works the same way as a seed.
  uint32_t state = 7;
  auto draw = [&state]() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  EXPECT_TRUE(world.RandomPointInRadius({0, 0, 0}, 3.0f, draw).has_value());
  EXPECT_FALSE(world.RandomPointInRadius({40, 0, 40}, 3.0f, 1).has_value());
}

TEST(NavBuildTest, RebuildKeepsHandlesAndLaysThemOnTheNewMesh) {
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  AgentId agent = world.AddAgent({-8, 2, -6});  // before any mesh: waits for one
  ObstacleId wall = world.AddObstacle(kFullWall);
  EXPECT_FALSE(world.SetDestination(agent, kNorth));
  std::string error;
  ASSERT_TRUE(world.Build(Ground(15), error)) << error;
  EXPECT_NEAR(world.Position(agent).y, 0.0f, 0.15f);
  EXPECT_FALSE(world.IsReachable(kSouth, kNorth));
  world.SetDestination(agent, {8, 0, -6});
  // The layout switched on at creation lifts the ground by one unit.
  ASSERT_TRUE(world.Build(Ground(15, 1.0f), error)) << error;
  EXPECT_TRUE(world.IsValid(agent));
  EXPECT_TRUE(world.IsValid(wall));
  EXPECT_NEAR(world.Position(agent).y, 1.0f, 0.15f);
  EXPECT_FALSE(world.IsReachable({-8, 1, -6}, {-8, 1, 6}));
  EXPECT_TRUE(world.HasPath(agent));
  ASSERT_GT(RunUntilArrived(world, agent, 10), 0.0f);
  EXPECT_LT(FlatDistance(world.Position(agent), {8, 1, -6}), 0.15f);
}

TEST(NavBuildTest, BadGeometryIsRefusedWithAMessage) {
  struct Case {
    const char* name;
    NavGeometry geometry;
  };
  NavGeometry outOfRange = Ground(5);
  outOfRange.indices.back() = 99;
  NavGeometry partial = Ground(5);
  partial.indices.pop_back();
  const Case cases[] = {{"empty", NavGeometry{}}, {"index out of range", outOfRange}, {"partial triangle", partial}};
  for (const Case& c : cases) {
    std::unique_ptr<NavWorld> server = NavWorld::Create();
    NavWorld& world = *server;
    std::string error;
    EXPECT_FALSE(world.Build(c.geometry, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_FALSE(world.HasMesh()) << c.name;
    EXPECT_FALSE(world.NearestPoint({0, 0, 0}).has_value()) << c.name;
  }
}

TEST(NavBuildTest, GroundFacingDownAndSteepSlopesAreNotWalkable) {
  NavGeometry geometry;
  // Flat, wound to face down.
  geometry.AddTriangle({-5, 0, -5}, {5, 0, -5}, {5, 0, 5});
  geometry.AddTriangle({-5, 0, -5}, {5, 0, 5}, {-5, 0, 5});
  // A 60 degree ramp, wound to face up.
  float rise = 10.0f * std::tan(60.0f * kDegToRad);
  geometry.AddQuad({10, 0, -5}, {20, rise, -5}, {20, rise, 5}, {10, 0, 5});
  // A 20 degree ramp.
  float gentle = 10.0f * std::tan(20.0f * kDegToRad);
  geometry.AddQuad({30, 0, -5}, {40, gentle, -5}, {40, gentle, 5}, {30, 0, 5});
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  std::string error;
  ASSERT_TRUE(world.Build(geometry, error)) << error;
  EXPECT_FALSE(world.NearestPoint({0, 0, 0}, 0.5f).has_value());
  EXPECT_FALSE(world.NearestPoint({15, rise / 2, 0}, 0.5f).has_value());
  EXPECT_TRUE(world.NearestPoint({35, gentle / 2, 0}, 0.5f).has_value());
}

// Same level, same calls: the same positions, bit for bit.
std::vector<Vector3> RunScenario() {
  std::unique_ptr<NavWorld> server = NavWorld::Create();
  NavWorld& world = *server;
  std::string error;
  EXPECT_TRUE(world.Build(Ground(15), error)) << error;
  ObstacleId wall = world.AddObstacle(kWallWithGap);
  std::vector<AgentId> agents;
  for (int i = 0; i < 8; ++i) agents.push_back(world.AddAgent({-12.0f + i * 2.5f, 0, -8}));
  std::vector<Vector3> trace;
  for (int frame = 0; frame < 600; ++frame) {
    if (frame == 200) world.SetObstacleEnabled(wall, false);
    if (frame == 400) world.SetObstacleEnabled(wall, true);
    float t = frame * kFrame;
    for (AgentId agent : agents) world.SetDestination(agent, {6.0f * std::sin(t), 0, 8});
    world.Update(kFrame);
    for (AgentId agent : agents) trace.push_back(world.Position(agent));
  }
  return trace;
}

TEST(NavDeterminismTest, SameInputsGiveTheSamePositions) {
  std::vector<Vector3> first = RunScenario();
  std::vector<Vector3> second = RunScenario();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vector3)), 0);
  EXPECT_GT(Distance(first.front(), first.back()), 5.0f);  // the agents did move
}

}  // namespace
}  // namespace shackle
