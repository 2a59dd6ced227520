// How a level ends: the win (its panel, the coins offer and the saved counters it advances), the loss with
// the revive offer and its 10 s countdown, the revive itself, and the skip-level reward that blows every
// prison open at once.
#include "level/MainGame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "level/DVR.h"
#include "level/RewardedVideo.h"
#include "level/SavedKeys.h"
#include "level/TimerAds.h"
#include "level/faces/CameraCues.h"
#include "level/faces/OfficerDuty.h"
#include "level/faces/PrisonDuty.h"
#include "level/faces/PrisonerDuty.h"
#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "services/GAEvent.h"
#include "services/UIFloatText.h"  // complete before TQManager.h: its field table needs the type
#include "services/TQManager.h"
#include "services/TqVideoStr.h"

namespace shackle {

// Clearing Lose lets YouLose act again after a later capture and reopens the pause and settings
// buttons.
void MainGame::Revive() {
  Lose = false;
  if (Character)
    if (auto* prisoner = Character->GetComponent<PrisonerDuty>()) prisoner->Revived();
  // The list is refilled first so that the loop below works on the current officers. Those out of
  // action are passed over and stay that way.
  RefillPolice();
  for (const ObjectRef& officer : AllPolice)
    if (OfficerDuty* duty = DutyOf(officer); duty && !duty->IsOutOfAction()) duty->ResetAfterRevive();
}

// ---- Win ------------------------------------------------------------------------------------------

void MainGame::YouWin() {
  // Win is set at the end of this method, so a second call neither advances the counters nor
  // starts another ShowWin.
  if (Win) return;
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  DisabledSiren();
  // ShowWin begins with a wait, so it reads the saved counters after the code below has advanced
  // them.
  StartRoutine(ShowWin());
  Show(PoliceSirenLights, false);
  if (GAEvent* analytics = GAEvent::Instance(engine)) analytics->LevelDuration(LevelDuration);
  // Winning the tutorial only marks it as won, which switches the world scene to its normal
  // content; the level counters stay put. It is reported as level 0.
  if (SceneGuide) {
    saved.SetInt(keys::kFirstLoading, 1);
    GAEvent::ProgressionComplete(engine, GAEvent::LevelName(0, true));
  } else {
    // The name is taken before AdvanceCounters raises the progress level, so the event carries the
    // level just won.
    GAEvent::ProgressionComplete(engine, GAEvent::LevelName(ProgressLevel(), false));
    AdvanceCounters();
  }
  saved.SetInt(keys::kChooseEquipmentClosed, 0);
  saved.SetInt(keys::kLevelReached, 0);
  // Within mission set 0 the third mission counts wins, the tutorial's included.
  // ManagePanelDailyMission compares this count with the target.
  if (saved.GetInt(keys::kLengthOfMissions) == 0)
    saved.AddInt(keys::kLengthMissionPanel03, 1);
  Win = true;
}

void MainGame::AdvanceCounters() {
  ProgressStore& saved = Saved(GetEngine());
  auto add = [&saved](const char* key) { saved.AddInt(key, 1); };
  add(keys::kLengthDataPolice);
  // The level index runs from 0 to 5, so a world lasts six wins: a win at index 5 in world 3
  // stores index 0 and world 4.
  if (saved.GetInt(keys::kLevel) < 5) {
    add(keys::kLevel);
  } else {
    saved.SetInt(keys::kLevel, 0);
    if (saved.GetInt(keys::kWorld) < 8) {
      add(keys::kWorld);
    } else {
      // World 1 holds the tutorial, so the second pass starts at world 2 with the table from the top.
      saved.SetInt(keys::kWorld, 2);
      saved.SetInt(keys::kLengthDataPolice, 0);
      // The review counter restarts with the second pass. The step near the end of this method
      // then adds 1, so it leaves this win at 1.
      if (saved.GetInt(keys::kCloseReview) == 0) saved.SetInt(keys::kShowReview, 0);
    }
  }
  // Climbs to 5 and stays there.
  if (saved.GetInt(keys::kNew) <= 4) add(keys::kNew);
  add(keys::kButtonCoins);
  // Runs from 0 to 5: a win at 5 makes it 6, which wraps to 0.
  if (saved.GetInt(keys::kButtonCoins) > 5) saved.SetInt(keys::kButtonCoins, 0);
  add(keys::kBonusShop);
  add(keys::kProgressLevel);
  add(keys::kChooseEquipment);
  int level = saved.GetInt(keys::kProgressLevel);
  int cycle = saved.GetInt(keys::kChooseEquipment);
  // Both values are read after their increments. If the cycle starts at 0 on level 1, the sixth
  // win gives level 7 and cycle 6, which the first test catches. Later cycles start at 1 and reach
  // 7 on their sixth win, so each one lasts six wins.
  if ((level == 7 && cycle > 5) || (level != 7 && cycle > 6)) {
    saved.SetInt(keys::kChooseEquipment, 1);
    DeleteKeyEquipment();
  }
  add(keys::kBossFight);
  // Wraps like the coins counter. ShowWin announces the boss at 5, so that comes round once in six
  // wins.
  if (saved.GetInt(keys::kBossFight) > 5) saved.SetInt(keys::kBossFight, 0);
  add(keys::kAdsFrequencyLevels);
  if (saved.GetInt(keys::kCloseReview) == 0) add(keys::kShowReview);
  AdvanceGiftProgress();
}

Routine MainGame::ShowWin() {
  co_await Seconds(kShowWinDelay);
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  // Outside the tutorial each win adds 1 to this count. The wins that leave it at 1 to 5 show the
  // level-complete panel; the one that makes it 6 shows the bonus shop instead and resets it to 0.
  if (saved.GetInt(keys::kBonusShop) < 6) {
    PlayOnce(ClipWin);
    Show(LevelComplete, true);
    if (!SceneGuide) {
      TQManager* tq = TQManager::Instance(engine);
      bool coinsOffer = tq && tq->IsADReady(std::string(TqVideoStr::level_win_kwpd));
      // Button 0 and the other two exclude each other: with a coins video ready buttons 1 and 2
      // show, otherwise button 0 alone. Shorter lists are fine, and buttons past the third are not
      // touched.
      for (size_t i = 0; i < AllButtonLevelComplete.size() && i < 3; ++i)
        Show(AllButtonLevelComplete[i], i == 0 ? !coinsOffer : coinsOffer);
    } else {
      // The tutorial makes no coins offer: its panel holds only the way on to level 1. (The buttons
      // are shared with the boss announcement, so they start hidden and the tutorial shows its own.)
      for (size_t i = 0; i < AllButtonLevelComplete.size() && i < 3; ++i) Show(AllButtonLevelComplete[i], i == 0);
    }
    // The boss announcement gives way when clothes progress is at 3 or ball progress at 4.
    if (saved.GetInt(keys::kBossFight) == 5 && saved.GetInt(keys::kProgressGiftClothes) != 3 &&
        saved.GetInt(keys::kProgressGiftBalls) != 4)
      ManageBossFight();
    if (!SceneGuide) ManageLevelEndGifts();
  }
  if (SceneGuide) co_return;
  // AdvanceCounters has already raised the progress level, so the level just won is one lower:
  // after winning level 4 the store holds 5, and 4 is reported.
  Stats(engine).FinishLevel(LevelStatsName(ProgressLevel() - 1), "");
  if (saved.GetInt(keys::kBonusShop) > 5) {
    Show(PanelBonusShop, true);
    saved.SetInt(keys::kBonusShop, 0);
    int levelId = TimerAds::Instance(engine) ? TimerAds::Instance(engine)->LevelID : ProgressLevel();
    GAEvent::Design(engine, GAEvent::OfferSuggested("BonusCurrencyShop", levelId));
  }
  int castle = saved.GetInt(keys::kProgressCastle);
  // Runs from 0 to 5 and then returns to 0.
  saved.SetInt(keys::kProgressCastle, castle < 5 ? castle + 1 : 0);
}

// ---- Loss and revive ------------------------------------------------------------------------------

void MainGame::YouLose() {
  if (Lose) return;
  Engine& engine = GetEngine();
  DisabledSiren();
  TQManager* tq = TQManager::Instance(engine);
  // The fail event is sent now only when no revive video is ready. With an offer it waits until
  // the player declines or the countdown ends, since a revive would make it untrue.
  if (tq && tq->IsADReady(std::string(TqVideoStr::level_fail_kwpd))) {
    StartRoutine(ShowLose(true));
  } else {
    StartRoutine(ShowLose(false));
    GAEvent::ProgressionFail(engine, GAEvent::LevelName(ProgressLevel(), false));
  }
  Lose = true;
}

// Revived means that an offer is to be made, not that the player has been revived. Without an
// offer the failure panel comes at once.
Routine MainGame::ShowLose(bool Revived) {
  co_await Seconds(kShowLoseDelay);
  Engine& engine = GetEngine();
  if (Visible(PanelMainMenu)) Show(PanelMainMenu, false);
  if (Revived) {
    TimerAds* ads = TimerAds::Instance(engine);
    int levelId = ads ? ads->LevelID : ProgressLevel();
    if (DVR::Get(engine).SKIP_LEVEL_REVIVE) {
      Show(PanelSkipLevel, true);
      GAEvent::Design(engine, GAEvent::OfferSuggested("Skip Level", levelId));
    } else {
      Show(PanelContinue, true);
      GAEvent::Design(engine, GAEvent::OfferSuggested("Revive", levelId));
    }
    PlayOnce(ClipLose);
    StartRoutine(DisabledRevived());
  } else {
    PlayOnce(ClipWastedGTA);
    if (auto* camera = engine.FindComponent<CameraCues>()) camera->Wasted();
    Show(LevelFailed, true);
    Stats(engine).FailLevel(LevelStatsName(ProgressLevel()), "");
  }
}

Routine MainGame::DisabledRevived() {
  co_await Seconds(kReviveCountdown);
  // An accepted offer sets UnShowPanelFail, and the level must then not be failed.
  if (UnShowPanelFail) co_return;
  Engine& engine = GetEngine();
  PlayOnce(ClipWastedGTA);
  // Either offer panel may be open, depending on SKIP_LEVEL_REVIVE, so both are hidden.
  Show(PanelContinue, false);
  Show(PanelSkipLevel, false);
  Show(LevelFailed, true);
  Stats(engine).FailLevel(LevelStatsName(ProgressLevel()), "");
  if (auto* camera = engine.FindComponent<CameraCues>()) camera->Wasted();
  // This is the event YouLose held back while the offer was open.
  GAEvent::ProgressionFail(engine, GAEvent::LevelName(ProgressLevel(), false));
}

void MainGame::WhenRewarded(std::string_view placement, std::function<void(MainGame&)> granted) {
  // The qualified name reaches the free function; a plain WhenRewarded would find this member
  // instead. The callback is moved into the lambda, so it lives on after this call returns.
  shackle::WhenRewarded(*this, placement, [this, granted = std::move(granted)] { granted(*this); });
}

void MainGame::Continue() {
  WhenRewarded(TqVideoStr::level_fail_kwpd, [](MainGame& hub) {
    hub.UnShowPanelFail = true;
    hub.IsRevived = true;
    // Ends the DisabledRevived countdown along with the hub's other routines, so the failure panel
    // does not open over the revived level.
    hub.StopAllRoutines();
    if (TimerAds* ads = TimerAds::Instance(hub.GetEngine())) ads->RewardedVideoAdClosed = true;
  });
}

// Does at once what DisabledRevived does when the time runs out, after an interstitial and with a
// click event named for the offer that was open.
void MainGame::NoThanks() {
  Engine& engine = GetEngine();
  std::string eventName;
  if (DVR::Get(engine).SKIP_LEVEL_REVIVE) {
    ManageInterstitial("NoThanks Skip Level", false);
    PlayOnce(ClipWastedGTA);
    eventName = "Clicked:NoThanks Skip Level";
  } else {
    ManageInterstitial("NoThanks Revive", false);
    PlayOnce(ClipWastedGTA);
    Show(PanelContinue, false);
    eventName = "Clicked:No Thanks Revive";
  }
  Show(PanelSkipLevel, false);
  Show(LevelFailed, true);
  Stats(engine).FailLevel(LevelStatsName(ProgressLevel()), "");
  if (auto* camera = engine.FindComponent<CameraCues>()) camera->Wasted();
  GAEvent::ProgressionFail(engine, GAEvent::LevelName(ProgressLevel(), false));
  GAEvent::Design(engine, eventName);
  // Without this the countdown would run on and record the same failure a second time.
  StopAllRoutines();
}

// ---- Opening every prison (the skip-level reward) ---------------------------------------------------

void MainGame::ManageExploadAllPrison() {
  Engine& engine = GetEngine();
  // The closed prisons, each once, in the order their walls are found.
  std::vector<PrisonDuty*> prisons;
  // Several walls can share one parent prison, so the search keeps the list free of duplicates. It
  // is completed before the first wall bursts, so opening a prison cannot change which ones are
  // chosen.
  for (SceneObject* wall : engine.FindAllWithTag("Bricks")) {
    SceneObject* parent = wall->Parent();
    PrisonDuty* prison = parent ? parent->GetComponent<PrisonDuty>() : nullptr;
    if (prison && !prison->IsOpened() && std::find(prisons.begin(), prisons.end(), prison) == prisons.end())
      prisons.push_back(prison);
  }
  for (PrisonDuty* prison : prisons)
    for (SceneObject* wall : prison->Walls()) {
      PlayOnce(ClipWalls);
      Haptic("Medium");
      prison->BlowOutWall(*wall, Smoke);
      // Every burst wall sends the whole force after the prisoner, officers that arrived since included.
      RefillPolice();
      for (const ObjectRef& officer : AllPolice)
        if (OfficerDuty* duty = DutyOf(officer)) duty->Alert();
    }
  // One shake covers the whole blast, while sound and haptic are played for each wall.
  if (auto* camera = engine.FindComponent<CameraCues>()) camera->ShowShake();
}

}  // namespace shackle
