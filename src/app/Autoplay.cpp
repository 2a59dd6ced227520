// The autoplay bot: reads the scene, writes only the joystick axes and screen presses.
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "app/AutoplayBossOfficers.h"
#include "app/AutoplayHelicopter.h"
#include "app/AutoplayNets.h"

#include "enemies/Police.h"
#include "enemies/Prison.h"
#include "level/MainGame.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/ui/Ui.h"
#include "player/Character.h"
#include "player/ModeRotationBall.h"
#include "player/PlayerController.h"
#include "screens/MainChooseEquipment.h"

namespace shackle {

namespace {

// Buttons that move on from a finished level, in the order they are tried.
constexpr const char* kAfterWin[] = {"NextLevel", "Next"};
// A wall or tower counts as in the way when the straight walk passes this close to its box.
constexpr float kWayMargin = 0.6f;
// Past this distance the prisoner walks straight at the circle around his target.
constexpr float kApproachSlack = 1.5f;

Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }
float FlatDistance(Vector3 a, Vector3 b) { return Flat(a - b).Length(); }

bool Breakable(const SceneObject& o) {
  if (o.IsDestroying() || !o.ActiveInHierarchy()) return false;
  const BoxCollider* box = o.GetComponent<BoxCollider>();
  return box && box->Enabled();
}

// A standing officer (not knocked out), or null when the object is none.
const Police* StandingOfficer(const SceneObject& o) {
  const Police* police = o.GetComponent<Police>();
  if (!police || !police->IsActiveAndEnabled() || police->DeathPolice || o.IsDestroying()) return nullptr;
  return police;
}

bool Pursuing(const Police& police) { return police.Detected || police.Chase || police.FollowVehicle; }

// Whether the flat segment a-b passes within `margin` of the object's box collider (in its own frame).
bool SegmentNearBox(Vector3 a, Vector3 b, const SceneObject& o, float margin) {
  const BoxCollider* box = o.GetComponent<BoxCollider>();
  if (!box) return false;
  Vector3 half = box->Size * 0.5f + Vector3{margin, 0, margin};
  Vector3 centre = o.Position() + o.TransformDirection(box->Center);
  Vector3 la = o.InverseTransformDirection(Flat(a - centre));
  Vector3 lb = o.InverseTransformDirection(Flat(b - centre));
  // Slab test on x and z of the box's frame.
  float t0 = 0.0f, t1 = 1.0f;
  const float from[2] = {la.x, la.z}, to[2] = {lb.x, lb.z}, extent[2] = {half.x, half.z};
  for (int axis = 0; axis < 2; ++axis) {
    float d = to[axis] - from[axis];
    if (std::fabs(d) < 1e-6f) {
      if (std::fabs(from[axis]) > extent[axis]) return false;
      continue;
    }
    float enter = (-extent[axis] - from[axis]) / d, leave = (extent[axis] - from[axis]) / d;
    if (enter > leave) std::swap(enter, leave);
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
    if (t0 > t1) return false;
  }
  return true;
}

// Flat distance from a point to the object's box collider (0 inside it); very far when it has none.
float FlatDistanceToBox(Vector3 point, const SceneObject& o) {
  const BoxCollider* box = o.GetComponent<BoxCollider>();
  if (!box) return 1e30f;
  Vector3 half = box->Size * 0.5f;
  Vector3 centre = o.Position() + o.TransformDirection(box->Center);
  Vector3 local = o.InverseTransformDirection(Flat(point - centre));
  float dx = std::max(std::fabs(local.x) - half.x, 0.0f), dz = std::max(std::fabs(local.z) - half.z, 0.0f);
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

std::vector<const SceneObject*> SceneView::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> found = engine_->FindAllWithTag(tag);
  return {found.begin(), found.end()};
}

std::vector<const SceneObject*> SceneView::FindAllNamed(std::string_view prefix) const {
  std::vector<const SceneObject*> found;
  for (const SceneObject* o : engine_->LiveObjects())
    if (o && !o->IsDestroying() && o->ActiveInHierarchy() && o->Name().starts_with(prefix)) found.push_back(o);
  return found;
}

bool SceneView::PrisonerCanMove() const { return PlayerController::CanMove(*engine_); }

const UiService* SceneView::Ui() const { return engine_->FindService<UiService>(); }

Autoplay::Autoplay(Input& input, SceneView view, uint64_t seed, AutoplayTuning tuning)
    : input_(input), view_(view), random_(seed), tuning_(tuning) {}

void Autoplay::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (!on) {
    ReleasePowerPress();
    input_.SetStick({});
    if (pointerDown_) input_.SetPointer(tapAt_, false);
    pointerDown_ = false;
    target_ = {};
    activity_ = Activity::Off;
  } else {
    activity_ = Activity::Idle;
  }
}

void Autoplay::BeforeFrame() {
  if (!enabled_) return;
  // A tap lasts one frame: the finger comes up on the next.
  if (pointerDown_) {
    input_.SetPointer(tapAt_, false);
    pointerDown_ = false;
    activity_ = Activity::Tapping;
    return;
  }
  if (AnswerConsent() || AnswerScreenBeforePlay()) return;
  const MainGame* hub = view_.FindComponent<MainGame>();
  const SceneObject* prisonerObject = view_.FindWithTag("Character");
  const Character* prisoner = prisonerObject ? prisonerObject->GetComponent<Character>() : nullptr;
  bool over = !hub || hub->Lose || hub->IsWon() || !prisoner || prisoner->IsWasted || prisoner->Win;
  if (!over && view_.PrisonerCanMove()) {
    reviveTapTime_ = -1;
    Play(*prisonerObject);
    return;
  }
  // Between plays: hands off the stick, and a finger for whatever button moves the game on.
  ReleasePowerPress();
  input_.SetStick({});
  target_ = {};
  activity_ = PressButtons() ? Activity::Tapping : Activity::Idle;
}

// ---- Buttons ---------------------------------------------------------------------------------------

bool Autoplay::PressButtons() {
  if (view_.UnscaledTime() - lastTapTime_ < tuning_.tapGap) return false;
  const MainGame* hub = view_.FindComponent<MainGame>();
  if (!hub) return false;
  if (hub->IsWon()) {
    if (AnswerLevelEndScreens()) return true;
    for (const char* operation : kAfterWin)
      if (Tap(operation)) return true;
    return false;
  }
  if (!hub->Lose) return false;
  // Caught: take the revive when it is offered; an offer that stays up after its tap has no video
  // behind it, so decline it; then restart from the failure panel.
  double now = view_.UnscaledTime();
  if (reviveTapTime_ < 0 || now - reviveTapTime_ < tuning_.reviveWait) {
    if (reviveTapTime_ < 0 && Tap("Continue")) {
      reviveTapTime_ = now;
      return true;
    }
    if (reviveTapTime_ >= 0) return false;
  }
  return Tap("NoThanks") || Tap("Restart");
}

bool Autoplay::AnswerScreenBeforePlay() {
  if (AnswerDailyReward()) return true;
  if (AnswerDailyMissions()) return true;
  const auto* screen = view_.FindComponent<MainChooseEquipment>();
  if (!screen || !screen->IsActiveAndEnabled()) return false;
  // The stick stays still under the screen: a deflection would start the level behind it.
  input_.SetStick({});
  target_ = {};
  bool tapped = view_.UnscaledTime() - lastTapTime_ >= tuning_.tapGap &&
                Tap(screen->Switch_Button_Free ? "Continue" : "FreeButton");
  activity_ = tapped ? Activity::Tapping : Activity::Idle;
  return true;
}

bool Autoplay::AnswerConsent() {
  const auto* dialog = view_.FindComponent<ConsentDialog>();
  if (!dialog || !dialog->IsActiveAndEnabled()) return false;
  // The stick stays still under the dialog, as under the screens before play.
  input_.SetStick({});
  target_ = {};
  bool tapped = false;
  if (view_.UnscaledTime() - lastTapTime_ >= tuning_.tapGap) {
    for (const Ref<Toggle>* choice : {&dialog->FirstLaunchPrivacyPolicyAcceptanceToggle,
                                      &dialog->FirstLaunchAnalyticsAcceptanceToggle,
                                      &dialog->FirstLaunchTailoredAdsAcceptanceToggle}) {
      const Toggle* toggle = choice->Get();
      if (tapped || !toggle || toggle->IsOn || !toggle->IsActiveAndEnabled()) continue;
      tapped = TapControl(toggle->Object(), toggle->Object().Name());
    }
    tapped = tapped || Tap("SaveAndDismiss") || Tap("SaveSettings");
  }
  activity_ = tapped ? Activity::Tapping : Activity::Idle;
  return true;
}

bool Autoplay::Tap(const std::string& operation) {
  const UiService* ui = view_.Ui();
  if (!ui) return false;
  const Button* button = ui->FindButtonBoundTo(operation);
  return button && TapControl(button->Object(), operation);
}

bool Autoplay::TapControl(const SceneObject& control, const std::string& name) {
  const UiService* ui = view_.Ui();
  const RectTransform* rect = control.GetComponent<RectTransform>();
  if (!ui || !rect || !rect->IsLaidOut()) return false;
  Vector2 centre = rect->PixelRect().Center();
  // Only where a finger would reach the control itself (not a panel drawn over it).
  for (const SceneObject* hit = ui->HitTest(centre);; hit = hit->Parent()) {
    if (!hit) return false;
    if (hit == &control) break;
  }
  tapAt_ = centre;
  input_.SetPointer(centre, true);
  pointerDown_ = true;
  lastTapTime_ = view_.UnscaledTime();
  lastTap_ = name;
  return true;
}

// ---- Play ------------------------------------------------------------------------------------------

void Autoplay::Steer(Vector2 direction, float deflection) {
  float length = direction.Length();
  if (length < 1e-5f) {
    input_.SetStick({});
    return;
  }
  input_.SetStick(direction * (Clamp(deflection, 0.0f, 1.0f) / length));
}

std::vector<const SceneObject*> Autoplay::Obstacles(const SceneObject* target) const {
  std::vector<const SceneObject*> found;
  for (const char* tag : {"Vehicle", "Tower", "Bricks", "Metals", "Barrel", "Prison_Accessories"})
    for (const SceneObject* o : view_.FindAllWithTag(tag))
      if (o != target && Breakable(*o)) found.push_back(o);
  // The stone borders round the yard carry no tag; they go by name.
  for (const SceneObject* o : view_.FindAllNamed("Border"))
    if (Breakable(*o)) found.push_back(o);
  return found;
}

bool Autoplay::ObstacleAhead(Vector3 here, Vector3 way, const std::vector<const SceneObject*>& obstacles) const {
  // From a step ahead on: pressed against a border, the ways along it and off it stay open.
  const Vector3 from = here + way * 0.5f, to = here + way * tuning_.obstacleReach;
  for (const SceneObject* o : obstacles)
    if (SegmentNearBox(from, to, *o, tuning_.obstacleMargin)) return true;
  return false;
}

bool Autoplay::IsSetAside(const SceneObject& object) const {
  double now = view_.UnscaledTime();
  for (const SetAside& s : setAside_)
    if (s.object == object.Id() && s.until > now) return true;
  return false;
}

const SceneObject* Autoplay::BlockingWall(Vector3 from, Vector3 to, const SceneObject* target) const {
  const SceneObject* nearest = nullptr;
  float best = 1e30f;
  for (const char* tag : {"Bricks", "Tower"})
    for (const SceneObject* o : view_.FindAllWithTag(tag)) {
      if (o == target || !Breakable(*o) || !SegmentNearBox(from, to, *o, kWayMargin)) continue;
      float d = FlatDistance(from, o->Position());
      if (d < best) {
        best = d;
        nearest = o;
      }
    }
  return nearest;
}

bool Autoplay::AvoidWalls(const SceneObject& target) const {
  const MainGame* hub = view_.FindComponent<MainGame>();
  return hub && hub->SceneGuide && StandingOfficer(target);
}

Vector3 Autoplay::WallRepulsion(Vector3 here) const {
  Vector3 push;
  for (const SceneObject* o : view_.FindAllWithTag("Bricks")) {
    if (!Breakable(*o)) continue;
    const BoxCollider* box = o->GetComponent<BoxCollider>();
    // The nearest point of the wall's box to him, in the wall's own frame.
    Vector3 centre = o->Position() + o->TransformDirection(box->Center);
    Vector3 local = o->InverseTransformDirection(Flat(here - centre));
    Vector3 half = box->Size * 0.5f;
    Vector3 nearest{Clamp(local.x, -half.x, half.x), 0.0f, Clamp(local.z, -half.z, half.z)};
    Vector3 from = o->TransformDirection(local - nearest);
    float d = Flat(from).Length();
    if (d < tuning_.avoidRange && d > 1e-4f) push += Flat(from) * ((tuning_.avoidRange - d) / (tuning_.avoidRange * d) * 2.0f);
  }
  return push;
}

const SceneObject* Autoplay::ChooseTarget(const SceneObject& prisoner) {
  const Vector3 here = prisoner.Position();
  const MainGame* hub = view_.FindComponent<MainGame>();
  const bool tutorial = hub && hub->SceneGuide;
  auto nearest = [&](auto&& accept, std::string_view tag) {
    const SceneObject* best = nullptr;
    float bestDistance = 1e30f;
    for (const SceneObject* o : view_.FindAllWithTag(tag)) {
      if (IsSetAside(*o) || !accept(*o)) continue;
      float d = FlatDistance(here, o->Position());
      if (d < bestDistance) {
        bestDistance = d;
        best = o;
      }
    }
    return best;
  };

  // Officers: the guard first in the tutorial. Elsewhere a careful player does not turn on those
  // running after him while there are walls to break: he keeps out of their reach (SafeDirection)
  // and lets the swinging ball meet them; only with nothing else to strike does he take them on.
  const SceneObject* officer = nearest(
      [&](const SceneObject& o) {
        const Police* police = StandingOfficer(o);
        if (!police) return false;
        return tutorial || (Pursuing(*police) && FlatDistance(here, o.Position()) < tuning_.threatRange);
      },
      "Police");
  if (officer && tutorial) return officer;

  // The walls of prisons still closed, the nearest first.
  const SceneObject* wall = nearest(
      [](const SceneObject& o) {
        if (!Breakable(o) || !o.Parent()) return false;
        const Prison* prison = o.Parent()->GetComponent<Prison>();
        return prison && !prison->IsOpen;
      },
      "Bricks");
  if (!wall) return officer;
  // A wall or tower in the way comes down first.
  if (const SceneObject* blocking = BlockingWall(here, wall->Position(), wall))
    if (!IsSetAside(*blocking)) return blocking;
  return wall;
}

float Autoplay::Danger(Vector3 here, Vector3 way, float speed, const SceneObject* target,
                       const std::vector<const SceneObject*>& officers) const {
  // Sampled over the look-ahead, from its first step on: where he stands now is the same whichever
  // way he goes, so only where he gets to tells the ways apart.
  constexpr int kSteps = 6;
  float danger = 0.0f;
  for (const SceneObject* o : officers) {
    const Police* police = StandingOfficer(*o);
    if (!police) {
      // One lying knocked out gets up where he fell and chases at once: not too close to him.
      const Police* down = o->GetComponent<Police>();
      if (!down || !down->DeathPolice || o->IsDestroying() || !o->ActiveInHierarchy() || tuning_.lyingWeight <= 0.0f)
        continue;
      float nearest = 1e30f;
      for (int i = 1; i <= kSteps; ++i)
        nearest = std::min(nearest, FlatDistance(here + way * (speed * float(tuning_.lookAhead) * float(i) / kSteps), o->Position()));
      const float keep = Police::kCatchDistance + tuning_.catchMargin;
      if (nearest < keep) danger += tuning_.lyingWeight * (keep - nearest) / keep;
      continue;
    }
    const Vector3 at = o->Position();
    const bool pursuing = Pursuing(*police);
    // A patrolling officer only senses; the one being struck is walked up to on purpose.
    if (!pursuing && (o == target || police->Confused)) continue;
    float nearest = 1e30f;
    for (int i = 1; i <= kSteps; ++i) {
      float t = float(tuning_.lookAhead) * float(i) / kSteps;
      float d = FlatDistance(here + way * (speed * t), at);
      // A pursuer runs straight at him the whole time: the worst he can close in.
      if (pursuing) d -= police->RunningSpeed * t;
      nearest = std::min(nearest, d);
    }
    // Walking into a patrolling officer's sight cone starts a chase: the cone is skirted like the sphere.
    if (!pursuing && tuning_.coneWeight > 0.0f)
      if (const SceneObject* cone = police->Radar.Get(); cone && cone->ActiveInHierarchy())
        for (int i = 1; i <= kSteps; ++i) {
          const Vector3 at = here + way * (speed * float(tuning_.lookAhead) * float(i) / kSteps);
          if (SegmentNearBox(at, at, *cone, tuning_.senseMargin)) {
            danger += tuning_.coneWeight;
            break;
          }
        }
    float keep, weight;
    if (pursuing) {
      keep = Police::kCatchDistance + (o == target ? tuning_.targetMargin : tuning_.catchMargin);
      weight = tuning_.dangerWeight;
    } else {
      keep = police->RadiusSuspicion + tuning_.senseMargin;
      weight = tuning_.senseWeight;
    }
    if (nearest < keep) danger += weight * (keep - nearest) / keep;
  }
  return danger + HelicopterDanger(view_, here, way, speed, tuning_.lookAhead) +
         NetDanger(view_, here, way, speed, tuning_.lookAhead) +
         GhostDanger(view_, here, way, speed, tuning_.lookAhead);
}

Vector3 Autoplay::SafeDirection(Vector3 here, Vector3 wanted, float deflection, const SceneObject* target) const {
  Vector3 want = Flat(wanted);
  float length = want.Length();
  if (length > 1e-5f) want = want / length;
  else want = {};
  // The officers are gathered once: every way below is weighed against the same ones.
  const std::vector<const SceneObject*> officers = view_.FindAllWithTag("Police");
  if (length > 1e-5f && Danger(here, want, tuning_.fullSpeed * deflection, target, officers) <= 0.0f) return want;
  if (length <= 1e-5f && Danger(here, {}, 0.0f, target, officers) <= 0.0f) return {};
  // Something is in reach: every way at full speed, the wanted one among them, scored by how near it
  // keeps to what he wanted less how far into reach it leads.
  const std::vector<const SceneObject*> obstacles = Obstacles(target);
  // Pursued, he keeps to open ground: where the look-ahead ends near the yard's edge he could be
  // pinned, so those ways weigh less the nearer they end to it.
  const std::vector<const SceneObject*> edges = view_.FindAllNamed("Border");
  auto cornered = [&](Vector3 way) {
    const Vector3 end = here + way * (tuning_.fullSpeed * float(tuning_.lookAhead));
    float penalty = 0.0f;
    for (const SceneObject* edge : edges) {
      float d = FlatDistanceToBox(end, *edge);
      if (d < tuning_.edgeRoom) penalty += tuning_.edgeWeight * (tuning_.edgeRoom - d) / tuning_.edgeRoom;
    }
    return penalty;
  };
  auto blocked = [&](Vector3 way) {
    return (ObstacleAhead(here, way, obstacles) ? tuning_.obstaclePenalty : 0.0f) + cornered(way);
  };
  Vector3 best = want;
  float bestScore = length > 1e-5f ? 1.0f - Danger(here, want, tuning_.fullSpeed, target, officers) - blocked(want) : -1e30f;
  const int count = std::max(tuning_.directions, 4);
  for (int i = 0; i < count; ++i) {
    float angle = 6.2831853f * float(i) / float(count);
    Vector3 way{std::cos(angle), 0.0f, std::sin(angle)};
    float score = Dot(way, want) - Danger(here, way, tuning_.fullSpeed, target, officers) - blocked(way);
    if (score > bestScore) {
      bestScore = score;
      best = way;
    }
  }
  return best;
}

void Autoplay::Play(const SceneObject& prisoner) {
  const MainGame* hub = view_.FindComponent<MainGame>();
  if (hub && !hub->StartGame) {
    // The first deflection starts the level.
    Steer({0.0f, 1.0f}, 1.0f);
    activity_ = Activity::Starting;
    return;
  }
  const double now = view_.UnscaledTime();
  const Vector3 here = prisoner.Position();

  // A target worked on too long without breaking is set aside for a while.
  const SceneObject* current = view_.Resolve(target_);
  bool stillValid = current && (current->CompareTag("Police") ? StandingOfficer(*current) != nullptr
                                                               : Breakable(*current));
  if (current && stillValid && now - targetSince_ > tuning_.giveUpSeconds) {
    setAside_.push_back({current->Id(), now + tuning_.setAsideSeconds});
    stillValid = false;
  }
  std::erase_if(setAside_, [&](const SetAside& s) { return !view_.Resolve(s.object) || s.until <= now; });
  const SceneObject* chosen = ChooseTarget(prisoner);
  if (!stillValid || (chosen && chosen != current && chosen->CompareTag("Police"))) {
    if (chosen != current) {
      target_ = chosen ? chosen->Id() : ObjectId{};
      targetSince_ = now;
      circleSign_ = random_.Value() < 0.5f ? -1.0f : 1.0f;
      turns_ = 0;
      watchFrom_ = here;
      watchSince_ = now;
    }
  }
  const SceneObject* target = view_.Resolve(target_);

  // Held up (by a wall, or by the chain caught round a corner): circle the other way, which unwinds
  // it; a target he keeps getting stuck at waits for later.
  if (FlatDistance(here, watchFrom_) > tuning_.stuckDistance) {
    watchFrom_ = here;
    watchSince_ = now;
  } else if (target && now - watchSince_ > tuning_.stuckSeconds) {
    circleSign_ = -circleSign_;
    watchSince_ = now;
    if (++turns_ >= tuning_.turnsBeforeSettingAside) {
      setAside_.push_back({target->Id(), now + tuning_.setAsideSeconds});
      target_ = {};
      target = nullptr;
    }
  }

  const PowerPlay power = PlanPower(*prisoner.GetComponent<Character>(), view_.FindComponent<ModeRotationBall>());
  if (!target) {
    // Nothing to strike: stand still unless an officer is coming, then go wherever is safest.
    Vector3 way = RocketToDodge(view_) ? DodgeDirection(here, nullptr) : SafeDirection(here, {}, 0.0f, nullptr);
    Steer({way.x, way.z}, 1.0f);
    lastWay_ = way;
    activity_ = way.Length() > 1e-4f ? Activity::Evading : Activity::Idle;
    HoldPowerPress(power);
    return;
  }

  // Swing the ball into the target: circle it at about the rope's length, so the ball, lagging
  // inside the circle, sweeps through it; from further off, walk to the circle.
  const Vector3 centre = target->Position();
  const bool officer = StandingOfficer(*target) != nullptr;
  const float radius =
      officer ? (power.officerRadius > 0 ? power.officerRadius : tuning_.officerRadius) : tuning_.circleRadius;
  Vector3 out = Flat(here - centre);
  float d = out.Length();
  Vector3 direction;
  float deflection;
  if (d > radius + kApproachSlack) {
    direction = Flat(centre - here);
    deflection = tuning_.approachSpeed;
    activity_ = Activity::Approaching;
  } else {
    Vector3 radial = d > 1e-4f ? out / d : Vector3{1, 0, 0};
    Vector3 tangent = Vector3{-radial.z, 0.0f, radial.x} * circleSign_;
    direction = tangent - radial * ((d - radius) / radius * 2.0f);
    deflection = officer ? tuning_.officerSpeed : tuning_.circleSpeed;
    activity_ = Activity::Circling;
  }
  // In the tutorial the guard comes first: the walls are given a wide berth until he is down.
  if (AvoidWalls(*target)) {
    Vector3 push = WallRepulsion(here);
    if (push.Length() > 1e-4f) direction = direction.Normalized() + push;
  }
  // A rocket about to leave for where he stands, or on its way: straight on, flat out.
  if (RocketToDodge(view_)) {
    Vector3 dodge = DodgeDirection(here, target);
    Steer({dodge.x, dodge.z}, 1.0f);
    lastWay_ = dodge;
    activity_ = Activity::Evading;
    return;
  }
  // Every officer is looked at, not only the target: the way is bent (at full speed) off any that
  // would get within reach of him.
  if (power.fireRange > 0 && d <= power.fireRange) {
    direction = Flat(centre - here);
    deflection = power.creep;
  }
  Vector3 way = power.fearless ? Flat(direction).Normalized() : SafeDirection(here, direction, deflection, target);
  if (Dot(way, Flat(direction).Normalized()) < 0.999f) {
    deflection = 1.0f;
    activity_ = Activity::Evading;
  }
  Steer({way.x, way.z}, deflection);
  lastWay_ = way;
  HoldPowerPress(power);
}

void Autoplay::HoldPowerPress(const PowerPlay& power) {
  const bool moving = input_.Stick().Length() > 1e-4f;
  const bool hold = power.press == PowerPlay::Press::Hold || (power.press == PowerPlay::Press::WhileMoving && moving);
  if (hold == powerHeld_) return;
  // The finger rests on the joystick's middle, where it adds no deflection of its own.
  Vector2 at{1, 1};
  if (const SceneObject* stick = view_.FindWithTag("Joystick"))
    if (const auto* joystick = stick->GetComponent<Joystick>()) at = joystick->BaseCenterPixels();
  input_.SetPointer(at, hold);
  powerHeld_ = hold;
}

void Autoplay::ReleasePowerPress() {
  if (!powerHeld_) return;
  input_.SetPointer(input_.PointerPosition(), false);
  powerHeld_ = false;
}

}  // namespace shackle
