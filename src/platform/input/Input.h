// The face of src/platform/input.
// Player input: the primary pointer (mouse button 0 or the first touch), keys, the gamepad's left
// stick, window focus and the quit request. The executable polls the device once per frame; headless
// runs feed the same state from the scenario. Components read it through the Input service.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace shackle {

class Input : public EngineService {
 public:
  explicit Input(Engine&);
  ~Input() override;

  // Reads pending device events (window, mouse, touch, keyboard, gamepad). Needs SDL video, which the
  // render device starts; without it nothing is read.
  void PollDevice();
  // Clears the per-frame edges (pressed / released this frame); the executable calls it after a frame.
  void EndFrame();

  // Primary pointer, in drawable pixels with the origin at the bottom-left (as screen points are).
  Vector2 PointerPosition() const { return pointer_; }
  bool PointerHeld() const { return held_; }
  bool PointerPressed() const { return pressed_; }    // went down this frame
  bool PointerReleased() const { return released_; }  // went up this frame

  // Keys by lower-case name: "a", "c", "escape" (the Back key), "f11", "left", "space".
  bool KeyHeld(const std::string& name) const { return keysHeld_.count(name) > 0; }
  bool KeyPressed(const std::string& name) const { return keysPressed_.count(name) > 0; }
  // Every key that went down this frame (what a recording of the run writes down).
  const std::unordered_set<std::string>& KeysPressed() const { return keysPressed_; }

  // The gamepad's left stick, or the arrow / WASD keys, each axis in -1..1 (up is +y).
  Vector2 Stick() const;

  bool QuitRequested() const { return quit_; }
  bool FocusGained() const { return focusGained_; }
  bool FocusLost() const { return focusLost_; }
  bool HasFocus() const { return hasFocus_; }

  // Injection, for the scenario runner and tests.
  void SetPointer(Vector2 position, bool held);
  void PressKey(const std::string& name);
  void ReleaseKey(const std::string& name);
  void SetStick(Vector2 axes) { padStick_ = axes; }
  void RequestQuit() { quit_ = true; }
  void SetFocus(bool focused);

 private:
  Vector2 pointer_;
  bool held_ = false, pressed_ = false, released_ = false;
  std::unordered_set<std::string> keysHeld_, keysPressed_;
  Vector2 padStick_;
  bool quit_ = false;
  bool focusGained_ = false, focusLost_ = false, hasFocus_ = true;
  class Gamepad;  // the open game controller (Input.cpp)
  std::unique_ptr<Gamepad> gamepad_;
};

}  // namespace shackle
