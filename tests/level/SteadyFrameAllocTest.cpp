// A level running steadily allocates nothing from one frame to the next, in every layout of every world
// and in the tutorial: the menu that waits for the first touch, and play with the officers out on patrol
// sensing for the prisoner, the physics stepping and the interface laid out each frame. In a binary of
// its own, since CountingNew replaces operator new for the whole program.
#include <string>
#include <vector>

#include "FrameAllocations.h"
#include "HubFixture.h"
#include "level/faces/OfficerDuty.h"
#include "level/faces/PrisonerDuty.h"

namespace shackle::hubtest {
namespace {

// One level as a player reaches it: the saved "World" and "Level", or world 1's tutorial.
struct Layout {
  int world;
  int level;  // 0 to 5; -1 for the tutorial
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << "world " << layout.world << " level " << layout.level; }

std::vector<Layout> EveryLayout() {
  std::vector<Layout> all{{1, -1}};
  for (int world = 1; world <= 8; ++world)
    for (int level = 0; level < 6; ++level) all.push_back({world, level});
  return all;
}

std::string LayoutName(const ::testing::TestParamInfo<Layout>& info) {
  const Layout& layout = info.param;
  return "World" + std::to_string(layout.world) +
         (layout.level < 0 ? std::string("_Tutorial") : "_Level" + std::to_string(layout.level + 1));
}

class SteadyFrames : public HubTest, public ::testing::WithParamInterface<Layout> {
 protected:
  // Allocations over `frames` frames, after `warm` seconds for caches and lists to reach their size. The
  // window ends early, before the frame in which `done` turns true (that frame is not counted: a catch or
  // a chase beginning is an event, not a steady frame).
  template <typename Done>
  testing::FrameAllocations Measure(double warm, int frames, Done done) {
    RunFor(warm);
    testing::FrameAllocations seen;
    for (int i = 0; i < frames; ++i)
      if (!seen.Measure(engine_->Time().unscaledTime, [this] { Frame(); }, done)) break;
    return seen;
  }

  // The prisoner is caught, or an officer is after him: what follows is no longer patrol.
  bool PatrolOver() {
    MainGame* hub = Hub();
    if (!hub || hub->Lose) return true;
    if (SceneObject* prisoner = hub->Character.Get())
      if (auto* duty = prisoner->GetComponent<PrisonerDuty>(); duty && duty->IsCaught()) return true;
    for (SceneObject* officer : engine_->FindAllWithTag("Police"))
      if (auto* duty = officer->GetComponent<OfficerDuty>(); duty && duty->IsPursuing()) return true;
    return false;
  }
};

// Play is measured from half a second after the first touch for up to 8 s, long enough for every officer
// to walk a few legs of its patrol (through the gates and over the coins on its way), until one of them is
// after the prisoner. On some layouts an officer sees the prisoner's start within two seconds, so at least
// half a second of patrol is asked of every layout.
constexpr double kPlayWarm = 0.5;
constexpr int kPlayFrames = 8 * 60;
constexpr int kLeastPlayFrames = 30;

TEST_P(SteadyFrames, MenuAndPlayDoNotAllocate) {
  const Layout layout = GetParam();
  if (layout.level < 0) Boot({{"FirstLoading", 0}});
  else Boot({{"World", layout.world}, {"Level", layout.level}});
  ASSERT_TRUE(engine_->SceneError().empty()) << engine_->SceneError();
  ASSERT_EQ(bool(Hub()->SceneGuide), layout.level < 0) << "the tutorial plays only on a first launch";
  // Past the loading screen (its bar fills in two seconds, its percentage a new text each frame).
  testing::FrameAllocations menu = Measure(3.0, 60, [] { return false; });
  EXPECT_EQ(menu.game, 0) << "the menu's frames allocate:" << menu.gameStacks;

  Hub()->PlayGame();
  ASSERT_TRUE(Hub()->StartGame);
  testing::FrameAllocations play = Measure(kPlayWarm, kPlayFrames, [this] { return PatrolOver(); });
  ASSERT_GE(play.frames, kLeastPlayFrames) << "an officer is after the prisoner after " << play.frames << " frames";
  EXPECT_EQ(play.game, 0) << "play's frames allocate (" << play.frames << " measured):" << play.gameStacks;
  EXPECT_EQ(menu.physics + play.physics, 0) << "the physics layer's lists grew:" << menu.physicsStacks
                                            << play.physicsStacks;
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, SteadyFrames, ::testing::ValuesIn(EveryLayout()), LayoutName);

}  // namespace
}  // namespace shackle::hubtest
