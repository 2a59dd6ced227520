// The way out of a meta-game screen shown over the level's menu. During play the panel only closes and
// the hub's money display catches up with what the screen paid; before play the level starts again, so
// its menu and the loadout (a car just won, say) show what the screen changed.
#pragma once

#include "level/MainGame.h"
#include "platform/core/Core.h"

namespace shackle {

inline void LeaveScreen(Engine& engine, MainGame* hub, SceneObject* panel) {
  const bool playing = hub && hub->StartGame;
  if (!playing) {
    engine.LoadScene(engine.ActiveSceneIndex());
    return;
  }
  if (panel) panel->SetActive(false);
  hub->ManageMoney(false);
}

}  // namespace shackle
