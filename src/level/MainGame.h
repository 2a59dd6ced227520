// The hub of one level, tagged "MainGame": it picks the layout, spawns the loadout and the bosses, shows
// the level's menu, starts play on the first joystick input, runs the win and the loss (with the revive
// offer and its 10 s countdown), advances the saved progress and routes the buttons of the level's menus.
// It also hosts the haptic call, the money counter and the interstitial requests everything else uses.
//
//   if (SceneObject* hub = engine.FindWithTag("MainGame"))
//     if (auto* mg = hub->GetComponent<MainGame>()) mg->Haptic("Medium");
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "level/MoneyFamily.h"
#include "level/faces/PrisonerHub.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class OfficerDuty;
class PrisonerDuty;
namespace Tq {
class TjManager;
}

class MainGame : public Component, public PrisonerHub, public MoneyFamily {
 public:
  MainGame() : MoneyFamily(MoneyRules::Hub()) {}

  // What the prisoner asks of the hub (PrisonerHub); the rest of that face is among the calls below.
  bool LevelStarted() const override { return StartGame; }
  bool LevelLost() const override { return Lose; }

  // The enemy kind of a level, one per global level index in PoliceTypes.
  enum class Type : int32_t {
    Nothing = 0,
    Normal = 1,
    Boss_Dive = 2,
    Boss_Swat = 3,
    Boss_Ghost = 4,
    Boss_Helicopter = 5,
    Boss_Trawl = 6,
    Boss_Summons = 7,
  };

  // Castle bar fill per "ProgressCastle" 0..5, and the station icon each lights (-1: none).
  static constexpr float kCastleFill[6] = {0.087f, 0.265f, 0.446f, 0.63f, 0.812f, 1.0f};
  static constexpr int kCastleStation[6] = {0, -1, 1, 2, -1, 3};
  static constexpr double kShowWinDelay = 2.0;     // seconds from the win to its panel
  static constexpr double kShowLoseDelay = 3.0;    // seconds from the capture to the offer or failure
  static constexpr double kReviveCountdown = 10.0; // seconds the revive offer stays open
  static constexpr float kBossIconSpeed = 2000.0f; // units per second of the flying boss icon
  static constexpr int kNextLevelMoney = 100;
  static constexpr int kFreeCoinsMoney = 300;
  // Wins that make a progress gift due ("ProgressGiftClothes" / "ProgressGiftBalls" reach them), and
  // every how many counted wins ("ShowReview") the rating prompt is offered.
  static constexpr int kGiftClothesDue = 3;
  static constexpr int kGiftBallsDue = 4;
  static constexpr int kReviewEvery = 7;

  // ---- Panels and buttons ----
  ObjectRef LevelComplete, LevelToBoss, LevelFailed, PanelContinue, PanelSkipLevel;
  ObjectRef PanelPause, PanelSetting, PanelShop, PanelDailyReward, PanelDailyMission, PanelBonusShop;
  ObjectRef PanelChooseEquipment, PanelSuperPower, PanelTest, PanelMainMenu, PanelMissionComplete;
  ObjectRef ButtonDaily, GiftClothes, GiftBalls, PoliceSirenLights;
  ObjectRef PanelRate;  // the rating prompt
  std::vector<ObjectRef> AllButtonLevelComplete;  // 0: next level; 1 and 2: the rewarded-coins offer
  std::vector<ObjectRef> AllIconStation;          // four stations of the castle bar
  std::vector<ObjectRef> New;                     // new-item badges

  // ---- HUD ----
  Ref<Text> Level;
  Ref<UiImage> ProgressCastle;
  ObjectRef LogoMoney;
  std::vector<ObjectRef> ListLogoMoneyCount;
  Ref<UiImage> Icon_BossFighter;
  ObjectRef Point_BossFighter;
  std::string Button_BossFight;      // sprite name given to the first level-complete button
  std::vector<std::string> AllIconBoss;  // sprite per boss type 2..7

  // ---- Templates ----
  std::vector<TemplateRef> AllCharacters, AllCars, AllBalls, AllBallsRotation;
  TemplateRef ChainRopeTemplate, LongRopeTemplate;
  std::vector<TemplateRef> AllBosses;  // index = type - 1
  TemplateRef Helicopter;
  TemplateRef Smoke;

  // ---- Audio ----
  Ref<AudioSource> AS;  // run time: the object's own source
  AudioClipRef ClipWin, ClipLose, ClipWastedGTA, ClipSiren, ClipUI, ClipWalls;  // ClipMoney: MoneyFamily

  // ---- Settings read by others ----
  bool SceneGuide = false;  // this scene is the tutorial level
  int BrickTimer = 3;       // seconds debris stays (read by bricks)
  ObjectRef DefaultCanvas;
  std::vector<Type> PoliceTypes;

  // ---- Run-time state ----
  ObjectRef Character;               // the prisoner spawned by ManageCharacters
  std::vector<ObjectRef> AllPolice;  // every object tagged "Police", refreshed when needed
  int LevelDuration = 0;
  float Rate = 0.0f;
  bool StartGame = false;
  bool Lose = false;
  bool ShowSiren = false;
  bool IsRevived = false;
  bool IsSkipedLevel = false;
  bool UnShowPanelFail = false;
  bool FreeCoinsIsOpen = false;
  bool BossFighter = false;
  bool DoubleGift = false;
  int LengthAnimationMoney = 0;
  bool AnimationCountMoney = false;  // the secondary logos are flying (ManageAnimationCountMoney runs)
  bool LongRope = false;
  ObjectRef AllPointBosses;

  // The level is won (blocks a second win and the pause and settings buttons).
  bool IsWon() const { return Win; }
  // The hub of the current scene; null when there is none.
  static MainGame* Find(Engine& engine);

  // ---- Called by other roles ----
  void PlayGame() override;
  void PlayGame_ChooseEquipment();
  void YouLose() override;
  void YouWin();
  void EnabledSiren() override;
  void DisabledSiren();
  void Haptic(const std::string& Type) override;
  void CountPickedUpMoney() override { CountMoney = true; }
  void ManageMoney(bool Counter) { StepMoneyCounter(Counter); }
  void ManageBossFight();
  void ManageBossIcon();
  bool CheckHasDailyReward();
  bool CheckHasMissionReward();
  void ManageInterstitial(const std::string& AdPlacement, bool PlacementEscape);
  void ManageRewardVideo(const std::string& AdPlacement);
  void ManageLoadAds() {}
  void ManageWayPoint();
  void ManageExploadAllPrison();

  // ---- Buttons ----
  void NextLevel();
  void FreeCoins();
  void Restart();
  void InGameRestart();
  void Continue();
  void SkipLevel() {}
  void NoThanks();
  void Pause();
  void Play();
  void Setting();
  void Daily();
  void Mission();
  void Store();
  void ButtonPanelTest();

  // ---- Level set-up ----
  void ManageLevel();
  void ManageBosses();
  void IntoMain();
  void ManageMainGiftClothes();
  void ManageMainGiftBalls();
  void ManagePanelDailyMission();

  // ---- Loadout (MainGameLoadout.cpp) ----
  void ManageCharacters();
  void ManageCars();
  void ManagePowers();
  void ManageNormalChain();
  void ManageLongRope();
  void ManageTwoBalls();
  void ManageTornado();
  void ManageCyclops();
  void ManageSpeedUP();
  void ManageHideUP();
  void ManageModeShuriken();
  void ManageModeRicochetPenetrate();
  void ManageBalls();
  void ManageExtraBoulder();
  void DeleteKeyEquipment();

  // ---- Money counter and coin flight (MainGameMoney.cpp; the shared steps are MoneyFamily's) ----
  void ManageFX_Money() { StartMoneyBurst(); }
  void ManageCountFX_Money() { StepCoinFlight(); }
  void AddLengthAnimationCountMoney();
  void ManageAnimationCountMoney();

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<MainGame>& c);

 private:
  Routine ShowWin();
  Routine ShowLose(bool Revived);
  Routine DisabledRevived();
  Routine ShowInterstitialRunningTheCar();
  Component& MoneyOwner() override { return *this; }
  SceneObject* CoinTarget() const override { return LogoMoney.Get(); }
  void MoneyHaptic(const std::string& type) override { Haptic(type); }
  Routine AddLengthAnimationRoutine();
  void AdvanceCounters();
  // Gifts and the rating prompt at the level end (MainGameGifts.cpp).
  void AdvanceGiftProgress();
  void ManageLevelEndGifts();
  void Revive();
  void RefillPolice();
  void SetUpOfficers();
  void ShowFailed();
  // Creates a ball from AllBalls at "Balls" at the origin; null when the entry is missing.
  SceneObject* CreateBall();
  // Creates a rope template at Euler (0, 90, 0), placed from its rope's offset beside the prisoner.
  SceneObject* CreateRope(const TemplateRef& rope);
  void ScaleBall(SceneObject& ball);
  // The spawned prisoner's face; null before he exists.
  PrisonerDuty* Prisoner() const;
  void PlayOnce(const AudioClipRef& clip);
  static void Show(const ObjectRef& object, bool shown);
  static bool Visible(const ObjectRef& object);
  bool AScreenCoversPlay() const;
  static bool ConsentAsked(Engine& engine);
  // The officer face of an object tagged "Police"; null when the object has none.
  static OfficerDuty* DutyOf(const ObjectRef& officer);
  static Tq::TjManager& Stats(Engine& engine);
  static std::string LevelStatsName(int level);
  int ProgressLevel() const;
  void LoadWorldScene();
  // Shows the rewarded video of `placement`; `granted` runs on this hub once the player has watched it
  // (not when the hub is gone by then).
  void WhenRewarded(std::string_view placement, std::function<void(MainGame&)> granted);
  bool Win = false;
};

}  // namespace shackle
