// The prisoner's steering.
#include "player/PlayerController.h"

#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "player/Character.h"

namespace shackle {

SHACKLE_COMPONENT(PlayerController)

namespace {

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
    if (thisRigidbody->Kinematic) thisRigidbody->MovePosition(Object().Position() + velocity * DeltaTime());
  } else {
    // Letting go stops him in this very step: no gliding.
    thisRigidbody->SetVelocity({});
  }
}

}  // namespace shackle
