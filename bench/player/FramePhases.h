// A frame's cost split into the parts of the game and the engine a benchmark reports: read from the
// engine's FrameProfile after each frame, kept per frame, and summed over all frames or over the
// heaviest ones (those at or above the 99th percentile), so a report says what the slow frames spend.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/FrameProfile.h"

namespace shackle {

class FramePhases {
 public:
  enum Phase {
    kPhysicsStep,   // the physics service's step: the world steps, contacts and triggers are delivered
    kPhysicsOther,  // the physics service's other passes and the bodies' and colliders' own calls
    kOfficers,      // the officers' sensing and decisions
    kNav,           // the navigation service (the crowd, obstacles) and the agents' calls
    kAnimation,     // controllers and posing
    kPrisoner,      // the prisoner, his controller, the ball and its rope, the car
    kBricks,        // the debris pieces' calls and the walls' bursts
    kRender,        // the render service's push and the renderers' calls
    kUi,            // the interface service and the canvas's elements
    kOther,         // everything else: the hub, prisons, audio, delayed calls, the end-of-frame sweep
    kCount
  };
  static constexpr const char* kNames[kCount] = {"physics_step", "physics_other", "officers", "nav",
                                                 "animation",    "prisoner",      "bricks",   "render",
                                                 "ui",           "other"};

  // Takes the profile's sums for the frame just run (then zeroes them), plus `burstSeconds` spent
  // bursting walls before the frame.
  void Take(FrameProfile& profile, double burstSeconds) {
    std::array<double, kCount> frame{};
    const auto& entries = profile.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i == groups_.size()) groups_.push_back(PhaseOf(entries[i]));
      const FrameProfile::Entry& entry = entries[i];
      if (groups_[i] == kPhysicsStep) {
        // Only the step pass of the physics service; its other passes count apart.
        frame[kPhysicsStep] += entry.seconds[int(FramePass::PhysicsStep)];
        frame[kPhysicsOther] += entry.Total() - entry.seconds[int(FramePass::PhysicsStep)];
      } else {
        frame[size_t(groups_[i])] += entry.Total();
      }
    }
    frame[kBricks] += burstSeconds;
    frames_.push_back(frame);
    profile.Reset();
  }

  // Mean microseconds a frame of each phase, over every frame taken.
  std::array<double, kCount> MeanMicros() const { return MeanOver(frames_); }

  // The same over the heaviest frames, as `costs` (one per frame taken) ranks them: the frames whose
  // cost is at or above the 99th percentile.
  std::array<double, kCount> HeavyMeanMicros(const std::vector<double>& costs) const {
    std::vector<double> sorted = costs;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[size_t(double(sorted.size() - 1) * 0.99)];
    std::vector<std::array<double, kCount>> heavy;
    for (size_t f = 0; f < frames_.size() && f < costs.size(); ++f)
      if (costs[f] >= p99) heavy.push_back(frames_[f]);
    return MeanOver(heavy);
  }

 private:
  static bool Is(const FrameProfile::Entry& entry, std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (entry.name == name) return true;
    return false;
  }

  static Phase PhaseOf(const FrameProfile::Entry& entry) {
    if (entry.service) {
      if (entry.name == "shackle::PhysicsService") return kPhysicsStep;
      if (entry.name == "shackle::NavService") return kNav;
      if (entry.name == "shackle::AnimationService") return kAnimation;
      if (entry.name == "shackle::RenderService") return kRender;
      if (entry.name == "shackle::UiService") return kUi;
      return kOther;
    }
    if (Is(entry, {"Body", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "PhysicsRope"}))
      return kPhysicsOther;
    if (Is(entry, {"Police"})) return kOfficers;
    if (Is(entry, {"NavAgent", "NavObstacle", "NavSurface"})) return kNav;
    if (Is(entry, {"Animator", "CharacterPose"})) return kAnimation;
    if (Is(entry, {"Character", "PlayerController", "Bomb", "Rope", "Vehicle"})) return kPrisoner;
    if (Is(entry, {"Bricks"})) return kBricks;
    if (Is(entry, {"MeshRenderer", "CharacterRenderer", "ParticleEffect", "Highlight"})) return kRender;
    if (Is(entry, {"Canvas", "RectTransform", "Text", "Image", "Button", "Joystick"})) return kUi;
    return kOther;
  }

  static std::array<double, kCount> MeanOver(const std::vector<std::array<double, kCount>>& frames) {
    std::array<double, kCount> mean{};
    if (frames.empty()) return mean;
    for (const auto& frame : frames)
      for (size_t p = 0; p < kCount; ++p) mean[p] += frame[p];
    for (double& m : mean) m *= 1e6 / double(frames.size());
    return mean;
  }

  std::vector<Phase> groups_;  // by profile entry
  std::vector<std::array<double, kCount>> frames_;
};

}  // namespace shackle
