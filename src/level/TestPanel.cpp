// The test panel's shortcuts, each guarded by the test build.
#include "level/TestPanel.h"

#include <string_view>

#include "level/SavedKeys.h"
#include "level/TestBuild.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"
#include "services/WorldScene.h"

namespace shackle {

// Turns button presses into direct writes to saved progress or a scene load. The power buttons all
// go through OnlyPower, and Next and Exit share LoadSavedWorld. World and Size_Ball only change
// the store, so a newly chosen world appears once Next or Exit loads it.
SHACKLE_COMPONENT(TestPanel)

void TestPanel::OnShown() {
  if (!IsTestBuild(GetEngine())) Object().SetActive(false);
}

void TestPanel::LoadSavedWorld() {
  Engine& engine = GetEngine();
  if (!IsTestBuild(engine)) return;
  engine.LoadScene(SavedWorldScene(Saved(engine)));
}

void TestPanel::Next() { LoadSavedWorld(); }
void TestPanel::Exit() { LoadSavedWorld(); }

void TestPanel::OnlyPower(const char* power) {
  Engine& engine = GetEngine();
  if (!IsTestBuild(engine)) return;
  ProgressStore& saved = Saved(engine);
  // Keys are compared by text, not by pointer. Every key is written on each call, so a power
  // chosen earlier is switched off; null matches none and clears all seven.
  for (const char* key : keys::kPowerKeys)
    saved.SetInt(key, power && std::string_view(key) == power ? 1 : 0);
}

void TestPanel::NormalPower() { OnlyPower(nullptr); }
void TestPanel::SuperPower_2Balls() { OnlyPower(keys::kTwoBalls); }
void TestPanel::SuperPower_LongRope() { OnlyPower(keys::kLongRope); }
void TestPanel::SuperPower_Tornado() { OnlyPower(keys::kTornado); }
void TestPanel::SuperPower_SpeedUP() { OnlyPower(keys::kSpeedUp); }
void TestPanel::SuperPower_HideUP() { OnlyPower(keys::kHideUp); }
void TestPanel::SuperPower_Shuriken() { OnlyPower(keys::kShuriken); }
void TestPanel::SuperPower_Laser() { OnlyPower(keys::kCyclops); }

void TestPanel::Size_Ball(int Size) {
  Engine& engine = GetEngine();
  if (!IsTestBuild(engine) || Size < 0 || Size > 100 || Size % 10 != 0) return;
  Saved(engine).SetInt(keys::kSizeBall, Size);
}

void TestPanel::World(int World) {
  Engine& engine = GetEngine();
  if (!IsTestBuild(engine) || World < 1 || World > 8) return;
  ProgressStore& saved = Saved(engine);
  saved.SetInt(keys::kLevel, 0);
  saved.SetInt(keys::kWorld, World);
  // The global index moves with the world, at six layouts each: World 3 gives 12, matching layout
  // 0 of that world.
  saved.SetInt(keys::kLengthDataPolice, 6 * (World - 1));
}

}  // namespace shackle
