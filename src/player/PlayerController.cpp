// The prisoner's steering.
#include "player/PlayerController.h"

#include <algorithm>

#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "player/Character.h"

namespace shackle {

SHACKLE_COMPONENT(PlayerController)

namespace {

// The prisoner's body, swept ahead of a kinematic move: his capsule's radius, at the height of his
// hips, so the ground never counts while borders (1.5 high) and walls do.
constexpr float kProbeRadius = 0.3f;
constexpr float kProbeHeight = 0.8f;
// Kept between him and what stops him, so the next step's sweep does not start inside it.
constexpr float kSkin = 0.02f;

// The steering permission of one running game.
class SteeringPermission : public EngineService {
 public:
  explicit SteeringPermission(Engine&) {}
  bool allowed = true;
};

}  // namespace

bool PlayerController::CanMove(const Engine& engine) {
  const SteeringPermission* permission = engine.FindService<SteeringPermission>();
  return !permission || permission->allowed;
}

void PlayerController::SetCanMove(Engine& engine, bool allowed) { engine.Service<SteeringPermission>().allowed = allowed; }

PrisonerHub* PlayerController::Hub() const { return MG ? MG->GetComponent<PrisonerHub>() : nullptr; }

void PlayerController::OnCreate() {
  Engine& engine = GetEngine();
  if (!thisRigidbody) thisRigidbody = Object().GetComponent<Body>();
  if (SceneObject* stick = engine.FindWithTag("Joystick")) joystick = stick->GetComponent<Joystick>();
  Character = Object().GetComponent<shackle::Character>();
  MG = engine.FindWithTag("MainGame");
  SetCanMove(engine, true);
}

bool PlayerController::LevelStarted() const {
  const PrisonerHub* hub = Hub();
  return hub && hub->LevelStarted();
}

Vector2 PlayerController::Axes() const {
  if (!joystick) return {};
  return joystick->Axes();
}

void PlayerController::OnFrame() {
  if (!CanMove(GetEngine())) return;
  // The hub may be created after the prisoner (the loadout spawns him from the hub's own creation).
  if (!MG) MG = GetEngine().FindWithTag("MainGame");
  if (!joystick)
    if (SceneObject* stick = GetEngine().FindWithTag("Joystick")) joystick = stick->GetComponent<Joystick>();

  Input& input = GetEngine().Service<Input>();
  bool pressed = input.PointerPressed(), released = input.PointerReleased();
  if ((pressed || released) && thisRigidbody) {
    // While the finger is down the body may tip only about y; once it lifts it may not turn at all.
    thisRigidbody->Constraints =
        pressed ? (Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ) : Freeze::Rotation;
  }
  if (pressed || released) {
    Vector3 p = Object().Position();
    Object().SetPosition({p.x, 0.0f, p.z});
  }

  Vector2 axes = Axes();
  if (axes.x != 0.0f || axes.y != 0.0f) {
    if (!LevelStarted()) {
      // The first drag starts the level; the prisoner only starts turning from the next one.
      if (PrisonerHub* hub = Hub()) hub->PlayGame();
    } else {
      bool tornado = Character && Character->ModeTornado;
      bool locked = Character && Character->UnRotateJoyStick;
      if (!tornado && !locked) Object().SetRotation(Quaternion::LookRotation({axes.x, 0.0f, axes.y}));
    }
    move = true;
  } else {
    move = false;
  }
}

void PlayerController::OnPhysicsStep() {
  if (!CanMove(GetEngine()) || !LevelStarted() || !thisRigidbody) return;
  if (move) {
    Vector2 axes = Axes();
    Vector3 velocity = Vector3{axes.x, 0.0f, axes.y} * (moveSpeed * DeltaTime());
    thisRigidbody->SetVelocity(velocity);
    // With no screen press held (keys or a gamepad steering) the body is kinematic and ignores its
    // velocity: it travels the same way, pushing what is in the way.
    // A kinematic body is not stopped by static colliders, so his steering stops him at them.
    if (thisRigidbody->Kinematic)
      thisRigidbody->MovePosition(Object().Position() + StopAtStatic(velocity * DeltaTime()));
  } else {
    // Letting go stops him in this very step: no gliding.
    thisRigidbody->SetVelocity({});
  }
}

Vector3 PlayerController::StopAtStatic(Vector3 step) const {
  Engine& engine = GetEngine();
  const PhysicsService& physics = engine.Service<PhysicsService>();
  uint32_t mask = 0;
  for (int layer = 0; layer < 32; ++layer)
    if (physics.LayersCollide(Object().Layer(), layer)) mask |= Physics::Layers({layer});
  Vector3 at = Object().Position() + Vector3{0.0f, kProbeHeight, 0.0f};
  Vector3 moved;
  // Two sweeps: straight on, then what is left of the move along the first thing it met.
  for (int sweep = 0; sweep < 2; ++sweep) {
    float length = step.Length();
    if (length < 1e-6f) break;
    Vector3 direction = step / length;
    Physics::RayHit hit;
    if (!Physics::SphereCast(engine, at, kProbeRadius, direction, length + kSkin, mask, hit, true)) {
      moved += step;
      break;
    }
    float free = std::max(hit.distance - kSkin, 0.0f);
    moved += direction * free;
    at += direction * free;
    Vector3 normal{hit.normal.x, 0.0f, hit.normal.z};
    if (normal.Length() < 1e-4f) break;
    normal = normal.Normalized();
    Vector3 rest = step - direction * free;
    float into = Dot(rest, normal);
    step = into < 0.0f ? rest - normal * into : rest;
  }
  return moved;
}

}  // namespace shackle
