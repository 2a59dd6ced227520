// The interface's pointer routing: a press goes to the control above the topmost raycast target
// under the pointer, a release on the same control clicks it, and the focused input field reads keys.
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiService.h"

namespace shackle {

void UiService::HandlePointer() {
  Input* input = engine_.FindService<Input>();
  if (!input) return;
  if (InputField* field = FocusedField()) field->ReadKeys(*input);
  Vector2 p = input->PointerPosition();
  // The control that handles a press on `o`: the nearest button, toggle, field or joystick at or above.
  auto controlOf = [](SceneObject* o) -> SceneObject* {
    for (; o; o = o->Parent())
      if (o->GetComponent<Button>() || o->GetComponent<Toggle>() || o->GetComponent<InputField>() ||
          o->GetComponent<Joystick>())
        return o;
    return nullptr;
  };
  if (input->PointerPressed()) {
    SceneObject* control = controlOf(HitTest(p));
    InputField* focused = FocusedField();
    if (focused && (!control || control != &focused->Object())) focused->EndEdit();
    pressed_ = ObjectRef(control);
    if (control) {
      if (Joystick* j = control->GetComponent<Joystick>(); j && j->IsActiveAndEnabled()) j->BeginDrag(p);
      if (Button* b = control->GetComponent<Button>(); b && b->Interactable) b->held_ = true;
      if (InputField* f = control->GetComponent<InputField>()) f->Focus();
    }
  }
  if (input->PointerReleased()) {
    SceneObject* control = pressed_.Get();
    pressed_ = ObjectRef();
    if (control) {
      if (Joystick* j = control->GetComponent<Joystick>()) j->EndDrag();
      Button* b = control->GetComponent<Button>();
      if (b) b->held_ = false;
      if (controlOf(HitTest(p)) == control) {
        if (b) b->Press();
        else if (Toggle* t = control->GetComponent<Toggle>()) t->Press();
      }
    }
  } else if (!input->PointerHeld() && pressed_) {
    // The press ended without a release edge (focus lost, pointer state reset).
    if (Joystick* j = pressed_->GetComponent<Joystick>()) j->EndDrag();
    if (Button* b = pressed_->GetComponent<Button>()) b->held_ = false;
    pressed_ = ObjectRef();
  }
}
}  // namespace shackle
