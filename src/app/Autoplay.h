// The autoplay bot: plays a level through the same input a person uses. Each frame it looks at the
// scene (read only) and writes the joystick axes, or taps a shown button as a finger would: it steers
// the prisoner so the ball he drags swings into officers, prison walls and walls in the way, keeps
// clear of officers about to catch him, and presses the next-level, revive or restart buttons when the
// level ends. Before a level it takes the equipment screen's free card and presses Continue, and claims
// the daily missions it has done. It serves demos, soak runs and benchmarks.
//
//   Autoplay bot(engine.Service<Input>(), SceneView(engine), seed);
//   bot.SetEnabled(true);
//   for (;;) { bot.BeforeFrame(); engine.Frame(dt); input.EndFrame(); }
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/AutoplayPowers.h"
#include "platform/core/Core.h"

namespace shackle {

class Button;
class Input;
class UiService;

// What the bot may see of a running game: objects by tag, their components and the interface, all
// through const access, so nothing it does can change the game behind the input's back.
class SceneView {
 public:
  explicit SceneView(const Engine& engine) : engine_(&engine) {}

  const SceneObject* FindWithTag(std::string_view tag) const { return engine_->FindWithTag(tag); }
  std::vector<const SceneObject*> FindAllWithTag(std::string_view tag) const;
  // Live objects whose name begins with `prefix` (the untagged level borders, say).
  std::vector<const SceneObject*> FindAllNamed(std::string_view prefix) const;
  // The first live object's component of this class, or null.
  template <class T>
  const T* FindComponent() const {
    return engine_->FindComponent<T>();
  }
  // Every live object's component of this class.
  template <class T>
  std::vector<const T*> FindComponents() const {
    std::vector<T*> found = engine_->FindComponents<T>();
    return {found.begin(), found.end()};
  }
  // The object behind an id, or null once it is gone.
  const SceneObject* Resolve(ObjectId id) const { return engine_->Resolve(id); }
  // The interface, once the game has made it; null before.
  const UiService* Ui() const;
  double UnscaledTime() const { return engine_->Time().unscaledTime; }
  // Whether the joystick steers the prisoner now.
  bool PrisonerCanMove() const;

 private:
  const Engine* engine_;
};

// How the bot plays; the defaults suit the shipped prisoner (full stick: 10 units a second) and his
// 2-unit chain.
struct AutoplayTuning {
  float circleRadius = 2.4f;    // the prisoner circles a target at about the rope's length
  float circleSpeed = 0.75f;    // stick deflection while circling
  float approachSpeed = 1.0f;   // stick deflection on the way to a target
  float officerRadius = 2.4f;   // officers are circled like anything else from further off
  float officerSpeed = 0.75f;
  float threatRange = 6.0f;     // with no wall left to strike, pursuing officers this close are struck
  double giveUpSeconds = 14.0;  // a target not broken by then is set aside for a while
  double setAsideSeconds = 8.0;
  double tapGap = 0.6;          // unscaled seconds between two taps
  double reviveWait = 1.5;      // a revive button still shown this long after its tap: decline
  double stuckSeconds = 0.8;    // moving less than stuckDistance in this long counts as stuck
  float stuckDistance = 0.5f;
  int turnsBeforeSettingAside = 3;  // stuck this often on one target: set it aside
  float avoidRange = 3.2f;      // walls not to be struck yet are kept this far from the prisoner
  // Looking ahead: each frame the stick direction is chosen among evenly spread ones, the one nearest
  // the wanted way that keeps every pursuing officer out of reach over the next lookAhead seconds.
  float fullSpeed = 10.0f;      // the prisoner's speed at full deflection
  int directions = 24;
  double lookAhead = 0.6;
  float catchMargin = 0.9f;     // kept beyond the catch distance from officers not being struck
  float targetMargin = 0.35f;   // and from the officer being struck, which the ball has to reach
  float dangerWeight = 4.0f;
  float senseMargin = 0.8f;     // patrolling officers' sensing sphere is skirted by this much more
  float senseWeight = 1.0f;
  float coneWeight = 1.0f;      // and their sight cones, skirted by senseMargin too
  float lyingWeight = 1.0f;     // knocked-out officers, who may get up beside him
  // Getting away, he keeps off solid things (the car, towers, walls, barrels, furniture): pinned
  // against one he is caught.
  float obstacleReach = 2.0f;   // how far along a way is checked
  float obstacleMargin = 0.25f;
  float obstaclePenalty = 2.0f;
  float edgeRoom = 4.0f;        // chased, ways that end this close to the yard's edge are avoided
  float edgeWeight = 1.0f;
};

class Autoplay {
 public:
  // What the bot is doing this frame (for tests, demos and the debug view).
  enum class Activity { Off, Idle, Starting, Approaching, Circling, Evading, Tapping };

  Autoplay(Input& input, SceneView view, uint64_t seed, AutoplayTuning tuning = {});

  // Off lets go of the stick and of any press, so a person (or a scenario) takes over cleanly.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  // Decides and writes the input for the coming frame; call it once before each engine frame.
  void BeforeFrame();

  Activity CurrentActivity() const { return activity_; }
  // The object being struck now, or null.
  const SceneObject* Target() const { return view_.Resolve(target_); }
  // The operation of the last button tapped ("" before any).
  const std::string& LastTap() const { return lastTap_; }

 private:
  struct SetAside {
    ObjectId object;
    double until = 0;
  };

  void Play(const SceneObject& prisoner);
  // The power's screen press (AutoplayPowers.h), held or let go as the play asks.
  void HoldPowerPress(const PowerPlay& power);
  void ReleasePowerPress();
  bool PressButtons();
  // A screen shown before play (the equipment cards) is answered first: the free card, then Continue.
  // True while such a screen is up.
  bool AnswerScreenBeforePlay();
  // The daily reward calendar shown before play: today's reward is claimed, then the calendar closed
  // (in AutoplayScreens.cpp). True while it is up.
  bool AnswerDailyReward();
  // The daily missions when the level opens them: every completed mission and the gift car claimed,
  // then the panel closed (AutoplayScreens.cpp). True while the panel is up.
  bool AnswerDailyMissions();
  // The gift and rating panels a won level may bring (AutoplayLevelEnd.cpp): opens the gift, collects
  // it (or lets it go when no video opens it), and puts the rating off. True when it tapped.
  bool AnswerLevelEndScreens();
  // A first launch's consent dialog: every welcome choice on, then accept and play.
  bool AnswerConsent();
  bool Tap(const std::string& operation);
  // A tap on the control's centre, only where a finger would reach the control itself.
  bool TapControl(const SceneObject& control, const std::string& name);
  void Steer(Vector2 direction, float deflection);
  // The solid things he could be pinned against, other than the target.
  std::vector<const SceneObject*> Obstacles(const SceneObject* target) const;
  bool ObstacleAhead(Vector3 here, Vector3 way, const std::vector<const SceneObject*>& obstacles) const;
  const SceneObject* ChooseTarget(const SceneObject& prisoner);
  const SceneObject* BlockingWall(Vector3 from, Vector3 to, const SceneObject* target) const;
  bool IsSetAside(const SceneObject& object) const;
  // Whether the walls are to be kept clear of on the way to this target, and the push that does it.
  bool AvoidWalls(const SceneObject& target) const;
  Vector3 WallRepulsion(Vector3 here) const;
  // The way to go nearest `wanted` that keeps out of officers' reach; `target` is being struck.
  Vector3 SafeDirection(Vector3 here, Vector3 wanted, float deflection, const SceneObject* target) const;
  // The way to run flat out from a rocket's landing: the nearest to the way he was going that keeps
  // clear of solid things and officers (in AutoplayHelicopter.cpp).
  Vector3 DodgeDirection(Vector3 here, const SceneObject* target) const;
  // How badly walking this way at this speed runs into officers: 0 for not at all.
  float Danger(Vector3 here, Vector3 way, float speed, const SceneObject* target,
               const std::vector<const SceneObject*>& officers) const;

  Input& input_;
  SceneView view_;
  Random random_;
  AutoplayTuning tuning_;
  bool enabled_ = false;
  Activity activity_ = Activity::Off;

  // The tap in progress: down this frame, up the next.
  bool pointerDown_ = false;
  bool powerHeld_ = false;  // the power's press is down
  Vector2 tapAt_;
  double lastTapTime_ = -1e9;
  std::string lastTap_;
  double reviveTapTime_ = -1;  // when the revive button was tapped for the current loss
  double giftOpenTapTime_ = -1;  // when a gift's open button was last tapped

  ObjectId target_;  // ids, not references: the bot never holds a changeable object
  double targetSince_ = 0;
  float circleSign_ = 1.0f;
  // Stuck watch: where he was when the watch began, and how often the circling was turned round.
  Vector3 watchFrom_;
  double watchSince_ = 0;
  int turns_ = 0;
  std::vector<SetAside> setAside_;
  Vector3 lastWay_;  // the way he was last steered, kept while a rocket is dodged
  // The daily missions panel up now (none while it is not) and since when: its rows come in one by one.
  ObjectId missionsPanel_;
  double missionsSince_ = 0;
};

}  // namespace shackle
