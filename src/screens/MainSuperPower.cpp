// The power offer panel.
#include "screens/MainSuperPower.h"

#include "level/MainGame.h"
#include "platform/animation/Animation.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Ui.h"

namespace shackle {

// Turns one press into a saved power and a changed card, then lets the player reload the active
// scene. FreeButton must come before Continue, since only the saved key carries the power across
// the reload.
SHACKLE_COMPONENT(MainSuperPower)

void MainSuperPower::Describe(ClassBuilder<MainSuperPower>& c) {
  SHACKLE_FIELD(c, Card);
  SHACKLE_FIELD(c, ButtonFree);
  SHACKLE_FIELD(c, ButtonContinue);
  SHACKLE_FIELD(c, Color_TurnOff_Card);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, Clip_UI);
  SHACKLE_FIELD(c, MG);
  SHACKLE_OPERATION(c, FreeButton);
  SHACKLE_OPERATION(c, Continue);
}

void MainSuperPower::OnCreate() {
  // A source assigned in the editor wins over the one on this object.
  if (!AS) AS = Object().GetComponent<AudioSource>();
  MG = MainGame::Find(GetEngine());
}

void MainSuperPower::FreeButton(const std::string& NamePower) {
  // Saved before the feedback, so a missing card, sound or hub does not cost the player the power.
  Saved(GetEngine()).SetInt(NamePower, 1);
  if (AS && Clip_UI) AS->PlayOneShot(Clip_UI);
  if (MG) MG->Haptic("Light");
  if (SceneObject* card = Card.Get()) {
    if (auto* picture = card->GetComponent<UiImage>()) picture->SetColor(Color_TurnOff_Card);
    if (auto* animation = card->GetComponent<Animator>()) animation->SetEnabled(false);
  }
  if (ButtonFree) ButtonFree->SetActive(false);
  if (ButtonContinue) ButtonContinue->SetActive(true);
}

void MainSuperPower::Continue() {
  Engine& engine = GetEngine();
  engine.LoadScene(engine.ActiveSceneIndex());
}

}  // namespace shackle
