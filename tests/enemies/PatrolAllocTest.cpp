// An officer on patrol allocates nothing from one frame to the next, also where the levels' designers
// once saw play allocate: walking through a gate (the door opens as it comes), over a coin lying on its
// way, and round a patrol of six points or more. Small fixture scenes with the real templates, in a
// binary of its own, since CountingNew replaces operator new for the whole program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameAllocations.h"
#include "PoliceFixture.h"
#include "enemies/Door.h"

namespace shackle {

SHACKLE_COMPONENT(LossCounter)

namespace {

using testing::PoliceScene;

class PatrolFrames : public PoliceScene {
 protected:
  // The prisoner far off, out of every officer's senses, so the patrol goes on undisturbed.
  void SetUp() override {
    PoliceScene::SetUp();
    Prisoner({0, 0, -25});
  }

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

  // The game's allocations fail; the physics layer's lists, its owner's to size, are named and skipped
  // (see SteadyFrameAllocTest).
  static void Expect(const testing::FrameAllocations& seen) {
    EXPECT_EQ(seen.game, 0) << seen.gameStacks;
    if (seen.game == 0 && seen.physics > 0)
      GTEST_SKIP() << "the physics layer's lists grew " << seen.physics << " times:" << seen.physicsStacks;
  }
};

TEST_F(PatrolFrames, AnOfficerWalkingThroughAGateDoesNotAllocate) {
  // A gate across the way between the two patrol points: a door between two fence panels, as the base
  // world builds them.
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

TEST_F(PatrolFrames, AnOfficerWalkingOverACoinDoesNotAllocate) {
  // Coins lying across its way, as a row of coins lies across a yard.
  PatrolPoints({{0, 0, 12}, {0, 0, -8}});
  for (float x : {-0.5f, 0.0f, 0.5f}) Place("props/Coin", {x, 0.5f, 4});
  Police& officer = Officer({0, 0, 12});
  Run(0.2);
  Play(officer);
  Run(0.5);
  float nearest = 1e9f;
  auto seen = Over(12.0, [&] { nearest = std::min(nearest, Flat(officer.Object().Position(), {0, 0, 4})); });
  ASSERT_LT(nearest, 0.5f) << "the officer never walked over the coins";
  Expect(seen);
}

TEST_F(PatrolFrames, AnOfficerPatrollingManyPointsDoesNotAllocate) {
  // Five points was what the designers kept to; six and more made play allocate.
  for (int count : {6, 8}) {
    SCOPED_TRACE(std::to_string(count) + " patrol points");
    Reset();
    Prisoner({0, 0, -25});
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i) {
      float angle = 6.2831853f * float(i) / float(count);
      points.push_back({12 * std::cos(angle), 0, 12 * std::sin(angle)});
    }
    PatrolPoints(points);
    Police& officer = Officer(points[0]);
    Run(0.2);
    Play(officer);
    Run(0.5);
    int legs = 0;
    Vector3 heading = officer.CurrentPoint;
    auto seen = Over(30.0, [&] {
      if (Flat(officer.CurrentPoint, heading) > 0.01f) ++legs;
      heading = officer.CurrentPoint;
    });
    ASSERT_GE(legs, 3) << "the officer walked too few legs of its patrol";
    Expect(seen);
  }
}

}  // namespace
}  // namespace shackle
