// Reading SDL's events into the input state.
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace shackle {

namespace {
std::string KeyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name;
}

// Window coordinates (screen units, origin top-left) to drawable pixels with the origin at the bottom-left,
// the units the renderer and the interface work in; on a HiDPI display one screen unit is several pixels.
Vector2 ToPixels(Uint32 windowId, int x, int y) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (!window) return {float(x), float(y)};
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &pw, &ph);
  float sx = w > 0 && pw > 0 ? float(pw) / float(w) : 1.0f;
  float sy = h > 0 && ph > 0 ? float(ph) / float(h) : 1.0f;
  return {float(x) * sx, float(ph > 0 ? ph : h) - float(y) * sy};
}

float Axis(Sint16 raw) {
  float v = float(raw) / 32767.0f;
  // A small dead zone: sticks rarely rest exactly at zero.
  return std::fabs(v) < 0.15f ? 0.0f : Clamp(v, -1.0f, 1.0f);
}
}  // namespace

// The first game controller plugged in, closed when it is unplugged or the input service goes.
class Input::Gamepad {
 public:
  explicit Gamepad(SDL_GameController* controller) : controller_(controller) {}
  ~Gamepad() { SDL_GameControllerClose(controller_); }
  Gamepad(const Gamepad&) = delete;
  Gamepad& operator=(const Gamepad&) = delete;

 private:
  SDL_GameController* controller_;
};

Input::Input(Engine&) {}
Input::~Input() = default;

void Input::SetPointer(Vector2 position, bool held) {
  pointer_ = position;
  if (held && !held_) pressed_ = true;
  if (!held && held_) released_ = true;
  held_ = held;
}

void Input::PressKey(const std::string& name) {
  if (!keysHeld_.count(name)) keysPressed_.insert(name);
  keysHeld_.insert(name);
}

void Input::ReleaseKey(const std::string& name) { keysHeld_.erase(name); }

void Input::SetFocus(bool focused) {
  if (focused && !hasFocus_) focusGained_ = true;
  if (!focused && hasFocus_) focusLost_ = true;
  hasFocus_ = focused;
}

void Input::EndFrame() {
  pressed_ = released_ = false;
  keysPressed_.clear();
  focusGained_ = focusLost_ = false;
}

Vector2 Input::Stick() const {
  if (padStick_.x != 0.0f || padStick_.y != 0.0f) return padStick_;
  Vector2 keys;
  if (KeyHeld("left") || KeyHeld("a")) keys.x -= 1;
  if (KeyHeld("right") || KeyHeld("d")) keys.x += 1;
  if (KeyHeld("up") || KeyHeld("w")) keys.y += 1;
  if (KeyHeld("down") || KeyHeld("s")) keys.y -= 1;
  float len = keys.Length();
  return len > 1.0f ? keys / len : keys;
}

void Input::PollDevice() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches also arrive as mouse events (SDL's default), so the first touch drives the pointer.
        if (e.button.button == SDL_BUTTON_LEFT)
          SetPointer(ToPixels(e.button.windowID, e.button.x, e.button.y), e.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_MOUSEMOTION: pointer_ = ToPixels(e.motion.windowID, e.motion.x, e.motion.y); break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) PressKey(KeyName(e.key.keysym.sym));
        break;
      case SDL_KEYUP: ReleaseKey(KeyName(e.key.keysym.sym)); break;
      case SDL_CONTROLLERDEVICEADDED:
        if (!gamepad_)
          if (SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which))
            gamepad_ = std::make_unique<Gamepad>(controller);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (gamepad_) {
          gamepad_.reset();
          padStick_ = {};
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) padStick_.x = Axis(e.caxis.value);
        // The pad's y axis grows downwards; the game's joystick grows upwards.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) padStick_.y = -Axis(e.caxis.value);
        break;
      default: break;
    }
  }
}

}  // namespace shackle
