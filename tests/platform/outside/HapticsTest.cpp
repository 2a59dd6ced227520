// Haptics: every pulse reported by name, impacts played on the motors, the failure pattern over time.
#include <SDL.h>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/outside/Haptics.h"

namespace shackle {
namespace {

using testing_support::RecordingObserver;

// Drives Haptics with a recording motor device and a recording observer, moving time on by hand
// through Advance. FakeMotors keeps the arguments of its Rumble calls in order, so the tests can
// count beats, compare strengths and see when the motors are left alone. The observer hears pulses
// by name, while the device hears the separate beats that a pulse is made of.
struct Rumble {
  float low, high, seconds;
};

class FakeMotors : public RumbleDevice {
 public:
  bool Rumble(float low, float high, float seconds) override {
    calls.push_back({low, high, seconds});
    return true;
  }
  // Inside this class the method Rumble hides the struct of the same name, so the type has to be
  // written with the struct keyword.
  std::vector<struct Rumble> calls;
};

TEST(Haptics, NamesRoundTrip) {
  for (HapticType type :
       {HapticType::Light, HapticType::Medium, HapticType::Heavy, HapticType::Failure, HapticType::Vibrate}) {
    EXPECT_EQ(HapticTypeFromName(HapticTypeName(type)), type);
  }
  EXPECT_EQ(HapticTypeName(HapticType::Failure), "Failure");
  EXPECT_FALSE(HapticTypeFromName("light").has_value());
  EXPECT_FALSE(HapticTypeFromName("").has_value());
}

TEST(Haptics, WithoutSdlEveryPulseIsStillReported) {
  // The test needs SDL's controller subsystem to be off, otherwise a connected pad could give
  // Initialize a device.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  Haptics haptics;
  RecordingObserver observer;
  haptics.SetObserver(&observer);
  haptics.Initialize();
  EXPECT_FALSE(haptics.HasDevice());
  haptics.Light();
  haptics.Medium();
  haptics.Heavy();
  haptics.Failure();
  haptics.Vibrate();
  haptics.Advance(2.0f);
  EXPECT_EQ(observer.lines, (std::vector<std::string>{"haptic Light", "haptic Medium", "haptic Heavy", "haptic Failure",
                                                      "haptic Vibrate"}));
}

TEST(Haptics, ImpactsGrowWithTheirWeightAndPlayOnce) {
  Haptics haptics;
  FakeMotors motors;
  haptics.SetDevice(&motors);
  haptics.Light();
  haptics.Medium();
  haptics.Heavy();
  haptics.Vibrate();
  haptics.Advance(1.0f);
  ASSERT_EQ(motors.calls.size(), 4u);
  // The loop compares Medium with Light, then Heavy with Medium. The vibration at index 3 is left
  // out because it is judged by its length alone.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_GT(motors.calls[i].high, motors.calls[i - 1].high);
    EXPECT_GE(motors.calls[i].seconds, motors.calls[i - 1].seconds);
  }
  EXPECT_GT(motors.calls[3].seconds, motors.calls[2].seconds) << "a vibration outlasts any impact";
  EXPECT_FALSE(haptics.IsPatternRunning());
}

TEST(Haptics, FailurePatternPlaysItsBeatsAsTimePasses) {
  const std::vector<RumbleStep>& pattern = HapticPattern(HapticType::Failure);
  int beats = 0;
  float total = 0;
  for (const RumbleStep& step : pattern) {
    // A step with both motors at zero is a pause: it adds to the total time but is not expected to
    // reach the device.
    beats += (step.low > 0 || step.high > 0) ? 1 : 0;
    total += step.seconds;
  }
  ASSERT_GE(beats, 2) << "a pattern, not a single pulse";

  Haptics haptics;
  FakeMotors motors;
  haptics.SetDevice(&motors);
  haptics.Failure();
  EXPECT_EQ(motors.calls.size(), 1u) << "the first beat plays at once";
  // Frames of 1/100 s: each beat starts once, pauses play nothing.
  for (int frame = 0; frame < 1000 && haptics.IsPatternRunning(); ++frame) haptics.Advance(0.01f);
  EXPECT_FALSE(haptics.IsPatternRunning());
  ASSERT_EQ(motors.calls.size(), static_cast<size_t>(beats));
  // This holds because the pattern's last step is a beat; a closing pause would leave the last
  // call and the last step different.
  EXPECT_FLOAT_EQ(motors.calls.back().high, pattern.back().high);

  // One long frame over the whole pattern ends it without replaying the beats it skipped.
  motors.calls.clear();
  haptics.Failure();
  haptics.Advance(total + 1.0f);
  EXPECT_EQ(motors.calls.size(), 1u);
  EXPECT_FALSE(haptics.IsPatternRunning());
}

TEST(Haptics, ANewPulseReplacesARunningPattern) {
  Haptics haptics;
  FakeMotors motors;
  haptics.SetDevice(&motors);
  haptics.Failure();
  haptics.Light();
  // Five seconds would bring out the remaining failure beats if Light had left the pattern
  // running. Two calls are expected: the first failure beat and the light pulse.
  haptics.Advance(5.0f);
  ASSERT_EQ(motors.calls.size(), 2u);
  EXPECT_FLOAT_EQ(motors.calls[1].high, HapticPattern(HapticType::Light)[0].high);
}

TEST(Haptics, StopStillsTheMotorsMidPatternAndPlaysNoLaterBeat) {
  Haptics haptics;
  FakeMotors motors;
  RecordingObserver observer;
  haptics.SetObserver(&observer);
  haptics.SetDevice(&motors);
  haptics.Failure();
  haptics.Advance(0.12f);  // into the pause after the first beat
  ASSERT_TRUE(haptics.IsPatternRunning());
  size_t before = motors.calls.size();
  haptics.Stop();
  EXPECT_FALSE(haptics.IsPatternRunning());
  // Stop sends one extra call with both strengths at zero, so the count rises by exactly one.
  ASSERT_EQ(motors.calls.size(), before + 1);
  EXPECT_EQ(motors.calls.back().low, 0.0f);
  EXPECT_EQ(motors.calls.back().high, 0.0f);
  for (int frame = 0; frame < 100; ++frame) haptics.Advance(0.01f);
  EXPECT_EQ(motors.calls.size(), before + 1) << "the rest of the pattern never plays";
  EXPECT_EQ(observer.lines, (std::vector<std::string>{"haptic Failure"})) << "stopping is not a pulse";

  // With nothing running there is nothing to still: the motors are not touched.
  haptics.Stop();
  EXPECT_EQ(motors.calls.size(), before + 1);
}

}  // namespace
}  // namespace shackle
