// Cage bars: lowering.
#include "enemies/Cage.h"

namespace shackle {

SHACKLE_COMPONENT(Cage)

void Cage::DownCage() {
  Play = true;
  angles_ = Object().LocalEulerAngles();
  if (NMO) NMO->SetEnabled(false);
  if (Collider) Collider->SetEnabled(false);
}

void Cage::OnFrame() {
  if (!Play) return;
  SceneObject& bars = Object();
  // Angles are stepped as a vector (all three together), as the bars were keyed in the editor.
  angles_ = MoveTowards(angles_, Angle, Speed * 10.0f * DeltaTime());
  bars.SetLocalEulerAngles(angles_);
  if (angles_ == Angle) Play = false;
}

}  // namespace shackle
