// The floating notice line ("no video ad at the moment..."): the text rises from its resting place to
// local height 300 over 1.2 s with in-out cubic easing, then resets. A second notice restarts it.
// Every shown text is reported to the outside services' notice listener (the trace's "notice" line).
#pragma once

#include <string>

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class UIFloatText : public Component {
 public:
  static constexpr float kRiseHeight = 300.0f;   // local height the line rises to
  static constexpr float kRiseSeconds = 1.2f;

  Ref<Text> txt;
  ObjectRef Bg;     // the line's background
  Vector3 pos;      // resting local position, stored at creation
  TweenHandle tween;

  // Shows `str` and starts the rise; a rise still running is killed and the line reset first.
  void ShowFloatTxt(const std::string& str);
  // Empty text, text and background hidden, back at the resting position.
  void ResetLine();

  void OnCreate() override;

  static void Describe(ClassBuilder<UIFloatText>& c) {
    SHACKLE_FIELD(c, txt);
    SHACKLE_FIELD(c, Bg);
    SHACKLE_OPERATION(c, ShowFloatTxt);
  }
};

}  // namespace shackle
