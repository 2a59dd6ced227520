// What the prisoner asks of the level hub. The hub role implements it on the object tagged "MainGame";
// a fixture scene may put a stand-in there. The prisoner's folder sits above the hub's and could
// include it, but going through this face keeps the prisoner testable without a whole level.
#pragma once

#include <string>

namespace shackle {

class PrisonerHub {
 public:
  virtual ~PrisonerHub() = default;
  // Play has started (the hub's StartGame).
  virtual bool LevelStarted() const = 0;
  // The prisoner has been caught and the loss is running (the hub's Lose).
  virtual bool LevelLost() const = 0;
  // The first drag of the joystick starts the level.
  virtual void PlayGame() = 0;
  // The prisoner was caught.
  virtual void YouLose() = 0;
  // The escape began: the sirens start.
  virtual void EnabledSiren() = 0;
  // One haptic pulse by type name ("Light", "Medium", "Heavy", "Failure", "Vibrate").
  virtual void Haptic(const std::string& type) = 0;
  // A coin was picked up: the money counter runs up to the saved amount.
  virtual void CountPickedUpMoney() = 0;
};

}  // namespace shackle
