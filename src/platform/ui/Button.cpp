// Button clicks and their bound operations.
#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiService.h"

namespace shackle {

bool Button::Press() {
  if (!Interactable || !IsActiveAndEnabled()) return false;
  ++clicks_;
  // Copies: an operation may switch this panel off or destroy the button's object.
  std::vector<UiBinding> bindings = OnClick;
  std::vector<std::function<void()>> calls = listeners_.calls;
  for (const UiBinding& b : bindings) CallBinding(b);
  for (auto& call : calls) call();
  return true;
}

UiImage* Button::PictureImage() const {
  if (UiImage* p = Picture.Get()) return p;
  return Object().GetComponent<UiImage>();
}

Color Button::CurrentTint() const {
  if (!Interactable) return DisabledTint;
  if (held_) return PressedTint;
  return Color::White();
}

void Button::OnShown() { GetEngine().Service<UiService>().Register(this); }
void Button::OnHidden() {
  held_ = false;
  if (UiService* ui = GetEngine().FindService<UiService>()) ui->Unregister(this);
}

SHACKLE_COMPONENT(Button)

}  // namespace shackle
