// Text entry: focus, typed keys, end of edit.
#include "platform/ui/InputField.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/UiService.h"

namespace shackle {

namespace {

// Key names the input service reports for characters that type themselves.
const char* const kTypedKeys[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e",
                                  "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
                                  "u", "v", "w", "x", "y", "z", "-", ".", ",", "_", "space"};

}  // namespace

void InputField::Focus() {
  if (!Interactable || !IsActiveAndEnabled() || focused_) return;
  focused_ = true;
  GetEngine().Service<UiService>().SetFocus(this);
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared first, so an EndEdit reached again from ClearFocus or an operation returns at once.
  focused_ = false;
  if (UiService* ui = GetEngine().FindService<UiService>()) ui->ClearFocus(this);
  // A copy, so an operation may change OnEndEdit while the loop runs.
  std::vector<UiBinding> bindings = OnEndEdit;
  for (const UiBinding& b : bindings) CallBinding(b, OperationArgument{Value});
}

void InputField::Append(const std::string& typed) {
  for (char32_t c : DecodeUtf8(typed)) {
    // Counted in characters: "关卡" is 2, though 6 bytes.
    if (CharacterLimit > 0 && int(DecodeUtf8(Value).size()) >= CharacterLimit) break;
    // The minus is taken only into an empty Value, so typing 1-2 gives 12.
    if (IntegerOnly && !((c >= U'0' && c <= U'9') || (c == U'-' && Value.empty()))) continue;
    if (c < 0x20) continue;
    // Back to UTF-8 one character at a time.
    if (c < 0x80) Value += char(c);
    else if (c < 0x800) Value += char(0xC0 | (c >> 6)), Value += char(0x80 | (c & 0x3F));
    else if (c < 0x10000)
      Value += char(0xE0 | (c >> 12)), Value += char(0x80 | ((c >> 6) & 0x3F)), Value += char(0x80 | (c & 0x3F));
    else
      Value += char(0xF0 | (c >> 18)), Value += char(0x80 | ((c >> 12) & 0x3F)),
          Value += char(0x80 | ((c >> 6) & 0x3F)), Value += char(0x80 | (c & 0x3F));
  }
  ShowValue();
}

void InputField::Backspace() {
  if (Value.empty()) return;
  // Steps back over continuation bytes so a whole character goes: in six-byte "关卡" i moves from 5
  // to 3.
  size_t i = Value.size() - 1;
  while (i > 0 && (uint8_t(Value[i]) & 0xC0) == 0x80) --i;
  Value.erase(i);
  ShowValue();
}

// Sets the text past CharacterLimit and IntegerOnly, and calls no end-edit operation.
void InputField::SetValue(const std::string& value) {
  Value = value;
  ShowValue();
}

void InputField::ReadKeys(const Input& input) {
  if (!focused_) return;
  // Keys pressed in one frame are appended in table order.
  for (const char* key : kTypedKeys)
    if (input.KeyPressed(key)) Append(std::string(key) == "space" ? " " : key);
  if (input.KeyPressed("backspace")) Backspace();
  // Last, so characters typed in the same frame reach the end-edit operations.
  if (input.KeyPressed("return") || input.KeyPressed("keypad enter")) EndEdit();
}

// A focused empty field shows nothing rather than the placeholder.
void InputField::ShowValue() {
  if (Text* view = TextView.Get()) view->Content = Value.empty() && !focused_ ? Placeholder : Value;
}

// Hiding a focused field counts as finishing it, so the operations still run.
void InputField::OnHidden() { EndEdit(); }

SHACKLE_COMPONENT(InputField)

}  // namespace shackle
