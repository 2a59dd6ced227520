// The sound rule every screen with its own audio source follows each frame: "Sound" 0 mutes the
// source, 1 unmutes it; any other value leaves it as it is.
#pragma once

#include "level/SavedKeys.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

inline void FollowSoundSetting(Engine& engine, AudioSource* source) {
  if (!source) return;
  int sound = Saved(engine).GetInt(keys::kSound);
  if (!source->Mute && sound == 0) source->Mute = true;
  else if (source->Mute && sound == 1) source->Mute = false;
}

}  // namespace shackle
