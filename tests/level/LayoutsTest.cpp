// Every world scene with each of its six level layouts switched on: the level holds what a level needs
// (prisons with prisoners and brick walls, officers, solid ground), the shared points lie on the
// navigation mesh within reach of the prisoner's start, the car's road to its escape point is open, and the
// officers and bosses use the points the shown level shows.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "HubFixture.h"
#include "player/Character.h"
#include "enemies/Police.h"
#include "enemies/Prison.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsService.h"

namespace shackle::hubtest {
namespace {

constexpr Vector3 kPrisonerStart{0, 0, -4};
constexpr Vector3 kCarSpot{6, 0, 8};
constexpr Vector3 kOpenGround{4, 0, -10};  // kept free in every layout

class LevelEdges : public HubTest {
 protected:
  // Steered with the keys or a gamepad, the prisoner is held in each of eight directions for longer
  // than it takes to cross the level, back at the start each time, first with his body as a level
  // starts, then kinematic as it is once a screen press has ended (only his steering stops him then); wherever he ends he still stands over the level's ground. Officers
  // are told to ignore him and the walls cannot break, so neither a catch nor a win ends the run early.
  void PushEveryWayAndStayOnTheGround() {
    Engine& engine = *engine_;
    Input& input = engine.Service<Input>();
    input.SetStick({0, 1});
    for (int i = 0; i < 10; ++i) Frame();  // the first deflection starts the level
    SceneObject* prisoner = engine.FindWithTag("Character");
    ASSERT_NE(prisoner, nullptr);
    auto* character = prisoner->GetComponent<Character>();
    ASSERT_NE(character, nullptr);
    // The ball he drags breaks nothing here: a freed last prison would end the run in the car.
    for (SceneObject* wall : engine.FindAllWithTag("Bricks")) wall->SetTag("Untagged");
    auto* body = prisoner->GetComponent<Body>();
    ASSERT_NE(body, nullptr);
    float farthest = 0.0f;
    for (int way = 0; way < 16; ++way) {
      const float angle = 6.2831853f * float(way % 8) / 8.0f;
      if (way == 8) {
        // A tap on the screen and off again: from then on his body is kinematic, and the keys steer
        // it past anything the steering itself does not stop at.
        input.SetPointer({200, 200}, true);
        Frame();
        input.SetPointer({200, 200}, false);
        Frame();
        ASSERT_TRUE(body->Kinematic);
      }
      character->InvisibleFromPolice = true;
      prisoner->SetPosition(kPrisonerStart);
      input.SetStick({std::cos(angle), std::sin(angle)});
      for (int i = 0; i < 240; ++i) Frame();  // 4 s at 10 units a second: farther than any edge
      input.SetStick({});
      Frame();
      const Vector3 at = prisoner->Position();
      farthest = std::max(farthest, Distance(at, kPrisonerStart));
      Physics::RayHit down;
      const bool ground = Physics::Raycast(engine, at + Vector3{0, 0.05f, 0}, {0, -1, 0}, 10, kAllLayers, down, false) &&
                          down.object && down.object->CompareTag("Step");
      EXPECT_TRUE(ground) << (body->Kinematic ? "kinematic, " : "") << "pushed at " << angle * 57.3f << " degrees he stands off the ground at (" << at.x << ", "
                          << at.z << ")" << (down.object ? " over " + down.object->Name() : "");
      EXPECT_NEAR(at.y, 0.0f, 0.05f);
    }
    EXPECT_GT(farthest, 10.0f) << "the stick never moved him";
  }
};

class LayoutsTest : public LevelEdges, public ::testing::WithParamInterface<std::tuple<int, int>> {
 protected:
  static void Descendants(SceneObject& root, std::vector<SceneObject*>& out) {
    for (SceneObject* child : root.Children()) {
      out.push_back(child);
      Descendants(*child, out);
    }
  }
};

TEST_P(LayoutsTest, LayoutHoldsAPlayableLevel) {
  const auto [world, level] = GetParam();
  Boot({{"World", world}, {"Level", level}});
  ASSERT_TRUE(engine_->SceneError().empty()) << engine_->SceneError();

  SceneObject* manage = engine_->FindWithTag("Manage Level");
  ASSERT_NE(manage, nullptr);
  ASSERT_EQ(manage->Children().size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(manage->Children()[i]->ActiveInHierarchy(), i == level) << "layout " << i << " on or off";
  SceneObject& layout = *manage->Children()[level];

  std::vector<SceneObject*> all;
  Descendants(layout, all);
  int prisons = 0, officers = 0, grounds = 0;
  for (SceneObject* o : all) {
    if (Prison* prison = o->GetComponent<Prison>()) {
      ++prisons;
      int walls = 0;
      for (SceneObject* child : o->Children()) walls += child->CompareTag("Bricks") ? 1 : 0;
      EXPECT_GE(walls, 4) << o->Name() << ": a prison is closed by brick walls";
      int inmates = 0;
      for (const ObjectRef& p : prison->Prisonnier) inmates += (p && p->CompareTag("Prisonnier")) ? 1 : 0;
      EXPECT_GE(inmates, 1) << o->Name() << " holds prisoners";
    }
    if (o->CompareTag("Police") && o->Parent() == &layout) ++officers;
    if (o->CompareTag("Step") && o->GetComponent<BoxCollider>()) ++grounds;
  }
  EXPECT_GE(prisons, 1);
  EXPECT_GE(officers, 1);
  EXPECT_GE(grounds, 1) << "ground tagged \"Step\" with a collider";

  // Everything an officer or the car is sent to lies on the mesh and can be walked to from the start.
  NavService& nav = engine_->Service<NavService>();
  NavWorld& mesh = nav.World();
  ASSERT_TRUE(nav.HasMesh()) << nav.BuildError();
  std::vector<SceneObject*> points;
  SceneObject* patrol = engine_->Find("All Point Patrol");
  ASSERT_NE(patrol, nullptr);
  ASSERT_FALSE(patrol->Children().empty());
  for (SceneObject* p : patrol->Children()) points.push_back(p);
  SceneObject* bosses = engine_->FindWithTag("AllPointBosses");
  ASSERT_NE(bosses, nullptr);
  for (SceneObject* p : bosses->Children()) points.push_back(p);
  SceneObject* escape = engine_->Find("Point Vehicle Escape");
  ASSERT_NE(escape, nullptr);
  points.push_back(escape);
  for (SceneObject* p : points) {
    std::optional<Vector3> onMesh = mesh.NearestPoint(p->Position(), 1.0f);
    ASSERT_TRUE(onMesh) << p->Name() << " is off the mesh";
    EXPECT_LT(Distance(*onMesh, p->Position()), 0.5f) << p->Name() << " stands in an obstacle";
    NavPath path = mesh.FindPath(kPrisonerStart, p->Position());
    EXPECT_TRUE(path.complete) << p->Name() << " cannot be reached from the prisoner's start";
  }

  // The ground (here beside the prisoner's start, which he stands on) is what the rays below see, and
  // officers do not sense it.
  Physics::RayHit down;
  ASSERT_TRUE(Physics::Raycast(*engine_, kOpenGround + Vector3{0, 5, 0}, {0, -1, 0}, 10, kAllLayers, down, false));
  ASSERT_NE(down.object, nullptr);
  EXPECT_TRUE(down.object->CompareTag("Step")) << down.object->Name();
  for (SceneObject* o : all)
    if (Police* officer = o->GetComponent<Police>()) {
      EXPECT_EQ(uint32_t(officer->Mask) & LayerBit(down.object->Layer()), 0u) << o->Name() << " would sense the ground";
      break;
    }

  // The car drives straight from its spot to the escape point: nothing solid may stand on the way.
  const Vector3 from = kCarSpot + Vector3{-3.5f, 0.5f, 0};
  const Vector3 to = escape->Position() + Vector3{0, 0.5f, 0};
  for (float side : {-1.2f, 0.0f, 1.2f}) {
    Physics::RayHit hit;
    Vector3 start = from + Vector3{0, 0, side};
    bool blocked = Physics::Raycast(*engine_, start, (to - from).Normalized(), Distance(from, to), kAllLayers, hit,
                                    /*hitTriggers=*/false);
    EXPECT_FALSE(blocked) << "the road at side " << side << " is blocked by " << (hit.object ? hit.object->Name() : "?");
  }
}

TEST_P(LayoutsTest, ThePrisonerCannotLeaveTheGround) {
  const auto [world, level] = GetParam();
  Boot({{"World", world}, {"Level", level}});
  PushEveryWayAndStayOnTheGround();
}

TEST_F(LevelEdges, ThePrisonerCannotLeaveTheTutorialGround) {
  Boot({{"FirstLoading", 0}});
  ASSERT_TRUE(Hub() && Hub()->SceneGuide) << "the tutorial level";
  // The car's escape point lies on the tutorial's ground too.
  SceneObject* escape = engine_->Find("Point Vehicle Escape");
  ASSERT_NE(escape, nullptr);
  Physics::RayHit down;
  ASSERT_TRUE(Physics::Raycast(*engine_, escape->Position() + Vector3{0, 5, 0}, {0, -1, 0}, 10, kAllLayers, down, false));
  EXPECT_TRUE(down.object && down.object->CompareTag("Step")) << "the car drives off into the void";
  PushEveryWayAndStayOnTheGround();
}

float FlatDistance(Vector3 a, Vector3 b) { return Distance(Vector3{a.x, 0, a.z}, Vector3{b.x, 0, b.z}); }

// The shown objects of that name: a hidden layout's route is no route.
std::vector<SceneObject*> ShownNamed(const Engine& engine, const std::string& name) {
  std::vector<SceneObject*> found;
  for (SceneObject* o : engine.LiveObjects())
    if (o && o->ActiveInHierarchy() && o->Name() == name) found.push_back(o);
  return found;
}

// Officers the layout places (the hub's boss-point officers are roots of their own).
std::vector<Police*> LayoutOfficers(const Engine& engine) {
  std::vector<Police*> found;
  SceneObject* manage = engine.FindWithTag("Manage Level");
  for (SceneObject* o : engine.FindAllWithTag("Police")) {
    bool inLayout = false;
    for (SceneObject* up = o->Parent(); up; up = up->Parent()) inLayout |= up->Parent() == manage;
    if (Police* police = o->GetComponent<Police>(); police && inLayout) found.push_back(police);
  }
  return found;
}

// Whether a world scene holds the points or each layout brings its own, exactly one patrol route and
// one set of boss points are shown, every officer patrols that route once play starts, and every boss
// point holds the officer the hub placed there.
TEST_P(LayoutsTest, OfficersPatrolTheShownRouteAndBossesStandOnTheShownPoints) {
  const auto [world, level] = GetParam();
  const int index = 6 * (world - 1) + level;
  Boot({{"World", world}, {"Level", level}, {"LengthDataPolice", index}, {"ProgressLevel", index + 1}});
  ASSERT_TRUE(engine_->SceneError().empty()) << engine_->SceneError();
  const std::vector<SceneObject*> routes = ShownNamed(*engine_, "All Point Patrol");
  ASSERT_EQ(routes.size(), 1u) << "officers would take whichever route is found first";
  const std::vector<SceneObject*> bossSets = engine_->FindAllWithTag("AllPointBosses");
  ASSERT_EQ(bossSets.size(), 1u) << "bosses would stand on whichever set is found first";
  const std::vector<SceneObject*>& points = routes[0]->Children();
  ASSERT_FALSE(points.empty());

  const std::vector<Police*> officers = LayoutOfficers(*engine_);
  ASSERT_FALSE(officers.empty());
  for (Police* officer : officers) {
    ASSERT_EQ(officer->PointPatrol.size(), points.size()) << officer->Object().Name();
    for (size_t i = 0; i < points.size(); ++i)
      EXPECT_EQ(officer->PointPatrol[i].Get(), points[i]) << officer->Object().Name() << " point " << i;
  }

  // Each boss point holds an officer the hub placed there, not one of the layout's.
  for (SceneObject* point : bossSets[0]->Children()) {
    int standing = 0;
    for (SceneObject* o : engine_->FindAllWithTag("Police"))
      if (FlatDistance(o->Position(), point->Position()) < 0.5f &&
          std::find(officers.begin(), officers.end(), o->GetComponent<Police>()) == officers.end())
        ++standing;
    EXPECT_EQ(standing, 1) << point->Name() << " at (" << point->Position().x << ", " << point->Position().z << ")";
  }

  // Play starts with the prisoner out of their sight: each officer heads for a point of the route and
  // walks there.
  SceneObject* prisoner = engine_->FindWithTag("Character");
  ASSERT_NE(prisoner, nullptr);
  prisoner->GetComponent<Character>()->InvisibleFromPolice = true;
  Hub()->PlayGame();
  std::vector<float> before;
  std::vector<Vector3> goals;
  for (Police* officer : officers) {
    const bool onRoute = std::any_of(points.begin(), points.end(), [&](SceneObject* p) {
      return FlatDistance(officer->CurrentPoint, p->Position()) < 0.01f;
    });
    EXPECT_TRUE(onRoute) << officer->Object().Name() << " heads for (" << officer->CurrentPoint.x << ", "
                         << officer->CurrentPoint.z << "), off the route";
    before.push_back(FlatDistance(officer->Object().Position(), officer->CurrentPoint));
    goals.push_back(officer->CurrentPoint);
  }
  RunFor(2.0);
  for (size_t i = 0; i < officers.size(); ++i) {
    Police& officer = *officers[i];
    const float now = FlatDistance(officer.Object().Position(), officer.CurrentPoint);
    // Walked a good part of the way, arrived, or arrived and chose the next point.
    const bool walked = now < before[i] - 1.0f || now < 0.6f || FlatDistance(officer.CurrentPoint, goals[i]) > 0.01f;
    EXPECT_TRUE(walked) << officer.Object().Name() << " stands " << now << " from its point, was " << before[i];
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  return "World" + std::to_string(std::get<0>(info.param)) + "_Level" + std::to_string(std::get<1>(info.param) + 1);
}

INSTANTIATE_TEST_SUITE_P(AllWorlds, LayoutsTest, ::testing::Combine(::testing::Range(1, 9), ::testing::Range(0, 6)),
                         CaseName);

}  // namespace
}  // namespace shackle::hubtest
