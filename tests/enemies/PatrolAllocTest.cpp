// An officer on patrol allocates nothing from one frame to the next, also where the levels' designers
// once saw play allocate: walking through a gate (the door opens as it comes), over coins lying on its
// way past the prisoner, and round a patrol of six points or more. Small fixture scenes with the real templates, in a
// binary of its own, since CountingNew replaces operator new for the whole program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameAllocations.h"
#include "PoliceFixture.h"
#include "enemies/Door.h"
#include "player/Character.h"

namespace shackle {

SHACKLE_COMPONENT(LossCounter)

namespace {

using testing::PoliceScene;

class PatrolFrames : public PoliceScene {
 protected:
  SceneObject& Place(const char* templateName, Vector3 position, Quaternion rotation = Quaternion()) {
    std::string error;
    SceneObject* tpl = engine_->FindTemplate(templateName, error);
    EXPECT_NE(tpl, nullptr) << error;
    return engine_->Instantiate(*tpl, position, rotation);
  }

  // Allocations over `seconds` of frames; `each` is called after every frame (to watch what happened).
  template <class Each>
  testing::FrameAllocations Over(double seconds, Each each) {
    testing::FrameAllocations seen;
    for (int i = int(seconds * 60 + 0.5); i > 0; --i) {
      seen.Measure(engine_->Time().unscaledTime, [this] { engine_->Frame(testing::kFrame); }, [] { return false; });
      each();
    }
    return seen;
  }

  // Each side's allocations fail, with the stacks of where they were asked for.
  static void Expect(const testing::FrameAllocations& seen) {
    EXPECT_EQ(seen.game, 0) << seen.gameStacks;
    EXPECT_EQ(seen.physics, 0) << "the physics layer's lists grew:" << seen.physicsStacks;
  }
};

TEST_F(PatrolFrames, AnOfficerWalkingThroughAGateDoesNotAllocate) {
  // A gate across the way between the two patrol points: a door between two fence panels, as the base
  // world builds them. The prisoner is far off, out of the officer's senses.
  Prisoner({0, 0, -25});
  PatrolPoints({{0, 0, 12}, {0, 0, -8}});
  Place("props/Door", {0, 1.1f, 4});
  Place("props/base/Fence", {-2.35f, 1, 4});
  Place("props/base/Fence", {2.35f, 1, 4});
  Police& officer = Officer({0, 0, 12});
  Run(0.2);
  Play(officer);
  Run(0.5);
  Door* door = engine_->FindWithTag("Door")->GetComponent<Door>();
  ASSERT_NE(door, nullptr);
  ASSERT_FALSE(door->Open);
  bool crossed = false;
  auto seen = Over(12.0, [&] { crossed = crossed || officer.Object().Position().z < 3.0f; });
  ASSERT_TRUE(door->Open) << "the officer never came to the gate";
  ASSERT_TRUE(crossed) << "the officer never went through the gate";
  Expect(seen);
}

// The prisoner's coin magnet finds everything within its reach, an officer walking by too: the cases below
// walk officers past him, where the levels did. He is hidden from them, so that they keep to their patrol.
TEST_F(PatrolFrames, AnOfficerWalkingOverCoinsPastThePrisonerDoesNotAllocate) {
  Prisoner({0, 0, -4}).InvisibleFromPolice = true;
  // The way runs 3 units north of him, over coins lying beyond the magnet's reach (they stay put).
  PatrolPoints({{-12, 0, -1}, {12, 0, -1}});
  const std::vector<Vector3> coins = {{-6, 0.5f, -1}, {6, 0.5f, -1}};
  for (Vector3 coin : coins) Place("props/Coin", coin);
  Police& officer = Officer({-12, 0, -1});
  Run(0.2);
  Play(officer);
  Run(0.5);
  float overCoin = 1e9f, pastPrisoner = 1e9f;
  auto seen = Over(16.0, [&] {
    Vector3 at = officer.Object().Position();
    for (Vector3 coin : coins) overCoin = std::min(overCoin, Flat(at, coin));
    pastPrisoner = std::min(pastPrisoner, Flat(at, {0, 0, -4}));
  });
  ASSERT_LT(overCoin, 0.5f) << "the officer never walked over a coin";
  ASSERT_LT(pastPrisoner, Character::kMagnetRadius) << "the officer never came within the magnet's reach";
  ASSERT_EQ(engine_->FindAllWithTag("Money").size(), coins.size()) << "a coin was pulled in";
  Expect(seen);
}

TEST_F(PatrolFrames, LongPatrolRoutesDoNotAllocate) {
  // Routes round the yard's corners; the designers kept to five points, since a sixth by the prisoner's
  // start (as a street level had) made play allocate.
  struct Route {
    const char* name;
    std::vector<Vector3> points;
  };
  const std::vector<Route> routes = {
      {"five corners", {{-14, 0, -10}, {14, 0, -10}, {-14, 0, 20}, {14, 0, 20}, {0, 0, 24}}},
      {"a sixth by the start", {{-14, 0, -10}, {14, 0, -10}, {-14, 0, 20}, {14, 0, 20}, {0, 0, 24}, {0, 0, -9}}},
      {"eight round the yard", {{-14, 0, -10}, {0, 0, -12}, {14, 0, -10}, {16, 0, 6}, {14, 0, 20}, {0, 0, 24},
                                {-14, 0, 20}, {-16, 0, 6}}},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    Reset();
    Prisoner({0, 0, -4}).InvisibleFromPolice = true;
    PatrolPoints(route.points);
    Police& officer = Officer(route.points[0]);
    officer.WalkingSpeed = 6.0f;  // a brisk patrol, to walk every leg in the time measured
    Run(0.2);
    Play(officer);
    Run(0.5);
    int legs = 0;
    Vector3 heading = officer.CurrentPoint;
    auto seen = Over(60.0, [&] {
      if (Flat(officer.CurrentPoint, heading) > 0.01f) ++legs;
      heading = officer.CurrentPoint;
    });
    ASSERT_GE(legs, int(route.points.size())) << "the officer walked too few legs of its patrol";
    Expect(seen);
  }
}

}  // namespace
}  // namespace shackle
