// Every world scene with each of its six level layouts switched on: the level holds what a level needs
// (prisons with prisoners and brick walls, officers, solid ground), the shared points lie on the
// navigation mesh within reach of the prisoner's start, and the car's road to its escape point is open.
#include <set>
#include <string>
#include <tuple>

#include "HubFixture.h"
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

class LayoutsTest : public HubTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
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

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  return "World" + std::to_string(std::get<0>(info.param)) + "_Level" + std::to_string(std::get<1>(info.param) + 1);
}

INSTANTIATE_TEST_SUITE_P(AllWorlds, LayoutsTest, ::testing::Combine(::testing::Range(1, 9), ::testing::Range(0, 6)),
                         CaseName);

}  // namespace
}  // namespace shackle::hubtest
