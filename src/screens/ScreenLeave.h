// Leaving a meta-game screen for the level's menu, as the store and the daily screens do.
#pragma once

#include <string_view>

#include "level/MainGame.h"
#include "platform/core/Core.h"
#include "services/GAEvent.h"

namespace shackle {

// During play the screen's panel is hidden and the hub's money display catches up with what the screen
// paid or spent. Before play the level is rebuilt instead, so what the screen changed (an item chosen
// or won) is what the level starts with. Either way the screen's exit event is sent.
inline void LeaveScreen(Engine& engine, MainGame* hub, const ObjectRef& panel, std::string_view exitEvent) {
  if (hub && hub->StartGame) {
    if (panel) panel->SetActive(false);
    hub->ManageMoney(false);
  } else {
    engine.LoadScene(engine.ActiveSceneIndex());
  }
  GAEvent::Design(engine, exitEvent);
}

}  // namespace shackle
