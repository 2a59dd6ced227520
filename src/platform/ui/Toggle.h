// An on/off control (sound, vibration): a click flips IsOn, shows or hides its check mark and calls
// the change operations with the new value.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiBinding.h"

namespace shackle {

class Toggle : public Component {
 public:
  bool IsOn = true;
  bool Interactable = true;
  // Shown while on (a check mark, the "on" picture); optional.
  ObjectRef Graphic;
  // Shown while off; optional.
  ObjectRef OffGraphic;
  // Called with the new value (a bool) whenever it changes.
  std::vector<UiBinding> OnValueChanged;

  // Sets the value; the change operations are called only when it changes and notify is set.
  void SetIsOn(bool on, bool notify = true);
  // A click: flips the value when interactable and shown. True when it flipped.
  bool Press();

  void OnCreate() override { ShowGraphics(); }
  static void Describe(ClassBuilder<Toggle>& c) {
    SHACKLE_FIELD(c, IsOn);
    SHACKLE_FIELD(c, Interactable);
    SHACKLE_FIELD(c, Graphic);
    SHACKLE_FIELD(c, OffGraphic);
    SHACKLE_FIELD(c, OnValueChanged);
    c.Operation("SetIsOn", &Toggle::SetIsOnOperation);
  }

 private:
  void SetIsOnOperation(bool on) { SetIsOn(on); }
  void ShowGraphics();
};

}  // namespace shackle
