// Toggle value changes.
#include "platform/ui/Toggle.h"

#include "platform/core/Engine.h"

namespace shackle {

// Keeps a boolean, its two optional pictures and its listeners in step: SetIsOn stores the value,
// switches the pictures, then calls the bindings, so an operation already sees the new state.
void Toggle::ShowGraphics() {
  if (SceneObject* on = Graphic.Get()) on->SetActive(IsOn);
  if (SceneObject* off = OffGraphic.Get()) off->SetActive(!IsOn);
}

void Toggle::SetIsOn(bool on, bool notify) {
  if (on == IsOn) return;
  IsOn = on;
  ShowGraphics();
  if (!notify) return;
  // Loops over a copy, because a called operation may change OnValueChanged and invalidate the
  // iteration.
  std::vector<UiBinding> bindings = OnValueChanged;
  for (const UiBinding& b : bindings) CallBinding(b, OperationArgument{on});
}

bool Toggle::Press() {
  if (!Interactable || !IsActiveAndEnabled()) return false;
  SetIsOn(!IsOn);
  return true;
}

SHACKLE_COMPONENT(Toggle)

}  // namespace shackle
