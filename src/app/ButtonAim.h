// How a recording names the button a tap lands on, and how its replay finds that button again: by the
// first operation the button is bound to, so a replay on another screen still presses the same button.
#pragma once

#include <optional>
#include <string>

#include "platform/core/Core.h"

namespace shackle {

class UiService;

// The first bound operation of the button a press at `pixels` goes to; "" when it goes to no button
// (nothing there, a toggle, a field, the joystick, or a button bound to no operation).
std::string ButtonOperationAt(const UiService& ui, Vector2 pixels);

// Where to press the shown button bound to `operation`: `at` when a press there goes to such a
// button, else the centre of the first one shown; nullopt when none is shown.
std::optional<Vector2> AimAtButton(const UiService& ui, const std::string& operation, std::optional<Vector2> at);

}  // namespace shackle
