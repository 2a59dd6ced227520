// The hub's bosses: which enemy kind a level holds (with the remote boss order for the sixth level), the
// boss templates placed at their points, the boss-fight announcement on the win panel and its flying icon.
#include "level/MainGame.h"

#include "level/DVR.h"
#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Ui.h"

namespace shackle {

// ---- Bosses ---------------------------------------------------------------------------------------

void MainGame::ManageBosses() {
  Engine& engine = GetEngine();
  AllPointBosses = engine.FindWithTag("AllPointBosses");
  int index = Saved(engine).GetInt(keys::kLengthDataPolice);
  if (index == 5 && PoliceTypes.size() > 5) {
    switch (DVR::Get(engine).BossesSequence()) {
      case 1: PoliceTypes[5] = Type::Boss_Dive; break;
      case 2: PoliceTypes[5] = Type::Boss_Swat; break;
      case 3: PoliceTypes[5] = Type::Boss_Trawl; break;
      case 4: PoliceTypes[5] = Type::Boss_Summons; break;
      case 5: PoliceTypes[5] = Type::Boss_Ghost; break;
      case 6: PoliceTypes[5] = Type::Boss_Helicopter; break;
      default: break;
    }
  }
  if (index < 0 || index >= int(PoliceTypes.size())) return;
  Type type = PoliceTypes[index];
  if (type == Type::Nothing) return;
  // A boss kind whose officer has no template yet is played by ordinary officers (entry 0), so the
  // level still has its enemies; the scene's gap is reported.
  int templateIndex = int(type) - 1;
  if (type != Type::Normal &&
      (templateIndex >= int(AllBosses.size()) || !AllBosses[size_t(templateIndex)])) {
    LogWarning("level index %d: no enemy template for kind %d; ordinary officers stand in", index, int(type));
    templateIndex = 0;
  }
  if (AllPointBosses && !AllBosses.empty() && AllBosses[size_t(templateIndex)])
    for (SceneObject* point : AllPointBosses->Children())
      engine.Instantiate(AllBosses[size_t(templateIndex)], point->Position(), Quaternion::Euler({0, 180, 0}));
  if (type == Type::Boss_Helicopter && Helicopter)
    engine.Instantiate(Helicopter, Helicopter.root->LocalPosition(), Quaternion());
}

void MainGame::ManageBossFight() {
  Show(LevelComplete, false);
  Show(LevelToBoss, true);
  if (!AllButtonLevelComplete.empty() && AllButtonLevelComplete[0]) {
    SceneObject& button = *AllButtonLevelComplete[0];
    if (auto* image = button.GetComponent<UiImage>(); image && !Button_BossFight.empty())
      image->SetSprite(Button_BossFight);
    if (auto* text = button.GetComponentInChildren<Text>(true)) text->SetText("Boss Fight");
  }
  if (Icon_BossFighter && Point_BossFighter)
    Icon_BossFighter->Object().SetParent(Point_BossFighter->Parent());
  Show(PanelMissionComplete, false);
  BossFighter = true;
}

void MainGame::ManageBossIcon() {
  ProgressStore& saved = Saved(GetEngine());
  int iconLevel = SaturateToInt32(int64_t{saved.GetInt(keys::kWorld)} * 5);
  saved.SetInt(keys::kIconBoss, iconLevel);
  if (iconLevel < 0 || iconLevel >= int(PoliceTypes.size())) return;
  int type = int(PoliceTypes[iconLevel]);
  if (type >= 2 && type <= 7 && type - 2 < int(AllIconBoss.size()) && Icon_BossFighter)
    Icon_BossFighter->SetSprite(AllIconBoss[type - 2]);
}

}  // namespace shackle
