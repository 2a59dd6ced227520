// The level hub: creation and start, the per-frame step, starting play and the siren, the haptic call.
// The rest of the hub is in the other MainGame*.cpp files of this folder: its editor fields (Fields), the
// win, the loss and the revive (Outcome), the menus' buttons and the gift badges (Menus), the bosses
// (Bosses), the loadout (Loadout) and the money counter (Money).
#include "level/MainGame.h"

#include <string>

#include "level/Clock.h"
#include "level/DVR.h"
#include "level/RewardedVideo.h"
#include "level/SavedKeys.h"
#include "level/TestBuild.h"
#include "level/TimerAds.h"
#include "level/faces/CameraCues.h"
#include "level/faces/OfficerDuty.h"
#include "level/faces/PrisonMarkers.h"
#include "platform/animation/Animation.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Ui.h"
#include "services/GAEvent.h"
#include "services/TQAudioManager.h"
#include "services/UIFloatText.h"  // complete before TQManager.h: its field table needs the type
#include "services/TQManager.h"

namespace shackle {

SHACKLE_COMPONENT(MainGame)

void MainGame::Show(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}

bool MainGame::Visible(const ObjectRef& object) { return object && object->ActiveInHierarchy(); }

OfficerDuty* MainGame::DutyOf(const ObjectRef& officer) {
  return officer ? officer->GetComponent<OfficerDuty>() : nullptr;
}

Tq::TjManager& MainGame::Stats(Engine& engine) { return engine.Service<OutsideService>().Services().TqStats(); }

std::string MainGame::LevelStatsName(int level) { return "L_" + std::to_string(level); }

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
  StepMoneyFamily();
  if (AnimationCountMoney) ManageAnimationCountMoney();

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

  if (SceneGuide && !StartGame && input.PointerPressed() && Visible(PanelMainMenu) && !ConsentAsked(engine)) {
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

// ---- Play and escape ------------------------------------------------------------------------------

void MainGame::SetUpOfficers() {
  for (const ObjectRef& officer : AllPolice)
    if (OfficerDuty* duty = DutyOf(officer)) duty->BeginPatrol(Character);
}

// A first launch's consent dialog is up: a tap on it answers the dialog, it does not start the tutorial.
bool MainGame::ConsentAsked(Engine& engine) { return engine.Service<OutsideService>().ConsentDialogObject() != nullptr; }

// The screens shown over the menu before play. The on-screen joystick lies under them, so a finger
// cannot start the level behind one; the keyboard and the gamepad drive the joystick too, and must not
// either.
bool MainGame::AScreenCoversPlay() const {
  for (const ObjectRef* panel : {&PanelShop, &PanelDailyReward, &PanelDailyMission, &PanelBonusShop,
                                 &PanelChooseEquipment, &PanelSuperPower, &PanelSetting})
    if (Visible(*panel)) return true;
  return false;
}

void MainGame::PlayGame() {
  Engine& engine = GetEngine();
  if (AScreenCoversPlay()) return;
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
  saved.AddInt(keys::kAdsFrequencyLevels, 1);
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

// The mediation service's video for a screen that waits on RewardedVideoAdClosed of TimerAds (the
// equipment screen's extra start bonus): a watched video sets the flag once, for the waiting screen's
// next frame to pay and clear; one that fails or is skipped leaves it alone and says so.
void MainGame::ManageRewardVideo(const std::string& AdPlacement) {
  TimerAds* ads = TimerAds::Instance(GetEngine());
  if (!ads) return;
  Ref<TimerAds> timer(ads);
  ads->ManageRewardVideo(AdPlacement, RewardOnce(*this, [timer] {
                           if (TimerAds* t = timer.Get()) t->RewardedVideoAdClosed = true;
                         }));
}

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

}  // namespace shackle
