// A level running steadily allocates nothing from one frame to the next, in every world: the menu that
// waits for the first touch, and play with the officers out on patrol sensing for the prisoner, the
// physics stepping and the interface laid out each frame. In a binary of its own, since CountingNew
// replaces operator new for the whole program.
#include <string>

#include "CountingNew.h"
#include "HubFixture.h"

namespace shackle::hubtest {
namespace {

class SteadyFrames : public HubTest, public ::testing::WithParamInterface<int> {
 protected:
  // Allocations over `frames` frames, after `warm` seconds for caches and lists to reach their size.
  long AllocationsOver(double warm, int frames) {
    RunFor(warm);
    long before = testing::AllocationCount();
    for (int i = 0; i < frames; ++i) Frame();
    return testing::AllocationCount() - before;
  }
};

TEST_P(SteadyFrames, MenuAndPlayDoNotAllocate) {
  const int world = GetParam();
  // A different layout of each world, so that the worlds' levels between them are covered.
  Boot({{"World", world}, {"Level", (world - 1) % 6}});
  ASSERT_TRUE(engine_->SceneError().empty()) << engine_->SceneError();
  // Past the loading screen (its bar fills in two seconds, its percentage a new text each frame).
  EXPECT_EQ(AllocationsOver(3.0, 60), 0) << "the menu's frames allocate";

  Hub()->PlayGame();
  long playing = AllocationsOver(1.5, 60);
  ASSERT_TRUE(Hub()->StartGame);
  ASSERT_FALSE(Hub()->Lose) << "caught before the frames measured were over";
  EXPECT_EQ(playing, 0) << "play's frames allocate";
}

INSTANTIATE_TEST_SUITE_P(AllWorlds, SteadyFrames, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& info) { return "World" + std::to_string(info.param); });

}  // namespace
}  // namespace shackle::hubtest
