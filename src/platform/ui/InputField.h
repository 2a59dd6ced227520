// A one-line text entry (the debug panel): a press focuses it; while focused, typed characters are
// appended, backspace removes the last one, return (or a press elsewhere) ends the edit and calls the
// end-edit operations with the text. Shows its text, or the placeholder when empty, in its Text.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBinding.h"

namespace shackle {

class Input;

class InputField : public Component {
 public:
  std::string Value;
  std::string Placeholder;
  bool Interactable = true;
  // 0: no limit (characters, not bytes).
  int CharacterLimit = 0;
  // Only digits and a leading minus sign are taken (numbers for the debug keys).
  bool IntegerOnly = false;
  Ref<Text> TextView;
  std::vector<UiBinding> OnEndEdit;

  bool IsFocused() const { return focused_; }
  void Focus();
  // Ends the edit (when focused) and calls the end-edit operations with the text.
  void EndEdit();
  // Appends typed text, as far as the limit and the content rule allow.
  void Append(const std::string& typed);
  void Backspace();
  void SetValue(const std::string& value);
  // Reads this frame's keys from the input service (UiService calls it for the focused field).
  void ReadKeys(const Input& input);

  void OnHidden() override;
  void OnLateFrame() override { ShowValue(); }
  static void Describe(ClassBuilder<InputField>& c) {
    c.Field("Text", &InputField::Value);
    SHACKLE_FIELD(c, Placeholder);
    SHACKLE_FIELD(c, Interactable);
    SHACKLE_FIELD(c, CharacterLimit);
    SHACKLE_FIELD(c, IntegerOnly);
    SHACKLE_FIELD(c, TextView);
    SHACKLE_FIELD(c, OnEndEdit);
  }

 private:
  void ShowValue();
  bool focused_ = false;
};

}  // namespace shackle
