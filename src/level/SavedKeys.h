// Every key of the saved-progress store, by its exact text (spaces and odd spellings included), so a
// misspelt key is a compile error rather than a silently separate value. Values are 32-bit integers;
// an absent key reads 0 except "Sound", which the music and settings read with default 1.
//
//   Saved(GetEngine()).SetInt(keys::kProgressLevel, Saved(GetEngine()).GetInt(keys::kProgressLevel) + 1);
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace shackle::keys {

// ---- Level progress and launches ----
inline constexpr const char* kProgressLevel = "ProgressLevel";        // level number shown, 1 after the tutorial
inline constexpr const char* kLevel = "Level";                        // layout within the world, 0..5
inline constexpr const char* kWorld = "World";                        // 1..8; scene "World " + value
inline constexpr const char* kLengthDataPolice = "LengthDataPolice";  // global level index into PoliceTypes
inline constexpr const char* kFirstLoading = "FirstLoading";          // 1 once the tutorial was won
inline constexpr const char* kLaunchGameFirstTime = "LaunchGameFirstTime";
inline constexpr const char* kLevelReached = "LevelReached";
inline constexpr const char* kSessionNumber = "SessionNumber";
inline constexpr const char* kFirstTakenRewardedSession = "First Taken Rewarded Session";
inline constexpr const char* kProgressCastle = "ProgressCastle";  // castle bar, 0..5
inline constexpr const char* kBossFight = "BossFight";            // wins in the six-level cycle, 0..5
inline constexpr const char* kIconBoss = "IconBoss";              // presence tested
inline constexpr const char* kBonusShop = "BonusShop";
inline constexpr const char* kButtonCoins = "Button Coins";
inline constexpr const char* kShowReview = "ShowReview";
inline constexpr const char* kCloseReview = "CloseReview";
inline constexpr const char* kNew = "New";  // store badge counter
inline constexpr const char* kProgressGiftClothes = "ProgressGiftClothes";
inline constexpr const char* kProgressGiftBalls = "ProgressGiftBalls";
inline constexpr const char* kCloseGiftClothes = "CloseGiftClothes";
inline constexpr const char* kCloseGiftBalls = "CloseGiftBalls";
inline constexpr const char* kLengthGiftCars = "LengthGiftCars";  // one past the last car a gift revealed
inline constexpr const char* kShowDailyMission = "Show_DailyMission";
inline constexpr const char* kShowDailyReward = "Show_DailyReward";

// ---- Money, items and loadout ----
inline constexpr const char* kMoney = "Money";
inline constexpr const char* kClothes = "Clothes";  // index into AllCharacters
inline constexpr const char* kBalls = "Balls";      // index into AllBalls and AllBallsRotation
inline constexpr const char* kCars = "Cars";        // index into AllCars
inline constexpr const char* kAllItemClothes = "AllItemClothes";  // + item object name: owned
inline constexpr const char* kAllItemBalls = "AllItemBalls";
inline constexpr const char* kAllItemCars = "AllItemCars";
inline constexpr const char* kAllPurchaseCars = "AllPurchaseCars";  // + "0" + index
inline constexpr const char* kCollectNumberOfClothes = "CollectNumberOfClothes";
inline constexpr const char* kCollectNumberOfBalls = "CollectNumberOfBalls";
inline constexpr const char* kCollectNumberOfCars = "CollectNumberOfCars";
inline constexpr const char* kTwoBalls = "TWO BALLS";
inline constexpr const char* kLongRope = "LONG ROPE";
inline constexpr const char* kTornado = "TORNADO";
inline constexpr const char* kCyclops = "CYCLOPS";
inline constexpr const char* kSpeedUp = "SPEED UP";
inline constexpr const char* kHideUp = "HIDE UP";
inline constexpr const char* kShuriken = "SHURIKEN";
inline constexpr const char* kSizeBall = "Size_Ball";  // percent added to the ball scale
inline constexpr const char* kChooseEquipment = "ChooseEquipment";
inline constexpr const char* kChooseEquipmentIsOpen = "ChooseEquipment_IsOpen";
inline constexpr const char* kChooseEquipmentClosed = "ChooseEquipment_Closed";
inline constexpr const char* kLengthChooseEquipment01 = "Length_ChooseEquipment_01";
inline constexpr const char* kLengthChooseEquipment03 = "Length_ChooseEquipment_03";
inline constexpr const char* kLengthPower01 = "LengthPower_01";
inline constexpr const char* kLengthPower03 = "LengthPower_03";
inline constexpr const char* kLengthBonusCard = "LengthBonusCard";
inline constexpr const char* kLengthPriceBonusShop = "LengthPriceBonusShop";
inline constexpr const char* kLengthPriceBonusCard01 = "LengthPriceBonusCard_01";
inline constexpr const char* kLengthPriceBonusCard02 = "LengthPriceBonusCard_02";
inline constexpr const char* kUnlockedLengthBonusPower01 = "UnlockedLengthBonusPower_01";
inline constexpr const char* kUnlockedLengthBonusPower02 = "UnlockedLengthBonusPower_02";
inline constexpr const char* kFirstTimeBonusShop = "FirstTime_BonusShop";  // presence tested

// The seven power keys, in the order the equipment reset clears them.
inline constexpr std::array<const char*, 7> kPowerKeys = {kTwoBalls, kLongRope, kTornado, kSpeedUp,
                                                          kHideUp, kShuriken, kCyclops};

// ---- Ads ----
inline constexpr const char* kAdsFrequencyLevels = "Ads_Frequency_Levels";

// ---- Settings and consent ----
inline constexpr const char* kSound = "Sound";
inline constexpr const char* kVibrate = "Vibrate";
inline constexpr const char* kGdprAboveRequiredAge = "vozoridozi.gdpr.above_required_age";
inline constexpr const char* kGdprTermsAndConditions = "vozoridozi.gdpr.terms_and_conditions";
inline constexpr const char* kGdprAnalyticsTracking = "vozoridozi.gdpr.analytics_tracking";
inline constexpr const char* kGdprTailoredAds = "vozoridozi.gdpr.tailored_ads";

// ---- Daily reward and clock ----
inline constexpr const char* kFirtLaunchDailyReward = "FirtLaunch_DailyReward";  // presence tested
inline constexpr const char* kSaveFirstLaunchMinuteDailyReward = "SaveFirstLaunchMinute_DailyReward";
inline constexpr const char* kNewDailyReward = "NewDailyReward";
inline constexpr const char* kDayClaimed = "DayClaimed";
inline constexpr const char* kDayClosed = "DayClosed";
inline constexpr const char* kRewardToday = "Reward_Today";
inline constexpr const char* kLengthDay = "Length_Day";
inline constexpr const char* kLengthGiftDailyReward = "Length_GiftDailyReward";
inline constexpr const char* kSaveDataTime = "SaveDataTime";  // presence tested
inline constexpr const char* kSaveDataDate = "SaveDataDate";  // presence tested
inline constexpr const char* kSaveDataHour = "SaveDataHour";  // presence tested
inline constexpr const char* kFirstTimer = "FirstTimer";

// ---- Daily missions ----
inline constexpr const char* kMissionDelete = "MissionDelete";
inline constexpr const char* kLengthOfMissions = "LengthOfMissions";
inline constexpr const char* kLengthMissionPanel01 = "Length_MissionPanel01";  // prisoners freed
inline constexpr const char* kLengthMissionPanel02 = "Length_MissionPanel02";  // officers knocked out
inline constexpr const char* kLengthMissionPanel03 = "Length_MissionPanel03";  // levels won / barrels
inline constexpr const char* kMissionCompleteShort = "Mission_Complete_Short";
inline constexpr const char* kMissionCompleteMedium = "Mission_Complete_Medium";
inline constexpr const char* kMissionCompleteLong = "Mission_Complete_Long";
inline constexpr const char* kMissionCompleteGift = "Mission_Complete_Gift";
inline constexpr const char* kMissionPanel01Close = "Mission_Panel01Close";
inline constexpr const char* kMissionPanel02Close = "Mission_Panel02Close";
inline constexpr const char* kMissionPanel03Close = "Mission_Panel03Close";
inline constexpr const char* kMissionClosedProgress01 = "Mission_ClosedProgress01";
inline constexpr const char* kMissionClosedProgress02 = "Mission_ClosedProgress02";
inline constexpr const char* kMissionClosedProgress03 = "Mission_ClosedProgress03";
inline constexpr const char* kMissionGiftClose = "Mission_GiftClose";
inline constexpr const char* kLengthPanelGift = "Length_PanelGift";
inline constexpr const char* kLengthGiftMission = "Length_GiftMission";
inline constexpr const char* kReachLevel02Open = "Reach_Level02_Open";
inline constexpr const char* kReachLevel03Open = "Reach_Level03_Open";

// ---- Families built at run time ----
// "AllItemClothes" / "AllItemBalls" / "AllItemCars" + the item object's name.
inline std::string ItemOwned(std::string_view family, std::string_view itemName) {
  return std::string(family) + std::string(itemName);
}
// "AllPurchaseCars" + "0" + index: a car granted by a daily screen.
inline std::string PurchasedCar(int index) { return std::string(kAllPurchaseCars) + "0" + std::to_string(index); }
// "AllItemCars0" + n: the daily and mission cars 02..07 as the hub's checks address them.
inline std::string DailyCarOwned(int n) { return std::string(kAllItemCars) + "0" + std::to_string(n); }

}  // namespace shackle::keys
