// The first level's guide: watching the guard, the pause with the prisoner frozen, and the flashing
// bricks of the prison.
#include "player/MainGuide.h"

#include "enemies/Police.h"
#include "enemies/Prison.h"
#include "platform/animation/Animation.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "player/Character.h"
#include "player/PlayerController.h"

namespace shackle {

// Runs a one-time tutorial sequence driven by polling. OnFrame waits for the guard to be down,
// then sets DisabledWall, which ends the polling, swaps the texts, freezes the prisoner and starts
// Pause. Pause waits, shows the second step, starts the flashing and releases the prisoner. From
// then on Signal keeps itself going by timer until the prison is open.
SHACKLE_COMPONENT(MainGuide)

void MainGuide::Describe(ClassBuilder<MainGuide>& c) {
  SHACKLE_FIELD(c, Prison);
  SHACKLE_FIELD(c, Police);
  SHACKLE_FIELD(c, Wall);
  SHACKLE_FIELD(c, Character);
  SHACKLE_FIELD(c, Hand);
  SHACKLE_FIELD(c, TextGuide);
  SHACKLE_FIELD(c, AllBrickPrison);
  SHACKLE_FIELD(c, ChangeColors);
  SHACKLE_FIELD(c, DisabledWall);
  SHACKLE_FIELD(c, ActiveSignalColors);
  SHACKLE_FIELD(c, SignalColors);
  SHACKLE_OPERATION(c, FreezeCharacter);
  SHACKLE_OPERATION(c, UnFreezeCharacter);
  // Invoke uses this name as a string, so renaming the method means changing both Invoke calls
  // too.
  SHACKLE_OPERATION(c, Signal);
}

void MainGuide::OnCreate() { Character = GetEngine().FindWithTag("Character"); }

void MainGuide::OnFrame() {
  if (DisabledWall) return;
  // The hub spawns the prisoner from its own creation, which may come after ours.
  if (!Character) Character = GetEngine().FindWithTag("Character");
  if (!GuardDown()) return;

  DisabledWall = true;
  ShowEntry(TextGuide, 0, false);
  ShowEntry(TextGuide, 2, true);
  ShowEntry(Hand, 0, false);
  FreezeCharacter();
  StartRoutine(Pause());
  Show(Wall, false);
}

Routine MainGuide::Pause() {
  co_await Seconds(kPauseSeconds);
  ShowEntry(TextGuide, 1, true);
  ShowEntry(TextGuide, 2, false);
  ShowEntry(Hand, 1, true);
  ActiveSignalColors = true;
  // The first flash comes 0.5 s after the pause, 2.0 s after the guard goes down.
  // ActiveSignalColors must be true by then, or Signal returns without rescheduling itself.
  Invoke("Signal", kSignalSeconds);
  UnFreezeCharacter();
}

// The shared permission makes PlayerController skip its frame and physics steps, so it no longer
// updates move; that flag and the running animation are therefore cleared here by hand. The
// permission is withdrawn even when no prisoner has been found yet.
void MainGuide::FreezeCharacter() {
  PlayerController::SetCanMove(GetEngine(), false);
  if (!Character) return;
  if (auto* controller = Character->GetComponent<PlayerController>()) controller->move = false;
  if (auto* prisoner = Character->GetComponent<shackle::Character>(); prisoner && prisoner->AM)
    prisoner->AM->SetBool("IsRunning", false);
  if (auto* body = Character->GetComponent<Body>()) body->Kinematic = true;
}

void MainGuide::UnFreezeCharacter() {
  PlayerController::SetCanMove(GetEngine(), true);
  if (!Character) return;
  if (auto* body = Character->GetComponent<Body>()) body->Kinematic = false;
}

void MainGuide::Signal() {
  if (!ActiveSignalColors) return;
  if (PrisonOpen()) {
    for (const ObjectRef& text : TextGuide) Show(text, false);
    for (const ObjectRef& hand : Hand) Show(hand, false);
    return;  // no further step: the bricks keep the colour they have
  }
  // With fewer than two colours nothing is painted, but the timer keeps running, so the hints
  // still get hidden when the prison opens.
  if (SignalColors.size() >= 2) {
    Color color = ChangeColors ? SignalColors[1] : SignalColors[0];
    for (const ObjectRef& brick : AllBrickPrison)
      if (brick)
        if (auto* mesh = brick->GetComponent<MeshRenderer>()) mesh->SetColor(color);
  }
  ChangeColors = !ChangeColors;
  Invoke("Signal", kSignalSeconds);
}

// A missing guard object or role counts as still standing, so the sequence does not start.
bool MainGuide::GuardDown() const {
  auto* guard = Police ? Police->GetComponent<shackle::Police>() : nullptr;
  return guard && guard->DeathPolice;
}

bool MainGuide::PrisonOpen() const {
  auto* prison = Prison ? Prison->GetComponent<shackle::Prison>() : nullptr;
  return prison && prison->IsOpen;
}

void MainGuide::Show(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}

void MainGuide::ShowEntry(const std::vector<ObjectRef>& list, size_t index, bool shown) {
  if (index < list.size()) Show(list[index], shown);
}

}  // namespace shackle
