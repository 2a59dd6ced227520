// The face of src/platform/ui: canvas, rectangles, images, texts, buttons, toggles, input fields,
// animations, spinning and pulsing decorations, the on-screen joystick, tweens and the service that
// lays them out and draws them (see UiService.h for the frame's order and the clocks).
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Pulse.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Spin.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiBinding.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiService.h"
