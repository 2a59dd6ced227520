// Reading the remote configuration values once, through the ad mediation service's typed lookup.
#include "level/DVR.h"

#include "platform/outside/OutsideService.h"

namespace shackle {

// Fills the configuration in one pass, asking the mediation service for one key per member. Member
// initialisers run before this body, so the defaults from the header are already in place when
// they are read here.
DVR::DVR(Engine& engine) {
  const PelioVorla& remote = engine.Service<OutsideService>().Services().Mediation();
  // The member is both fallback and target, so a default changed in the header needs no edit here.
  CORE_BOSSES_SEQUENCE = remote.GetRemoteLong(kCoreBossesSequence, CORE_BOSSES_SEQUENCE);
  SKIP_LEVEL_REVIVE = remote.GetRemoteBool(kSkipLevelRevive, SKIP_LEVEL_REVIVE);
  META_SUPERPOWER = remote.GetRemoteBool(kMetaSuperpower, META_SUPERPOWER);
  META_GATCH_SKINS = remote.GetRemoteBool(kMetaGatchSkins, META_GATCH_SKINS);
  ADS_IS_BEFORE_LEVEL_REWARDS = remote.GetRemoteBool(kAdsIsBeforeLevelRewards, ADS_IS_BEFORE_LEVEL_REWARDS);
  ADS_IS_MIN_LEVEL = remote.GetRemoteLong(kAdsIsMinLevel, ADS_IS_MIN_LEVEL);
  ADS_RV_TO_IS_COOLDOWN = remote.GetRemoteDouble(kAdsRvToIsCooldown, ADS_RV_TO_IS_COOLDOWN);
  ADS_IS_FREQUENCY_LEVELS = remote.GetRemoteLong(kAdsIsFrequencyLevels, ADS_IS_FREQUENCY_LEVELS);
  ADS_IS_FREQUENCY_SECONDS = remote.GetRemoteDouble(kAdsIsFrequencySeconds, ADS_IS_FREQUENCY_SECONDS);
}

}  // namespace shackle
