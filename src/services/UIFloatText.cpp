// The floating notice line and its rise.
#include "services/UIFloatText.h"

#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "platform/ui/Ui.h"

namespace shackle {

void UIFloatText::OnCreate() {
  pos = Object().LocalPosition();
  if (txt) txt->SetText("");
  if (Bg) Bg->SetActive(false);
}

void UIFloatText::ResetLine() {
  if (txt) {
    txt->SetText("");
    // The text may sit on the line's own object: then hiding it would hide the whole line.
    if (&txt->Object() != &Object()) txt->Object().SetActive(false);
  }
  if (Bg) Bg->SetActive(false);
  Object().SetLocalPosition(pos);
}

void UIFloatText::ShowFloatTxt(const std::string& str) {
  if (tween.IsPlaying()) {
    tween.Kill();
    ResetLine();
  }
  if (txt) {
    txt->Object().SetActive(true);
    txt->SetText(str);
  }
  if (Bg) Bg->SetActive(true);
  GetEngine().Service<OutsideService>().Notice(str);
  Vector3 top{pos.x, kRiseHeight, pos.z};
  tween = GetEngine().Service<UiService>().MoveLocal(Object(), top, kRiseSeconds, Ease::InOutCubic);
  // The line belongs to a run-long object; the handle goes quiet if it is ever destroyed.
  tween.OnComplete([ref = Ref<UIFloatText>(this)] {
    if (UIFloatText* self = ref.Get()) self->ResetLine();
  });
}

SHACKLE_COMPONENT(UIFloatText)

}  // namespace shackle
