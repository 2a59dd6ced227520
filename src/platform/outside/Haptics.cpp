// Haptic patterns and the SDL gamepad rumble behind them.
#include "platform/outside/Haptics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace shackle {

namespace {

constexpr std::string_view kNames[] = {"Light", "Medium", "Heavy", "Failure", "Vibrate"};

Uint16 Motor(float intensity) {
  return static_cast<Uint16>(std::lround(std::clamp(intensity, 0.0f, 1.0f) * 0xFFFF));
}

}  // namespace

std::string_view HapticTypeName(HapticType type) {
  return kNames[static_cast<int>(type)];
}

std::optional<HapticType> HapticTypeFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (kNames[i] == name) return static_cast<HapticType>(i);
  }
  return std::nullopt;
}

const std::vector<RumbleStep>& HapticPattern(HapticType type) {
  // Impacts are one short pulse growing with their weight; the failure is three beats, the last one
  // long, so it reads as "that went wrong" rather than as a hit; the vibration is the phone's plain buzz.
  static const std::vector<RumbleStep> patterns[] = {
      {{0.0f, 0.35f, 0.03f}},
      {{0.3f, 0.6f, 0.05f}},
      {{0.8f, 1.0f, 0.08f}},
      {{0.7f, 0.9f, 0.1f}, {0, 0, 0.08f}, {0.7f, 0.9f, 0.1f}, {0, 0, 0.08f}, {1.0f, 1.0f, 0.3f}},
      {{1.0f, 1.0f, 0.4f}},
  };
  return patterns[static_cast<int>(type)];
}

// The first connected gamepad, reopened when it was unplugged.
class Haptics::Gamepad : public RumbleDevice {
 public:
  ~Gamepad() override { CloseController(); }

  bool Open() {
    if (controller_ && SDL_GameControllerGetAttached(controller_)) return true;
    CloseController();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      controller_ = SDL_GameControllerOpen(i);
      if (controller_) return true;
    }
    return false;
  }

  bool Rumble(float low, float high, float seconds) override {
    if (!Open()) return false;
    Uint32 ms = static_cast<Uint32>(std::max(0.0f, seconds) * 1000.0f);
    return SDL_GameControllerRumble(controller_, Motor(low), Motor(high), ms) == 0;
  }

 private:
  void CloseController() {
    // SDL frees controllers when its subsystem quits; closing one after that would touch freed memory.
    if (controller_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) SDL_GameControllerClose(controller_);
    controller_ = nullptr;
  }

  SDL_GameController* controller_ = nullptr;
};

Haptics::Haptics() = default;
Haptics::~Haptics() = default;

void Haptics::Initialize() {
  if (!gamepad_) gamepad_ = std::make_unique<Gamepad>();
  if (!device_ || device_ == gamepad_.get()) device_ = gamepad_->Open() ? gamepad_.get() : nullptr;
}

void Haptics::SetDevice(RumbleDevice* device) {
  device_ = device;
}

bool Haptics::HasDevice() const {
  return device_ != nullptr;
}

void Haptics::Play(HapticType type) {
  observer_->OnHaptic(HapticTypeName(type));
  // A gamepad plugged in since the last pulse is picked up here.
  if (!device_ && gamepad_ && gamepad_->Open()) device_ = gamepad_.get();
  pattern_ = &HapticPattern(type);
  step_ = 0;
  stepLeft_ = pattern_->empty() ? 0 : (*pattern_)[0].seconds;
  StartStep(stepLeft_);
}

void Haptics::Stop() {
  bool wasRunning = IsPatternRunning();
  pattern_ = nullptr;
  step_ = 0;
  stepLeft_ = 0;
  // A rumble of zero replaces the one in progress; a device that was never asked for one is left alone.
  if (wasRunning && device_) device_->Rumble(0, 0, 0);
}

void Haptics::StartStep(float seconds) {
  if (!IsPatternRunning()) return;
  const RumbleStep& step = (*pattern_)[step_];
  if (device_ && (step.low > 0 || step.high > 0)) device_->Rumble(step.low, step.high, seconds);
}

void Haptics::Advance(float dt) {
  if (!IsPatternRunning() || dt <= 0) return;
  stepLeft_ -= dt;
  // A long frame may pass several steps: only the step it lands in is played, for what is left of it.
  bool moved = false;
  while (stepLeft_ <= 0 && IsPatternRunning()) {
    ++step_;
    if (IsPatternRunning()) stepLeft_ += (*pattern_)[step_].seconds;
    moved = true;
  }
  if (moved) StartStep(stepLeft_);
}

}  // namespace shackle
