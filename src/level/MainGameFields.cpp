// The hub's editor fields and the operations callable by name (buttons, delayed calls, the scenario's
// invoke), in the order the level scenes list them.
#include "level/MainGame.h"

#include "platform/core/Core.h"

namespace shackle {

// Registers the hub's members with the engine's class builder: first the fields, from panels
// through HUD, templates and audio to settings and four run-time flags, then the operations that
// can be called by name. Run-time state such as Character, AllPolice and Win has no entry, because
// the hub fills it while the level runs. Each registered operation returns nothing and takes at
// most one argument; CheckHasDailyReward, which returns a value, and ManageInterstitial, which
// takes two arguments, can only be called directly from code.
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
  SHACKLE_FIELD(c, PanelRate);
  SHACKLE_FIELD(c, PoliceSirenLights);
  SHACKLE_FIELD(c, AllButtonLevelComplete);
  SHACKLE_FIELD(c, AllIconStation);
  SHACKLE_FIELD(c, New);
  SHACKLE_FIELD(c, Level);
  // The money fields belong to the MoneyFamily base, which describes them itself; the call stands
  // here so that they keep their place between Level and ProgressCastle.
  DescribeMoneyFields(c);
  SHACKLE_FIELD(c, ProgressCastle);
  SHACKLE_FIELD(c, LogoMoney);
  SHACKLE_FIELD(c, ListLogoMoneyCount);
  SHACKLE_FIELD(c, Icon_BossFighter);
  SHACKLE_FIELD(c, Point_BossFighter);
  SHACKLE_FIELD(c, Button_BossFight);
  // Entry 0 belongs to boss type 2, so type 5 takes entry 3; ManageBossIcon subtracts 2.
  SHACKLE_FIELD(c, AllIconBoss);
  SHACKLE_FIELD(c, AllCharacters);
  SHACKLE_FIELD(c, AllCars);
  SHACKLE_FIELD(c, AllBalls);
  // Picked with the same saved ball index as AllBalls, so both lists must keep the same order.
  SHACKLE_FIELD(c, AllBallsRotation);
  SHACKLE_FIELD(c, ChainRopeTemplate);
  SHACKLE_FIELD(c, LongRopeTemplate);
  // Entry 0 is the ordinary officer and also stands in for a boss kind without a template.
  SHACKLE_FIELD(c, AllBosses);
  SHACKLE_FIELD(c, Helicopter);
  SHACKLE_FIELD(c, Smoke);
  SHACKLE_FIELD(c, ClipWin);
  SHACKLE_FIELD(c, ClipLose);
  SHACKLE_FIELD(c, ClipWastedGTA);
  SHACKLE_FIELD(c, ClipSiren);
  SHACKLE_FIELD(c, ClipUI);
  SHACKLE_FIELD(c, ClipWalls);
  SHACKLE_FIELD(c, SceneGuide);
  SHACKLE_FIELD(c, BrickTimer);
  SHACKLE_FIELD(c, DefaultCanvas);
  // Entry 5 may be replaced at run time by ManageBosses, following the remote boss order.
  SHACKLE_FIELD(c, PoliceTypes);
  SHACKLE_FIELD(c, StartGame);
  SHACKLE_FIELD(c, Lose);
  // A value set in the scene lasts only until ManagePowers clears it.
  SHACKLE_FIELD(c, LongRope);
  SHACKLE_FIELD(c, DoubleGift);

  SHACKLE_OPERATION(c, PlayGame);
  SHACKLE_OPERATION(c, PlayGame_ChooseEquipment);
  SHACKLE_OPERATION(c, YouLose);
  SHACKLE_OPERATION(c, YouWin);
  SHACKLE_OPERATION(c, EnabledSiren);
  SHACKLE_OPERATION(c, DisabledSiren);
  // Takes a string, as ManageRewardVideo does, while ManageMoney takes a bool.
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
  // Each call places another full set of enemies at the boss points.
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

}  // namespace shackle
