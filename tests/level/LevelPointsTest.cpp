// The points a level's officers walk and its bosses stand on: whether a world scene holds them or each
// layout brings its own, exactly one patrol route and one set of boss points are shown, every officer
// patrols that route once play starts, and every boss point holds the officer the hub placed there.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "HubFixture.h"
#include "enemies/Police.h"
#include "player/Character.h"

namespace shackle::hubtest {
namespace {

float FlatDistance(Vector3 a, Vector3 b) { return Distance(Vector3{a.x, 0, a.z}, Vector3{b.x, 0, b.z}); }

class LevelPoints : public HubTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
 protected:
  void BootLevel() {
    const auto [world, level] = GetParam();
    const int index = 6 * (world - 1) + level;
    Boot({{"World", world}, {"Level", level}, {"LengthDataPolice", index}, {"ProgressLevel", index + 1}});
    ASSERT_TRUE(engine_->SceneError().empty()) << engine_->SceneError();
  }

  // The shown objects of that name: a hidden layout's route is no route.
  std::vector<SceneObject*> ShownNamed(const std::string& name) const {
    std::vector<SceneObject*> found;
    for (SceneObject* o : engine_->LiveObjects())
      if (o && o->ActiveInHierarchy() && o->Name() == name) found.push_back(o);
    return found;
  }

  // Officers the layout places (the hub's boss-point officers are roots of their own).
  std::vector<Police*> LayoutOfficers() const {
    std::vector<Police*> found;
    SceneObject* manage = engine_->FindWithTag("Manage Level");
    for (SceneObject* o : engine_->FindAllWithTag("Police")) {
      bool inLayout = false;
      for (SceneObject* up = o->Parent(); up; up = up->Parent()) inLayout |= up->Parent() == manage;
      if (Police* police = o->GetComponent<Police>(); police && inLayout) found.push_back(police);
    }
    return found;
  }
};

TEST_P(LevelPoints, OfficersPatrolTheShownRouteAndBossesStandOnTheShownPoints) {
  BootLevel();
  const std::vector<SceneObject*> routes = ShownNamed("All Point Patrol");
  ASSERT_EQ(routes.size(), 1u) << "officers would take whichever route is found first";
  const std::vector<SceneObject*> bossSets = engine_->FindAllWithTag("AllPointBosses");
  ASSERT_EQ(bossSets.size(), 1u) << "bosses would stand on whichever set is found first";
  const std::vector<SceneObject*>& points = routes[0]->Children();
  ASSERT_FALSE(points.empty());

  const std::vector<Police*> officers = LayoutOfficers();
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

INSTANTIATE_TEST_SUITE_P(AllWorlds, LevelPoints, ::testing::Combine(::testing::Range(1, 9), ::testing::Range(0, 6)),
                         CaseName);

}  // namespace
}  // namespace shackle::hubtest
