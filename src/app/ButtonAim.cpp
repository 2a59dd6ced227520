// Finding a button from a point and a point from a button, after the interface's last layout.
#include "app/ButtonAim.h"

#include "platform/ui/Ui.h"

namespace shackle {

namespace {

// The button a press at `pixels` goes to: the nearest control at or above the topmost element there,
// when that control is a button.
const Button* ButtonAt(const UiService& ui, Vector2 pixels) {
  for (const SceneObject* o = ui.HitTest(pixels); o; o = o->Parent()) {
    if (const Button* button = o->GetComponent<Button>()) return button;
    if (o->GetComponent<Toggle>() || o->GetComponent<InputField>() || o->GetComponent<Joystick>()) return nullptr;
  }
  return nullptr;
}

}  // namespace

std::string ButtonOperationAt(const UiService& ui, Vector2 pixels) {
  const Button* button = ButtonAt(ui, pixels);
  if (!button || button->OnClick.empty()) return {};
  return button->OnClick.front().Operation;
}

std::optional<Vector2> AimAtButton(const UiService& ui, const std::string& operation, std::optional<Vector2> at) {
  if (at) {
    const Button* there = ButtonAt(ui, *at);
    if (there && there->BindsOperation(operation)) return at;
  }
  const Button* button = ui.FindButtonBoundTo(operation);
  const RectTransform* rect = button ? button->Object().GetComponent<RectTransform>() : nullptr;
  if (!rect || !rect->IsLaidOut()) return std::nullopt;
  return rect->PixelRect().Center();
}

}  // namespace shackle
