// The remote configuration the game reads: each value comes from the ad mediation service's remote
// lookup with its default, once per run (the first time anything asks), and stays fixed after that.
// One per engine, so tests running several engines never share values.
//
//   if (DVR::Get(GetEngine()).ADS_IS_BEFORE_LEVEL_REWARDS) ...
#pragma once

#include <cstdint>

#include "platform/core/Core.h"

namespace shackle {

class DVR : public EngineService {
 public:
  // Reads every value from the mediation service now; later remote changes are not seen.
  explicit DVR(Engine& engine);

  // The run's values (read on the first call).
  static const DVR& Get(Engine& engine) { return engine.Service<DVR>(); }

  // Remote keys, as the mediation service's configuration names them.
  static constexpr const char* kCoreBossesSequence = "I_CORE_BOSSES_SEQUENCE";
  static constexpr const char* kSkipLevelRevive = "B_SKIP_LEVEL_REVIVE";
  static constexpr const char* kMetaSuperpower = "B_META_SUPERPOWER";
  static constexpr const char* kMetaGatchSkins = "B_META_GATCH_SKINS";
  static constexpr const char* kAdsIsBeforeLevelRewards = "B_ADS_IS_BEFORE_LEVEL_REWARDS";
  static constexpr const char* kAdsIsMinLevel = "I_ADS_IS_MIN_LEVEL";
  static constexpr const char* kAdsRvToIsCooldown = "F_ADS_RV_TO_IS_COOLDOWN";
  static constexpr const char* kAdsIsFrequencyLevels = "I_ADS_IS_FREQUENCY_LEVELS";
  static constexpr const char* kAdsIsFrequencySeconds = "F_ADS_IS_FREQUENCY_SECONDS";

  // Boss of the sixth level of world 1.
  int64_t CORE_BOSSES_SEQUENCE = 6;
  // The loss offer shows the skip-level panel instead of the revive panel.
  bool SKIP_LEVEL_REVIVE = false;
  // The super-power screen replaces the equipment screen before level 2.
  bool META_SUPERPOWER = false;
  // The equipment screen's first card offers an outfit.
  bool META_GATCH_SKINS = false;
  // Interstitial 1 s after the run to the car starts; every other interstitial is suppressed.
  bool ADS_IS_BEFORE_LEVEL_REWARDS = false;
  // No interstitial while "ProgressLevel" - 1 is below this.
  int64_t ADS_IS_MIN_LEVEL = 2;
  // Seconds of the cool-down after a rewarded video.
  double ADS_RV_TO_IS_COOLDOWN = 25.0;
  // The value "Ads_Frequency_Levels" must equal for an interstitial.
  int64_t ADS_IS_FREQUENCY_LEVELS = 1;
  // Seconds of the cool-down after an interstitial.
  double ADS_IS_FREQUENCY_SECONDS = 25.0;

  // Integers are compared through their low 32 bits, durations are used as 32-bit floats.
  int MinLevel() const { return static_cast<int>(static_cast<uint32_t>(ADS_IS_MIN_LEVEL)); }
  int FrequencyLevels() const { return static_cast<int>(static_cast<uint32_t>(ADS_IS_FREQUENCY_LEVELS)); }
  int BossesSequence() const { return static_cast<int>(static_cast<uint32_t>(CORE_BOSSES_SEQUENCE)); }
  float RewardVideoCooldown() const { return static_cast<float>(ADS_RV_TO_IS_COOLDOWN); }
  float InterstitialCooldown() const { return static_cast<float>(ADS_IS_FREQUENCY_SECONDS); }
};

}  // namespace shackle
