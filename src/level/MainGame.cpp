// The level hub: creation, start, the per-frame step, play, escape, win, loss and revive, and the
// buttons of the level's menus. The loadout is in MainGameLoadout.cpp, the money counter in
// MainGameMoney.cpp.
#include "level/MainGame.h"

#include <algorithm>
#include <string>

#include "level/Clock.h"
#include "level/DVR.h"
#include "level/faces/CameraCues.h"
#include "level/faces/MissionTargets.h"
#include "level/faces/OfficerDuty.h"
#include "level/faces/PrisonDuty.h"
#include "level/faces/PrisonMarkers.h"
#include "level/faces/PrisonerDuty.h"
#include "level/SavedKeys.h"
#include "level/TestBuild.h"
#include "level/TimerAds.h"
#include "platform/animation/Animation.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/RectTransform.h"
#include "services/GAEvent.h"
#include "services/TQAudioManager.h"
#include "services/UIFloatText.h"  // complete before TQManager.h: its field table needs the type
#include "services/TQManager.h"
#include "services/TqVideoStr.h"

namespace shackle {

SHACKLE_COMPONENT(MainGame)

namespace {

void Show(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}

bool Visible(const ObjectRef& object) { return object && object->ActiveInHierarchy(); }

// Roles built in the folders above the hub's (officers, prisons, the prisoner, the camera, the markers,
// the screens) are reached through the faces in level/faces; an absent role is skipped.

// The officer face of an object tagged "Police"; null when the object has none.
OfficerDuty* DutyOf(const ObjectRef& officer) { return officer ? officer->GetComponent<OfficerDuty>() : nullptr; }

// The daily-missions screen's targets on the missions panel (or inside it); null without the screen.
const MissionTargets* MissionTargetsOf(const ObjectRef& panel) {
  return panel ? panel->GetComponentInChildren<MissionTargets>(true) : nullptr;
}

Tq::TjManager& Stats(Engine& engine) { return engine.Service<OutsideService>().Services().TqStats(); }

std::string LevelStatsName(int level) { return "L_" + std::to_string(level); }

}  // namespace

void MainGame::Describe(ClassBuilder<MainGame>& c) {
  SHACKLE_FIELD(c, LevelComplete);
  SHACKLE_FIELD(c, LevelToBoss);
  SHACKLE_FIELD(c, LevelFailed);
  SHACKLE_FIELD(c, PanelContinue);
  SHACKLE_FIELD(c, PanelSkipLevel);
  SHACKLE_FIELD(c, PanelPause);
  SHACKLE_FIELD(c, PanelSetting);
  SHACKLE_FIELD(c, PanelShop);
  SHACKLE_FIELD(c, PanelDailyReward);
  SHACKLE_FIELD(c, PanelDailyMission);
  SHACKLE_FIELD(c, PanelBonusShop);
  SHACKLE_FIELD(c, PanelChooseEquipment);
  SHACKLE_FIELD(c, PanelSuperPower);
  SHACKLE_FIELD(c, PanelTest);
  SHACKLE_FIELD(c, PanelMainMenu);
  SHACKLE_FIELD(c, PanelMissionComplete);
  SHACKLE_FIELD(c, ButtonDaily);
  SHACKLE_FIELD(c, GiftClothes);
  SHACKLE_FIELD(c, GiftBalls);
  SHACKLE_FIELD(c, PoliceSirenLights);
  SHACKLE_FIELD(c, AllButtonLevelComplete);
  SHACKLE_FIELD(c, AllIconStation);
  SHACKLE_FIELD(c, New);
  SHACKLE_FIELD(c, Level);
  SHACKLE_FIELD(c, Money);
  SHACKLE_FIELD(c, ProgressCastle);
  SHACKLE_FIELD(c, LogoMoney);
  SHACKLE_FIELD(c, ListLogoMoneyCount);
  SHACKLE_FIELD(c, PointFX_Money);
  SHACKLE_FIELD(c, Icon_BossFighter);
  SHACKLE_FIELD(c, Point_BossFighter);
  SHACKLE_FIELD(c, Button_BossFight);
  SHACKLE_FIELD(c, AllIconBoss);
  SHACKLE_FIELD(c, AllCharacters);
  SHACKLE_FIELD(c, AllCars);
  SHACKLE_FIELD(c, AllBalls);
  SHACKLE_FIELD(c, AllBallsRotation);
  SHACKLE_FIELD(c, ChainRopeTemplate);
  SHACKLE_FIELD(c, LongRopeTemplate);
  SHACKLE_FIELD(c, AllBosses);
  SHACKLE_FIELD(c, Helicopter);
  SHACKLE_FIELD(c, FX_Money);
  SHACKLE_FIELD(c, Smoke);
  SHACKLE_FIELD(c, ClipWin);
  SHACKLE_FIELD(c, ClipLose);
  SHACKLE_FIELD(c, ClipWastedGTA);
  SHACKLE_FIELD(c, ClipSiren);
  SHACKLE_FIELD(c, ClipMoney);
  SHACKLE_FIELD(c, ClipUI);
  SHACKLE_FIELD(c, ClipWalls);
  SHACKLE_FIELD(c, SceneGuide);
  SHACKLE_FIELD(c, BrickTimer);
  SHACKLE_FIELD(c, DefaultCanvas);
  SHACKLE_FIELD(c, PoliceTypes);
  SHACKLE_FIELD(c, StartGame);
  SHACKLE_FIELD(c, Lose);
  SHACKLE_FIELD(c, LongRope);
  SHACKLE_FIELD(c, DoubleGift);
  SHACKLE_FIELD(c, CountMoney);

  SHACKLE_OPERATION(c, PlayGame);
  SHACKLE_OPERATION(c, PlayGame_ChooseEquipment);
  SHACKLE_OPERATION(c, YouLose);
  SHACKLE_OPERATION(c, YouWin);
  SHACKLE_OPERATION(c, EnabledSiren);
  SHACKLE_OPERATION(c, DisabledSiren);
  SHACKLE_OPERATION(c, Haptic);
  SHACKLE_OPERATION(c, ManageMoney);
  SHACKLE_OPERATION(c, ManageBossFight);
  SHACKLE_OPERATION(c, ManageBossIcon);
  SHACKLE_OPERATION(c, ManageRewardVideo);
  SHACKLE_OPERATION(c, ManageLoadAds);
  SHACKLE_OPERATION(c, ManageWayPoint);
  SHACKLE_OPERATION(c, ManageExploadAllPrison);
  SHACKLE_OPERATION(c, NextLevel);
  SHACKLE_OPERATION(c, FreeCoins);
  SHACKLE_OPERATION(c, Restart);
  SHACKLE_OPERATION(c, InGameRestart);
  SHACKLE_OPERATION(c, Continue);
  SHACKLE_OPERATION(c, SkipLevel);
  SHACKLE_OPERATION(c, NoThanks);
  SHACKLE_OPERATION(c, Pause);
  SHACKLE_OPERATION(c, Play);
  SHACKLE_OPERATION(c, Setting);
  SHACKLE_OPERATION(c, Daily);
  SHACKLE_OPERATION(c, Mission);
  SHACKLE_OPERATION(c, Store);
  SHACKLE_OPERATION(c, ButtonPanelTest);
  SHACKLE_OPERATION(c, ManageLevel);
  SHACKLE_OPERATION(c, ManageBosses);
  SHACKLE_OPERATION(c, IntoMain);
  SHACKLE_OPERATION(c, ManageMainGiftClothes);
  SHACKLE_OPERATION(c, ManageMainGiftBalls);
  SHACKLE_OPERATION(c, ManagePanelDailyMission);
  SHACKLE_OPERATION(c, ManageCharacters);
  SHACKLE_OPERATION(c, ManageCars);
  SHACKLE_OPERATION(c, ManagePowers);
  SHACKLE_OPERATION(c, ManageNormalChain);
  SHACKLE_OPERATION(c, ManageLongRope);
  SHACKLE_OPERATION(c, ManageTwoBalls);
  SHACKLE_OPERATION(c, ManageTornado);
  SHACKLE_OPERATION(c, ManageCyclops);
  SHACKLE_OPERATION(c, ManageSpeedUP);
  SHACKLE_OPERATION(c, ManageHideUP);
  SHACKLE_OPERATION(c, ManageModeShuriken);
  SHACKLE_OPERATION(c, ManageModeRicochetPenetrate);
  SHACKLE_OPERATION(c, ManageBalls);
  SHACKLE_OPERATION(c, ManageExtraBoulder);
  SHACKLE_OPERATION(c, DeleteKeyEquipment);
  SHACKLE_OPERATION(c, ManageFX_Money);
  SHACKLE_OPERATION(c, ManageCountFX_Money);
  SHACKLE_OPERATION(c, AddLengthAnimationCountMoney);
  SHACKLE_OPERATION(c, ManageAnimationCountMoney);
}

MainGame* MainGame::Find(Engine& engine) {
  SceneObject* hub = engine.FindWithTag("MainGame");
  return hub ? hub->GetComponent<MainGame>() : nullptr;
}

int MainGame::ProgressLevel() const { return Saved(GetEngine()).GetInt(keys::kProgressLevel); }

void MainGame::PlayOnce(const AudioClipRef& clip) {
  if (AS && clip) AS->PlayOneShot(clip);
}

void MainGame::RefillPolice() {
  AllPolice.clear();
  for (SceneObject* officer : GetEngine().FindAllWithTag("Police")) AllPolice.emplace_back(officer);
}

// ---- Creation and start ------------------------------------------------------------------------

void MainGame::OnCreate() {
  if (!SceneGuide) {
    ManageLevel();
    ManageBosses();
  }
  ManageCharacters();
  ManageCars();
  ManagePowers();
}

void MainGame::ManageLevel() {
  SceneObject* layouts = GetEngine().FindWithTag("Manage Level");
  if (!layouts) return;
  if (SceneObject* layout = layouts->Child(Saved(GetEngine()).GetInt(keys::kLevel))) layout->SetActive(true);
}

void MainGame::OnStart() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  if (saved.GetInt(keys::kLaunchGameFirstTime) == 0) {
    GAEvent::Design(engine, "GameLaunched");
    saved.SetInt(keys::kLaunchGameFirstTime, 1);
  }
  if (!saved.HasKey(keys::kFirtLaunchDailyReward))
    if (level::Clock* clock = level::Clock::Instance(engine)) clock->SaveFirstDailyRewardTimer();

  engine.SetTimeScale(1.0f);
  AS = Object().GetComponent<AudioSource>();
  engine.Service<OutsideService>().Services().GetHaptics().Initialize();
  RefillPolice();

  if (saved.GetInt(keys::kNew) > 4)
    for (const ObjectRef& badge : New) Show(badge, true);

  const DVR& remote = DVR::Get(engine);
  if (SceneGuide) {
    GAEvent::ProgressionStart(engine, GAEvent::LevelName(0, true));
  } else {
    ManageMoney(false);
    if (Level) Level->SetText("关卡 " + std::to_string(ProgressLevel()));
    GAEvent::ProgressionStart(engine, GAEvent::LevelName(ProgressLevel(), false));
    ManageMainGiftClothes();
    ManageMainGiftBalls();
    ManagePanelDailyMission();

    if (saved.GetInt(keys::kAdsFrequencyLevels) >= remote.FrequencyLevels())
      saved.SetInt(keys::kAdsFrequencyLevels, 0);
    if (saved.GetInt(keys::kProgressGiftClothes) == 3 && saved.GetInt(keys::kProgressGiftBalls) == 4)
      DoubleGift = true;

    if (saved.GetInt(keys::kShowDailyMission) == 1) {
      Show(PanelDailyMission, true);
      Show(PanelMainMenu, false);
      saved.SetInt(keys::kShowDailyMission, 0);
    } else if (saved.GetInt(keys::kShowDailyReward) == 1) {
      Show(PanelDailyReward, true);
      Show(PanelMainMenu, false);
      saved.SetInt(keys::kShowDailyReward, 0);
    } else {
      if (saved.GetInt(keys::kLevelReached) == 0) {
        if (GAEvent* analytics = GAEvent::Instance(engine)) {
          if (!analytics->StartGamePlayTime) analytics->StartPlayTime();
          analytics->LevelReached();
        }
        saved.SetInt(keys::kLevelReached, 1);
      }
      if (saved.GetInt(keys::kChooseEquipmentIsOpen) == 1 && saved.GetInt(keys::kChooseEquipmentClosed) == 0) {
        PlayGame_ChooseEquipment();
        saved.SetInt(keys::kChooseEquipmentIsOpen, 0);
        saved.SetInt(keys::kChooseEquipmentClosed, 1);
      } else if (saved.GetInt(keys::kChooseEquipmentClosed) == 0 &&
                 (saved.GetInt(keys::kChooseEquipment) == 1 || saved.GetInt(keys::kChooseEquipment) == 4)) {
        Show(PanelMainMenu, false);
        if (remote.META_SUPERPOWER && ProgressLevel() == 2)
          Show(PanelSuperPower, true);
        else
          Show(PanelChooseEquipment, true);
        saved.SetInt(keys::kChooseEquipmentIsOpen, 1);
      }
    }
  }
  if (TimerAds* ads = TimerAds::Instance(engine)) ads->LevelID = ProgressLevel();
  IntoMain();
}

void MainGame::IntoMain() {
  Engine& engine = GetEngine();
  if (!SceneGuide) {
    Show(ButtonDaily, CheckHasDailyReward());
    int castle = Saved(engine).GetInt(keys::kProgressCastle);
    if (castle >= 0 && castle <= 5) {
      if (ProgressCastle) ProgressCastle->SetFillAmount(kCastleFill[castle]);
      int station = kCastleStation[castle];
      // A reached station's icon starts its animation; the icons' animators are off in the data.
      if (station >= 0 && station < int(AllIconStation.size()) && AllIconStation[station])
        if (auto* animation = AllIconStation[station]->GetComponent<Animator>()) animation->SetEnabled(true);
    }
  }
  TQManager* tq = TQManager::Instance(engine);
  if (tq && tq->firstIntoMainView) {
    tq->ShowBanner();
    if (TQAudioManager* audio = TQAudioManager::Instance(engine)) audio->PlayMusic("bgm", 0.5f, 1.0f, true, false, 0.0f);
  }
}

void MainGame::ManageMainGiftClothes() {
  ProgressStore& saved = Saved(GetEngine());
  if (saved.GetInt(keys::kCloseGiftClothes) == 0) saved.SetInt(keys::kCloseGiftClothes, 1);
  Show(GiftClothes, false);
}

void MainGame::ManageMainGiftBalls() {
  ProgressStore& saved = Saved(GetEngine());
  if (saved.GetInt(keys::kCloseGiftBalls) == 0) saved.SetInt(keys::kCloseGiftBalls, 1);
  Show(GiftBalls, false);
}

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
  static constexpr Mission kMissions[] = {
      {keys::kMissionCompleteShort, keys::kLengthMissionPanel01},
      {keys::kMissionCompleteMedium, keys::kLengthMissionPanel02},
      {keys::kMissionCompleteLong, keys::kLengthMissionPanel03},
  };
  const int set = saved.GetInt(keys::kLengthOfMissions);
  for (int mission = 0; mission < 3; ++mission) {
    int target = 0;
    if (saved.GetInt(kMissions[mission].completed) != 0 || !targets->TargetOf(mission, set, target)) continue;
    if (saved.GetInt(kMissions[mission].progress) >= target) {
      saved.SetInt(keys::kShowDailyMission, 1);
      return;
    }
  }
}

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

// ---- Bosses ---------------------------------------------------------------------------------------

void MainGame::ManageBosses() {
  Engine& engine = GetEngine();
  AllPointBosses = engine.FindWithTag("AllPointBosses");
  int index = Saved(engine).GetInt(keys::kLengthDataPolice);
  if (index == 5 && PoliceTypes.size() > 5) {
    switch (DVR::Get(engine).BossesSequence()) {
      case 1: PoliceTypes[5] = Type::Boss_Dive; break;
      case 2: PoliceTypes[5] = Type::Boss_Swat; break;
      case 3: PoliceTypes[5] = Type::Boss_Trawl; break;
      case 4: PoliceTypes[5] = Type::Boss_Summons; break;
      case 5: PoliceTypes[5] = Type::Boss_Ghost; break;
      case 6: PoliceTypes[5] = Type::Boss_Helicopter; break;
      default: break;
    }
  }
  if (index < 0 || index >= int(PoliceTypes.size())) return;
  Type type = PoliceTypes[index];
  if (type == Type::Nothing) return;
  // The world scenes list no enemy templates until the officers exist; a missing entry places nothing.
  int templateIndex = int(type) - 1;
  if (AllPointBosses && templateIndex < int(AllBosses.size()) && AllBosses[templateIndex])
    for (SceneObject* point : AllPointBosses->Children())
      engine.Instantiate(AllBosses[templateIndex], point->Position(), Quaternion::Euler({0, 180, 0}));
  if (type == Type::Boss_Helicopter && Helicopter)
    engine.Instantiate(Helicopter, Helicopter.root->LocalPosition(), Quaternion());
}

void MainGame::ManageBossFight() {
  Show(LevelComplete, false);
  Show(LevelToBoss, true);
  if (!AllButtonLevelComplete.empty() && AllButtonLevelComplete[0]) {
    SceneObject& button = *AllButtonLevelComplete[0];
    if (auto* image = button.GetComponent<UiImage>(); image && !Button_BossFight.empty())
      image->SetSprite(Button_BossFight);
    if (auto* text = button.GetComponentInChildren<Text>(true)) text->SetText("Boss Fight");
  }
  if (Icon_BossFighter && Point_BossFighter)
    Icon_BossFighter->Object().SetParent(Point_BossFighter->Parent());
  Show(PanelMissionComplete, false);
  BossFighter = true;
}

void MainGame::ManageBossIcon() {
  ProgressStore& saved = Saved(GetEngine());
  int iconLevel = saved.GetInt(keys::kWorld) * 5;
  saved.SetInt(keys::kIconBoss, iconLevel);
  if (iconLevel < 0 || iconLevel >= int(PoliceTypes.size())) return;
  int type = int(PoliceTypes[iconLevel]);
  if (type >= 2 && type <= 7 && type - 2 < int(AllIconBoss.size()) && Icon_BossFighter)
    Icon_BossFighter->SetSprite(AllIconBoss[type - 2]);
}

// ---- Per-frame step -------------------------------------------------------------------------------

void MainGame::OnFrame() {
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  Input& input = engine.Service<Input>();
  // The freeze key is a development aid, and on the desktop "a" also steers left: test builds only.
  if (input.KeyPressed("a") && IsTestBuild(engine)) engine.SetTimeScale(engine.TimeScale() == 0.0f ? 1.0f : 0.0f);

  if (AS) {
    int sound = saved.GetInt(keys::kSound);
    if (!AS->Mute && sound == 0) AS->Mute = true;
    else if (AS->Mute && sound == 1) AS->Mute = false;
  }

  if (BossFighter && Icon_BossFighter && Point_BossFighter) {
    SceneObject& icon = Icon_BossFighter->Object();
    float step = kBossIconSpeed * DeltaTime();
    icon.SetPosition(MoveTowards(icon.Position(), Point_BossFighter->Position(), step));
    auto* iconRect = icon.GetComponent<RectTransform>();
    auto* pointRect = Point_BossFighter->GetComponent<RectTransform>();
    if (iconRect && pointRect) {
      Vector3 size = MoveTowards(Vector3{iconRect->SizeDelta.x, iconRect->SizeDelta.y, 0},
                                 Vector3{pointRect->SizeDelta.x, pointRect->SizeDelta.y, 0}, step);
      iconRect->SetSize({size.x, size.y});
    }
    if (icon.Position() == Point_BossFighter->Position()) BossFighter = false;
  }

  TimerAds* ads = TimerAds::Instance(engine);
  bool rewardClosed = ads && ads->RewardedVideoAdClosed;
  if (FreeCoinsIsOpen && rewardClosed) {
    AddLengthAnimationCountMoney();
    ads->RewardedVideoAdClosed = false;
    rewardClosed = false;
    Invoke("ManageFX_Money", 0.1);
    FreeCoinsIsOpen = false;
    CountMoney = true;
  }
  if (CountMoney) ManageMoney(true);
  if (CountFX_Money) ManageCountFX_Money();

  if (IsRevived && rewardClosed) {
    Revive();
    Show(PanelContinue, false);
    IsRevived = false;
    ads->RewardedVideoAdClosed = false;
    rewardClosed = false;
  }
  if (IsSkipedLevel && rewardClosed) {
    Revive();
    Show(PanelSkipLevel, false);
    ads->RewardedVideoAdClosed = false;
    Invoke("ManageExploadAllPrison", 0.25);
    IsSkipedLevel = false;
  }

  if (SceneGuide && !StartGame && input.PointerPressed() && Visible(PanelMainMenu)) {
    StartGame = true;
    for (const ObjectRef& officer : AllPolice)
      if (OfficerDuty* duty = DutyOf(officer)) duty->TakeTarget(Character);
    Show(PanelMainMenu, false);
  }

  if (Win) return;

  if (ShowSiren) {
    if (AS && !AS->IsPlaying()) PlayOnce(ClipSiren);
    if (Visible(PoliceSirenLights)) {
      for (size_t i = 0; i < AllPolice.size(); ++i) {
        // An officer still on the prisoner's trail keeps the siren going and the clock still.
        if (OfficerDuty* duty = DutyOf(AllPolice[i]); duty && duty->IsPursuing()) return;
        if (i + 1 == AllPolice.size()) {
          DisabledSiren();
          if (auto* camera = engine.FindComponent<CameraCues>()) camera->StartZoomIn();
        }
      }
    }
  }

  if (StartGame && engine.Time().physicsTime >= Rate) {
    LevelDuration += 1;
    Rate = float(engine.Time().physicsTime) + 1.0f;
  }
}

void MainGame::Revive() {
  Lose = false;
  if (Character)
    if (auto* prisoner = Character->GetComponent<PrisonerDuty>()) prisoner->Revived();
  RefillPolice();
  for (const ObjectRef& officer : AllPolice)
    if (OfficerDuty* duty = DutyOf(officer); duty && !duty->IsOutOfAction()) duty->ResetAfterRevive();
}

// ---- Play and escape ------------------------------------------------------------------------------

void MainGame::SetUpOfficers() {
  for (const ObjectRef& officer : AllPolice)
    if (OfficerDuty* duty = DutyOf(officer)) duty->BeginPatrol(Character);
}

void MainGame::PlayGame() {
  Engine& engine = GetEngine();
  StartGame = true;
  ManageWayPoint();
  Show(PanelMainMenu, false);
  if (!SceneGuide) {
    SetUpOfficers();
    Stats(engine).StartLevel(LevelStatsName(ProgressLevel()));
  }
  GAEvent::Design(engine, "Clicked:Drag To Move");
}

void MainGame::PlayGame_ChooseEquipment() {
  StartGame = true;
  Show(PanelMainMenu, false);
  SetUpOfficers();
  Stats(GetEngine()).StartLevel(LevelStatsName(ProgressLevel()));
  Invoke("ManageWayPoint", 1.0);
}

void MainGame::ManageWayPoint() {
  if (auto* markers = GetEngine().FindComponent<PrisonMarkers>()) markers->ManageWayPoint();
}

void MainGame::EnabledSiren() {
  ShowSiren = true;
  Show(PoliceSirenLights, true);
  if (AS && !AS->IsPlaying()) PlayOnce(ClipSiren);
  if (DVR::Get(GetEngine()).ADS_IS_BEFORE_LEVEL_REWARDS) StartRoutine(ShowInterstitialRunningTheCar());
}

Routine MainGame::ShowInterstitialRunningTheCar() {
  co_await Seconds(1.0);
  ProgressStore& saved = Saved(GetEngine());
  saved.SetInt(keys::kAdsFrequencyLevels, saved.GetInt(keys::kAdsFrequencyLevels) + 1);
  ManageInterstitial("Running to The Car", true);
}

void MainGame::DisabledSiren() {
  ShowSiren = false;
  Show(PoliceSirenLights, false);
  if (AS) AS->Stop();
}

void MainGame::ManageInterstitial(const std::string& AdPlacement, bool PlacementEscape) {
  if (TimerAds* ads = TimerAds::Instance(GetEngine())) ads->ManageInterstitial(AdPlacement, PlacementEscape);
}

void MainGame::ManageRewardVideo(const std::string& AdPlacement) {
  if (TimerAds* ads = TimerAds::Instance(GetEngine())) ads->ManageRewardVideo(AdPlacement);
}

// ---- Win ------------------------------------------------------------------------------------------

void MainGame::YouWin() {
  if (Win) return;
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  DisabledSiren();
  StartRoutine(ShowWin());
  Show(PoliceSirenLights, false);
  if (GAEvent* analytics = GAEvent::Instance(engine)) analytics->LevelDuration(LevelDuration);
  if (SceneGuide) {
    saved.SetInt(keys::kFirstLoading, 1);
    GAEvent::ProgressionComplete(engine, GAEvent::LevelName(0, true));
  } else {
    GAEvent::ProgressionComplete(engine, GAEvent::LevelName(ProgressLevel(), false));
    AdvanceCounters();
  }
  saved.SetInt(keys::kChooseEquipmentClosed, 0);
  saved.SetInt(keys::kLevelReached, 0);
  if (saved.GetInt(keys::kLengthOfMissions) == 0)
    saved.SetInt(keys::kLengthMissionPanel03, saved.GetInt(keys::kLengthMissionPanel03) + 1);
  Win = true;
}

void MainGame::AdvanceCounters() {
  ProgressStore& saved = Saved(GetEngine());
  auto add = [&saved](const char* key) { saved.SetInt(key, saved.GetInt(key) + 1); };
  add(keys::kLengthDataPolice);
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
      if (saved.GetInt(keys::kCloseReview) == 0) saved.SetInt(keys::kShowReview, 0);
    }
  }
  if (saved.GetInt(keys::kNew) <= 4) add(keys::kNew);
  add(keys::kButtonCoins);
  if (saved.GetInt(keys::kButtonCoins) > 5) saved.SetInt(keys::kButtonCoins, 0);
  add(keys::kBonusShop);
  add(keys::kProgressLevel);
  add(keys::kChooseEquipment);
  int level = saved.GetInt(keys::kProgressLevel);
  int cycle = saved.GetInt(keys::kChooseEquipment);
  if ((level == 7 && cycle > 5) || (level != 7 && cycle > 6)) {
    saved.SetInt(keys::kChooseEquipment, 1);
    DeleteKeyEquipment();
  }
  add(keys::kBossFight);
  if (saved.GetInt(keys::kBossFight) > 5) saved.SetInt(keys::kBossFight, 0);
  add(keys::kAdsFrequencyLevels);
  if (saved.GetInt(keys::kCloseReview) == 0) add(keys::kShowReview);
}

Routine MainGame::ShowWin() {
  co_await Seconds(kShowWinDelay);
  Engine& engine = GetEngine();
  ProgressStore& saved = Saved(engine);
  if (saved.GetInt(keys::kBonusShop) < 6) {
    PlayOnce(ClipWin);
    Show(LevelComplete, true);
    if (!SceneGuide) {
      TQManager* tq = TQManager::Instance(engine);
      bool coinsOffer = tq && tq->IsADReady(std::string(TqVideoStr::level_win_kwpd));
      for (size_t i = 0; i < AllButtonLevelComplete.size() && i < 3; ++i)
        Show(AllButtonLevelComplete[i], i == 0 ? !coinsOffer : coinsOffer);
    } else {
      // The tutorial makes no coins offer: its panel holds only the way on to level 1. (The buttons
      // are shared with the boss announcement, so they start hidden and the tutorial shows its own.)
      for (size_t i = 0; i < AllButtonLevelComplete.size() && i < 3; ++i) Show(AllButtonLevelComplete[i], i == 0);
    }
    if (saved.GetInt(keys::kBossFight) == 5 && saved.GetInt(keys::kProgressGiftClothes) != 3 &&
        saved.GetInt(keys::kProgressGiftBalls) != 4)
      ManageBossFight();
  }
  if (SceneGuide) co_return;
  Stats(engine).FinishLevel(LevelStatsName(ProgressLevel() - 1), "");
  if (saved.GetInt(keys::kBonusShop) > 5) {
    Show(PanelBonusShop, true);
    saved.SetInt(keys::kBonusShop, 0);
    int levelId = TimerAds::Instance(engine) ? TimerAds::Instance(engine)->LevelID : ProgressLevel();
    GAEvent::Design(engine, GAEvent::OfferSuggested("BonusCurrencyShop", levelId));
  }
  int castle = saved.GetInt(keys::kProgressCastle);
  saved.SetInt(keys::kProgressCastle, castle < 5 ? castle + 1 : 0);
}

// ---- Loss and revive ------------------------------------------------------------------------------

void MainGame::YouLose() {
  if (Lose) return;
  Engine& engine = GetEngine();
  DisabledSiren();
  TQManager* tq = TQManager::Instance(engine);
  if (tq && tq->IsADReady(std::string(TqVideoStr::level_fail_kwpd))) {
    StartRoutine(ShowLose(true));
  } else {
    StartRoutine(ShowLose(false));
    GAEvent::ProgressionFail(engine, GAEvent::LevelName(ProgressLevel(), false));
  }
  Lose = true;
}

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
  if (UnShowPanelFail) co_return;
  Engine& engine = GetEngine();
  PlayOnce(ClipWastedGTA);
  Show(PanelContinue, false);
  Show(PanelSkipLevel, false);
  Show(LevelFailed, true);
  Stats(engine).FailLevel(LevelStatsName(ProgressLevel()), "");
  if (auto* camera = engine.FindComponent<CameraCues>()) camera->Wasted();
  GAEvent::ProgressionFail(engine, GAEvent::LevelName(ProgressLevel(), false));
}

void MainGame::Continue() {
  TQManager* tq = TQManager::Instance(GetEngine());
  if (!tq) return;
  Ref<MainGame> self(this);
  tq->ShowRewardVideo(std::string(TqVideoStr::level_fail_kwpd), [self](bool granted) {
    MainGame* hub = self.Get();
    if (!granted || !hub) return;
    hub->UnShowPanelFail = true;
    hub->IsRevived = true;
    hub->StopAllRoutines();
    if (TimerAds* ads = TimerAds::Instance(hub->GetEngine())) ads->RewardedVideoAdClosed = true;
  });
}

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
  StopAllRoutines();
}

// ---- Leaving the level ----------------------------------------------------------------------------

void MainGame::LoadWorldScene() {
  GetEngine().LoadScene("World " + std::to_string(Saved(GetEngine()).GetInt(keys::kWorld)));
}

void MainGame::NextLevel() {
  Engine& engine = GetEngine();
  if (!SceneGuide) {
    if (TQManager* tq = TQManager::Instance(engine)) tq->ShowAD(std::string(TqVideoStr::level_win));
    ProgressStore& saved = Saved(engine);
    saved.SetInt(keys::kMoney, saved.GetInt(keys::kMoney) + kNextLevelMoney);
  }
  LoadWorldScene();
  GAEvent::Design(engine, "Clicked:Next Level");
}

void MainGame::FreeCoins() {
  TQManager* tq = TQManager::Instance(GetEngine());
  if (!tq) return;
  Ref<MainGame> self(this);
  tq->ShowRewardVideo(std::string(TqVideoStr::level_win_kwpd), [self](bool granted) {
    MainGame* hub = self.Get();
    if (!granted || !hub) return;
    Engine& engine = hub->GetEngine();
    if (TimerAds* ads = TimerAds::Instance(engine)) ads->RewardedVideoAdClosed = true;
    ProgressStore& saved = Saved(engine);
    saved.SetInt(keys::kMoney, saved.GetInt(keys::kMoney) + kFreeCoinsMoney);
    hub->FreeCoinsIsOpen = true;
    hub->LoadWorldScene();
  });
}

void MainGame::Restart() {
  Engine& engine = GetEngine();
  if (!UnShowPanelFail)
    if (TQManager* tq = TQManager::Instance(engine)) tq->ShowAD(std::string(TqVideoStr::level_fail));
  GAEvent::Design(engine, "Clicked:Restart");
  engine.LoadScene(engine.ActiveSceneIndex());
}

void MainGame::InGameRestart() {
  Engine& engine = GetEngine();
  if (TQManager* tq = TQManager::Instance(engine)) tq->ShowAD(std::string(TqVideoStr::restart_game));
  GAEvent::Design(engine, "Clicked:Restart");
  engine.LoadScene(engine.ActiveSceneIndex());
}

// ---- Menu buttons ---------------------------------------------------------------------------------

void MainGame::Pause() {
  if (Win || Lose) return;
  PlayOnce(ClipUI);
  Show(PanelPause, true);
  GetEngine().SetTimeScale(0.0f);
  GAEvent::Design(GetEngine(), "Clicked: Pause");
}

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

// ---- Haptics --------------------------------------------------------------------------------------

void MainGame::Haptic(const std::string& type) {
  if (Saved(GetEngine()).GetInt(keys::kVibrate) != 1) return;
  Haptics& haptics = GetEngine().Service<OutsideService>().Services().GetHaptics();
  if (type == "Light") haptics.Light();
  else if (type == "Medium") haptics.Medium();
  else if (type == "Heavy") haptics.Heavy();
  else if (type == "Failure") haptics.Failure();
  else if (type == "Vibrate") haptics.Vibrate();
}

// ---- Opening every prison (the skip-level reward) ---------------------------------------------------

void MainGame::ManageExploadAllPrison() {
  Engine& engine = GetEngine();
  // The closed prisons, each once, in the order their walls are found.
  std::vector<PrisonDuty*> prisons;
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
  if (auto* camera = engine.FindComponent<CameraCues>()) camera->ShowShake();
}

}  // namespace shackle
