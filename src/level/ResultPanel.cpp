// The won and lost panels' level line and reward figure.
#include "level/ResultPanel.h"

#include <string>

#include "level/MainGame.h"

namespace shackle {

SHACKLE_COMPONENT(ResultPanel)

void ResultPanel::OnShown() {
  MainGame* hub = MainGame::Find(GetEngine());
  // The tutorial is no numbered level, and its next-level button pays nothing.
  bool numbered = hub && !hub->SceneGuide;
  if (LevelName) {
    // The HUD line names the level being played; it is written at the level's start, before a win
    // moves the saved counters on, so it still names the level this panel closes.
    const Text* hud = numbered ? hub->Level.Get() : nullptr;
    LevelName->Object().SetActive(hud != nullptr);
    if (hud) LevelName->SetText(hud->Content);
  }
  if (Reward) Reward->SetActive(numbered);
  if (RewardAmount) RewardAmount->SetText("+" + std::to_string(MainGame::kNextLevelMoney));
}

}  // namespace shackle
