// Haptics: light, medium and heavy impacts, the failure pattern and the device's plain vibration.
// On the desktop the pulses go to a gamepad's rumble motors when one is connected; every pulse is
// reported to the observer whether or not a motor turned.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/outside/OutsideObserver.h"

namespace shackle {

enum class HapticType { Light, Medium, Heavy, Failure, Vibrate };

// "Light", "Medium", "Heavy", "Failure", "Vibrate"; and back (nullopt for any other text).
std::string_view HapticTypeName(HapticType type);
std::optional<HapticType> HapticTypeFromName(std::string_view name);

// Something with rumble motors. Intensities 0..1 for the low- and high-frequency motor; a new call
// replaces the rumble in progress.
class RumbleDevice {
 public:
  virtual ~RumbleDevice() = default;
  virtual bool Rumble(float low, float high, float seconds) = 0;
};

// One step of a haptic pattern; a step with both intensities 0 is a pause.
struct RumbleStep {
  float low = 0;
  float high = 0;
  float seconds = 0;
};

// The steps each haptic type plays, first step at once.
const std::vector<RumbleStep>& HapticPattern(HapticType type);

class Haptics {
 public:
  Haptics();
  ~Haptics();
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  void SetObserver(OutsideObserver* observer) { observer_ = observer ? observer : &NullOutsideObserver(); }

  // Opens the first gamepad if SDL's game-controller subsystem is running; otherwise pulses are only
  // reported. Safe to call again, for instance after a gamepad was plugged in.
  void Initialize();
  // Uses the given device instead of a gamepad (not owned; null for none).
  void SetDevice(RumbleDevice* device);
  bool HasDevice() const;

  void Play(HapticType type);
  void Light() { Play(HapticType::Light); }
  void Medium() { Play(HapticType::Medium); }
  void Heavy() { Play(HapticType::Heavy); }
  void Failure() { Play(HapticType::Failure); }
  void Vibrate() { Play(HapticType::Vibrate); }

  // Ends the pattern in progress and stills the motors at once (the player switched haptics off).
  // Reported to nobody: it is the absence of a pulse.
  void Stop();

  // Moves a pattern of several steps on; dt in seconds.
  void Advance(float dt);
  bool IsPatternRunning() const { return pattern_ && step_ < pattern_->size(); }

 private:
  void StartStep(float seconds);

  class Gamepad;
  std::unique_ptr<Gamepad> gamepad_;
  RumbleDevice* device_ = nullptr;
  OutsideObserver* observer_ = &NullOutsideObserver();
  const std::vector<RumbleStep>* pattern_ = nullptr;  // one of the fixed patterns: a pulse allocates nothing
  size_t step_ = 0;
  float stepLeft_ = 0;
};

}  // namespace shackle
