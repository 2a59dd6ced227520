// The level's menus: the buttons of the main menu, the pause and settings panels and the end-of-level
// panels (next level, free coins, restart), the gift badges, and whether a daily screen is owed.
#include "level/MainGame.h"

#include <string>

#include "level/SavedKeys.h"
#include "level/faces/MissionTargets.h"
#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "services/GAEvent.h"
#include "services/UIFloatText.h"  // complete before TQManager.h: its field table needs the type
#include "services/TQManager.h"
#include "services/TqVideoStr.h"
#include "services/WorldScene.h"
#include "level/TimerAds.h"

namespace shackle {

namespace {

// The daily-missions screen's targets on the missions panel (or inside it); null without the screen.
const MissionTargets* MissionTargetsOf(const ObjectRef& panel) {
  return panel ? panel->GetComponentInChildren<MissionTargets>(true) : nullptr;
}

}  // namespace

// ---- Gift badges and the owed daily screens ------------------------------------------------------

void MainGame::ManageMainGiftClothes() {
  // The flag is written only while it reads 0, so any other stored value is kept. The badge is
  // hidden either way.
  ProgressStore& saved = Saved(GetEngine());
  if (saved.GetInt(keys::kCloseGiftClothes) == 0) saved.SetInt(keys::kCloseGiftClothes, 1);
  Show(GiftClothes, false);
}

void MainGame::ManageMainGiftBalls() {
  ProgressStore& saved = Saved(GetEngine());
  if (saved.GetInt(keys::kCloseGiftBalls) == 0) saved.SetInt(keys::kCloseGiftBalls, 1);
  Show(GiftBalls, false);
}

// Raises kShowDailyMission once any uncompleted mission has reached its target. When none has, the
// saved flag is left as it was, because this method does not clear it.
void MainGame::ManagePanelDailyMission() {
  // The targets are the daily-missions screen's per-set values; a scene without that screen has no
  // target to reach, so nothing is raised.
  const MissionTargets* targets = MissionTargetsOf(PanelDailyMission);
  if (!targets) return;
  ProgressStore& saved = Saved(GetEngine());
  struct Mission {
    const char* completed;
    const char* progress;
  };
  // The row index is also the mission number handed to TargetOf, so the rows must stay in the
  // order TargetOf uses.
  static constexpr Mission kMissions[] = {
      {keys::kMissionCompleteShort, keys::kLengthMissionPanel01},
      {keys::kMissionCompleteMedium, keys::kLengthMissionPanel02},
      {keys::kMissionCompleteLong, keys::kLengthMissionPanel03},
  };
  const int set = saved.GetInt(keys::kLengthOfMissions);
  for (int mission = 0; mission < 3; ++mission) {
    int target = 0;
    // A completed mission is skipped before its target is looked up, and a mission for which
    // TargetOf returns false is skipped too, so the comparison below runs only with a target that
    // was found.
    if (saved.GetInt(kMissions[mission].completed) != 0 || !targets->TargetOf(mission, set, target)) continue;
    // Progress beyond the target counts as reached: with a target of 3, progress 3 or 4 raises the
    // flag and 2 does not. One flag serves all three missions, so the first hit ends the search.
    if (saved.GetInt(kMissions[mission].progress) >= target) {
      saved.SetInt(keys::kShowDailyMission, 1);
      return;
    }
  }
}

// True while at least one of the cars 5 to 7 still reads 0 as owned. CheckHasMissionReward covers
// cars 2 to 4, so the two ranges do not overlap.
bool MainGame::CheckHasDailyReward() {
  ProgressStore& saved = Saved(GetEngine());
  for (int n : {7, 6, 5})
    if (saved.GetInt(keys::DailyCarOwned(n)) == 0) return true;
  return false;
}

bool MainGame::CheckHasMissionReward() {
  ProgressStore& saved = Saved(GetEngine());
  for (int n : {4, 3, 2})
    if (saved.GetInt(keys::DailyCarOwned(n)) == 0) return true;
  return false;
}

// ---- Leaving the level ----------------------------------------------------------------------------

void MainGame::LoadWorldScene() {
  GetEngine().LoadScene(SavedWorldScene(Saved(GetEngine())));
}

// Outside the tutorial this shows the win ad and pays kNextLevelMoney; the tutorial goes straight
// on without either. The scene comes from the saved world, which YouWin has already advanced, so
// nothing is counted up here.
void MainGame::NextLevel() {
  Engine& engine = GetEngine();
  if (!SceneGuide) {
    if (TQManager* tq = TQManager::Instance(engine)) tq->ShowAD(std::string(TqVideoStr::level_win));
    ProgressStore& saved = Saved(engine);
    saved.AddInt(keys::kMoney, kNextLevelMoney);
  }
  LoadWorldScene();
  GAEvent::Design(engine, "Clicked:Next Level");
}

// All the work sits in the callback, so without a granted reward no money is added and the scene
// stays. The money is stored before the load is requested.
void MainGame::FreeCoins() {
  WhenRewarded(TqVideoStr::level_win_kwpd, [](MainGame& hub) {
    Engine& engine = hub.GetEngine();
    if (TimerAds* ads = TimerAds::Instance(engine)) ads->RewardedVideoAdClosed = true;
    ProgressStore& saved = Saved(engine);
    saved.AddInt(keys::kMoney, kFreeCoinsMoney);
    hub.FreeCoinsIsOpen = true;
    hub.LoadWorldScene();
  });
}

void MainGame::Restart() {
  Engine& engine = GetEngine();
  // Continue sets UnShowPanelFail when its rewarded video is granted, so a player who watched that
  // video gets no level_fail ad on restarting.
  if (!UnShowPanelFail)
    if (TQManager* tq = TQManager::Instance(engine)) tq->ShowAD(std::string(TqVideoStr::level_fail));
  GAEvent::Design(engine, "Clicked:Restart");
  engine.LoadScene(engine.ActiveSceneIndex());
}

// Unlike Restart, this asks for its ad whatever UnShowPanelFail says, and under its own placement.
void MainGame::InGameRestart() {
  Engine& engine = GetEngine();
  if (TQManager* tq = TQManager::Instance(engine)) tq->ShowAD(std::string(TqVideoStr::restart_game));
  GAEvent::Design(engine, "Clicked:Restart");
  engine.LoadScene(engine.ActiveSceneIndex());
}

// ---- Menu buttons ---------------------------------------------------------------------------------

void MainGame::Pause() {
  // Win and Lose are set as soon as the outcome is decided, before the delayed end panels appear,
  // so the pause panel cannot open during that wait. Revive clears Lose, which makes pausing
  // possible again.
  if (Win || Lose) return;
  PlayOnce(ClipUI);
  Show(PanelPause, true);
  GetEngine().SetTimeScale(0.0f);
  GAEvent::Design(GetEngine(), "Clicked: Pause");
}

// Undoes Pause: the time scale goes back to 1, without which the level would stay frozen behind
// the closed panel.
void MainGame::Play() {
  PlayOnce(ClipUI);
  Show(PanelPause, false);
  GetEngine().SetTimeScale(1.0f);
  GAEvent::Design(GetEngine(), "Clicked:Play_AfterPause");
}

void MainGame::Setting() {
  if (Win || Lose) return;
  Show(PanelSetting, true);
  GetEngine().SetTimeScale(0.0f);
  GAEvent::Design(GetEngine(), "Clicked: Setting");
}

// Swaps the main menu for the panel. Unlike Pause and Setting, this and the next two buttons leave
// the time scale alone.
void MainGame::Daily() {
  Show(PanelDailyReward, true);
  Show(PanelMainMenu, false);
  GAEvent::Design(GetEngine(), "Clicked:DailyReward");
}

void MainGame::Mission() {
  Show(PanelDailyMission, true);
  Show(PanelMainMenu, false);
  GAEvent::Design(GetEngine(), "Clicked:DailyMission");
}

void MainGame::Store() {
  Show(PanelShop, true);
  Show(PanelMainMenu, false);
  GAEvent::Design(GetEngine(), "Clicked:Shop");
}

void MainGame::ButtonPanelTest() { Show(PanelTest, true); }

}  // namespace shackle
