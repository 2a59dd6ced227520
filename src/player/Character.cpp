// The prisoner's role.
#include "player/Character.h"

#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/store/SavedProgress.h"
#include "player/Bomb.h"
#include "player/PlayerController.h"
#include "enemies/Police.h"
#include "level/faces/PrisonerHub.h"
#include "player/MainCamera.h"
#include "player/Vehicle.h"

namespace shackle {

SHACKLE_COMPONENT(Character)

namespace {

constexpr float kRadiansPerDegree = 1.0f / 57.29578f;
constexpr float kWalkSoundSpeed = 4.0f;  // the running sound needs at least this speed
constexpr float kFootprintSpeed = 5.0f;  // footprints need more than this
constexpr float kFootprintHeight = 0.25f;
constexpr float kBallDragCaught = 5.0f, kBallDragFree = 0.05f;
constexpr double kElectricStep = 0.05;
constexpr double kElectricDelay = 0.5;
// The chain pieces he wears are thrown off at the escape: pushed down and outward from him.
constexpr float kChainDropImpulse = 10.0f, kChainBlast = 20.0f;
// Daily mission counter of prisoners freed; raised when the escape starts.
constexpr const char* kFreedPrisonersMission = "Length_MissionPanel01";

std::vector<ObjectRef> Refs(const std::vector<SceneObject*>& objects) {
  return {objects.begin(), objects.end()};
}

bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

void Character::Describe(ClassBuilder<Character>& c) {
  SHACKLE_FIELD(c, Connect);
  SHACKLE_FIELD(c, PolySurface);
  SHACKLE_FIELD(c, CageCharacter);
  SHACKLE_FIELD(c, EffectMoney);
  SHACKLE_FIELD(c, FX_FootSteps);
  SHACKLE_FIELD(c, FX_ModePolice);
  SHACKLE_FIELD(c, FX_Tornado);
  SHACKLE_FIELD(c, FX_Laser);
  SHACKLE_FIELD(c, FX_LaserHit);
  SHACKLE_FIELD(c, Ricochet);
  SHACKLE_FIELD(c, Smoke);
  SHACKLE_FIELD(c, Slash_Fire);
  SHACKLE_FIELD(c, ClothCharacter);
  SHACKLE_FIELD(c, ClothPolice);
  SHACKLE_FIELD(c, Laser_Glasses);
  SHACKLE_FIELD(c, Foot);
  SHACKLE_FIELD(c, PointChildBall);
  SHACKLE_FIELD(c, Hand);
  SHACKLE_FIELD(c, PointLaser);
  SHACKLE_FIELD(c, Body);
  SHACKLE_FIELD(c, Vehicle);
  SHACKLE_FIELD(c, AllPrisonnier);
  SHACKLE_FIELD(c, PointSetting);
  SHACKLE_FIELD(c, AnglePointSitting);
  SHACKLE_FIELD(c, OriginalPosition);
  SHACKLE_FIELD(c, OriginalRotation);
  SHACKLE_FIELD(c, Timer);
  SHACKLE_FIELD(c, Radius);
  SHACKLE_FIELD(c, RadiusTornado);
  SHACKLE_FIELD(c, LengthOfPrisonnier);
  SHACKLE_FIELD(c, TypeOfAttack);
  SHACKLE_FIELD(c, AM);
  SHACKLE_FIELD(c, RB);
  c.Field("Wasted", &Character::IsWasted);
  SHACKLE_FIELD(c, InvisibleFromPolice);
  SHACKLE_FIELD(c, RunningToVehicle);
  SHACKLE_FIELD(c, ClimbStairs);
  SHACKLE_FIELD(c, GoToSitting);
  SHACKLE_FIELD(c, ModePolice);
  SHACKLE_FIELD(c, ModeAttackPolice);
  SHACKLE_FIELD(c, ModeTornado);
  SHACKLE_FIELD(c, ModeCyclops);
  SHACKLE_FIELD(c, UnRotateJoyStick);
  SHACKLE_FIELD(c, ActiveTornado);
  SHACKLE_FIELD(c, StopPlayClip);
  SHACKLE_FIELD(c, Win);
  SHACKLE_FIELD(c, IsDrag);
  SHACKLE_FIELD(c, Color_Electricity);
  SHACKLE_FIELD(c, NMA);
  SHACKLE_FIELD(c, AS);
  SHACKLE_FIELD(c, ClipWalking);
  SHACKLE_FIELD(c, ClipRope);
  SHACKLE_FIELD(c, ClipMoney);
  SHACKLE_FIELD(c, ClipWalls);
  SHACKLE_FIELD(c, ClipHideUP);
  SHACKLE_FIELD(c, ClipShuriken);
  SHACKLE_FIELD(c, ClipEscape);
  SHACKLE_FIELD(c, MaskMoney);
  SHACKLE_FIELD(c, MaskPolice);
  c.Operation("YouLose", &Character::YouLoseByName);
  SHACKLE_OPERATION(c, ShowAnimationWasted);
  SHACKLE_OPERATION(c, Revived);
  SHACKLE_OPERATION(c, ManageFootStep);
  SHACKLE_OPERATION(c, ManageClothPolice);
  SHACKLE_OPERATION(c, GoToVehicle);
  SHACKLE_OPERATION(c, SoundEscape);
  SHACKLE_OPERATION(c, UnConnectRope);
  SHACKLE_OPERATION(c, ReloadPlayClip);
  SHACKLE_OPERATION(c, EnabledRotateJoyStick);
}

void Character::OnCreate() {
  Engine& engine = GetEngine();
  SceneObject& self = Object();
  if (!RB) RB = self.GetComponent<shackle::Body>();
  if (!AS) AS = self.GetComponent<AudioSource>();
  if (!NMA) NMA = self.GetComponent<NavAgent>();
  if (NMA) NMA->SetEnabled(false);
  // The magnet finds a few things at a time (coins, and whatever else shares their layers passing by).
  nearCoins_.reserve(kNearCoinsRoom);
  PC = self.GetComponent<PlayerController>();
  Bomb = Refs(engine.FindAllWithTag("Bomb"));
  Boss_Helicopter = engine.FindWithTag("Helicopter");
  MG = engine.FindWithTag("MainGame");
  Vehicle = engine.FindWithTag("Vehicle");
  AllPolice = Refs(engine.FindAllWithTag("Police"));
  AllPrisonnier = Refs(engine.FindAllWithTag("Prisonnier"));
  if (!AM) AM = self.GetComponent<Animator>();
  if (!Body) Body = self.GetComponent<CharacterRenderer>();
  if (ModeTornado && AS) AS->Volume = 0.5f;
  if (ModeCyclops) {
    if (PointLaser) PointLaser->SetActive(true);
    ShowObject(Laser_Glasses, true);
  }
}

PrisonerHub* Character::Hub() {
  if (!MG) MG = GetEngine().FindWithTag("MainGame");
  return MG ? MG->GetComponent<PrisonerHub>() : nullptr;
}

void Character::SetRunSpeed(float speed) {
  if (!PC) PC = Object().GetComponent<PlayerController>();
  if (PC) PC->moveSpeed = speed;
}

bool Character::LevelRunning() const {
  const PrisonerHub* state = MG ? MG->GetComponent<PrisonerHub>() : nullptr;
  bool started = state ? state->LevelStarted() : (PC && PC->LevelStarted());
  bool lost = state ? state->LevelLost() : IsWasted;
  return started && !lost;
}

void Character::OnFrame() {
  Engine& engine = GetEngine();
  if (!MG) MG = engine.FindWithTag("MainGame");
  // The controller may join the object after this role.
  if (!PC) PC = Object().GetComponent<PlayerController>();

  // 1. Sound follows the saved setting.
  if (AS) {
    int sound = Saved(engine).GetInt("Sound", 1);
    if (!AS->Mute && sound == 0) AS->Mute = true;
    else if (AS->Mute && sound == 1) AS->Mute = false;
  }

  // 2. The run to the car.
  EscapeFrame();

  // 3. The screen press: a held press lets the body be pushed about; released, it is held in place.
  if (!Win && !IsWasted) {
    Input& input = engine.Service<Input>();
    if (input.PointerPressed()) {
      IsDrag = true;
      if (RB) RB->Kinematic = false;
      PowersOnPress(true);
    } else if (input.PointerReleased()) {
      IsDrag = false;
      if (RB) RB->Kinematic = true;
      PowersOnPress(false);
    }
    PowersFrame();
  }

  // 4. The running pose and sound.
  bool started = PC && PC->LevelStarted();
  if (PlayerController::CanMove(engine) && started && PC) {
    if (PC->move) {
      if (RB && RB->Speed() >= kWalkSoundSpeed && AS && !AS->IsPlaying() && ClipWalking) AS->PlayOneShot(ClipWalking);
      if (!ModeTornado && AM) {
        if (AM->GetBool("Idle Cyclops")) AM->SetBool("Idle Cyclops", false);
        if (!AM->GetBool("IsRunning")) AM->SetBool("IsRunning", true);
      }
    } else if (AM && AM->GetBool("IsRunning")) {
      AM->SetBool("IsRunning", false);
    }
  }

  // 5. Footprints on "Step" ground, feet taking turns.
  if (RB && ActiveFootStep && RB->Speed() > kFootprintSpeed && Time().physicsTime > Rate) {
    ManageFootStep(SwitchFoot ? 1 : 0);
    SwitchFoot = !SwitchFoot;
    Rate = Time().physicsTime + Timer;
  }
}

void Character::OnPhysicsStep() {
  if (RunningToVehicle) return;
  Engine& engine = GetEngine();
  Vector3 here = Object().Position();

  // The coin magnet: coins nearby drift straight in (no physics); the trigger then collects them.
  uint32_t moneyMask = uint32_t(MaskMoney);
  Physics::OverlapSphereObjects(engine, here, kMagnetRadius, moneyMask, true, nearCoins_);
  for (SceneObject* coin : nearCoins_) {
    if (!coin->CompareTag("Money") || coin->IsDestroying()) continue;
    coin->SetPosition(MoveTowards(coin->Position(), here, kMagnetSpeed * DeltaTime()));
  }

  // The ground probe: is he standing on ground that takes footprints? His own colliders are skipped by
  // probing again just below them.
  Vector3 origin = here + Vector3{0, 0.5f, 0};
  for (int tries = 0; tries < 4; ++tries) {
    Physics::RayHit hit;
    if (!Physics::Raycast(engine, origin, Vector3{0, -1, 0}, hit)) break;
    if (hit.object && &hit.object->Root() == &Object().Root()) {
      origin = hit.point + Vector3{0, -0.01f, 0};
      continue;
    }
    ActiveFootStep = hit.object && hit.object->CompareTag("Step");
    break;
  }

  // The powers' attacks.
  if (LevelRunning() && !Win) PowersStep();
}

void Character::OnTriggerEnter(const TriggerEvent& trigger) {
  SceneObject* other = trigger.other.Get();
  if (!other || other->IsDestroying()) return;
  if (other->CompareTag("Money")) {
    Engine& engine = GetEngine();
    ProgressStore& store = Saved(engine);
    store.AddInt("Money", 1);
    PrisonerHub* hub = Hub();
    if (hub) hub->CountPickedUpMoney();
    if (AS && ClipMoney) AS->PlayOneShot(ClipMoney);
    if (hub) hub->Haptic("Light");
    if (EffectMoney) engine.Instantiate(EffectMoney, other->Position(), Quaternion());
    engine.Destroy(other);
  } else if (RunningToVehicle && (other->CompareTag("Stairs") ||
                                  (trigger.otherCollider && trigger.otherCollider->Object().CompareTag("Stairs")))) {
    // At the stairs the agent lets go; he climbs them in a straight line. (Stairs without a body of
    // their own are part of the car's, which the event then names; their collider still tells.)
    if (NMA) NMA->SetEnabled(false);
    ClimbStairs = true;
    if (shackle::Vehicle* car = Car(); car && car->PointStairs) {
      const Vector3 stairs = car->PointStairs->Position();
      Object().LookAt({stairs.x, Object().Position().y, stairs.z});
    }
    RunningToVehicle = false;
  }
}

void Character::YouLose(bool Matraque, bool Cage) {
  if (IsWasted) return;
  Engine& engine = GetEngine();
  // 1. The disguise falls off.
  if (ModePolice) {
    Vector3 p = Object().Position();
    for (const ObjectRef& outfit : ClothPolice)
      if (outfit && outfit->ActiveSelf() && FX_ModePolice)
        engine.Instantiate(FX_ModePolice, {p.x, 2.0f, p.z}, Quaternion(), &Object());
    ManageClothPolice(false);
    ShowObject(ClothCharacter, true);
  }
  // 2. The powers stop.
  if (ModeTornado) {
    ActiveTornado = false;
    IsDrag = false;
    ShowObject(FX_Tornado, false);
  }
  if (ModeCyclops) ShowObject(FX_Laser, false);
  // 3. He stands still and the balls roll to a stop.
  IsWasted = true;
  PlayerController::SetCanMove(engine, false);
  if (!PC) PC = Object().GetComponent<PlayerController>();
  if (PC) PC->move = false;
  if (RB) RB->Kinematic = true;
  SetBallDrag(kBallDragCaught);
  // 4-5. The pose.
  if (AM) {
    AM->SetBool("Idle Cyclops", false);
    AM->SetBool("IsRunning", false);
  }
  if (Matraque) {
    Invoke("ShowAnimationWasted", kElectricDelay);
    if (Cage) ShowObject(CageCharacter, true);
  } else if (Cage) {
    if (AM) AM->SetBool("Wasted With Trawl", true);
    ShowObject(CageCharacter, true);
  } else if (AM) {
    AM->SetBool("Wasted", true);
  }
  // 6. The hub runs the loss.
  if (PrisonerHub* hub = Hub()) hub->YouLose();
}

void Character::ShowAnimationWasted() {
  if (AM) AM->SetBool("Wasted", true);
  if (!Color_Electricity.empty()) SetBodyColor(Color_Electricity.front());
  StartRoutine(ElectricFlash());
}

Routine Character::ElectricFlash() {
  co_await Seconds(kElectricStep);
  if (Color_Electricity.empty()) co_return;
  size_t next = 0;
  for (size_t i = 0; i < Color_Electricity.size(); ++i)
    if (SameColor(Color_Electricity[i], bodyColor_)) {
      next = i + 1;
      break;
    }
  if (next >= Color_Electricity.size()) next = 0;
  SetBodyColor(Color_Electricity[next]);
  if (next + 1 < Color_Electricity.size()) StartRoutine(ElectricFlash());
}

void Character::Revived() {
  IsWasted = false;
  InvisibleFromPolice = true;
  PlayerController::SetCanMove(GetEngine(), true);
  if (RB) RB->Kinematic = false;
  SetBallDrag(kBallDragFree);
  if (AM) {
    AM->SetBool("Wasted", false);
    AM->SetBool("Wasted With Trawl", false);
  }
  ShowObject(CageCharacter, false);
  StartRoutine(InvisibleAfterRevive());
  SetBodyColor({1, 1, 1, 1});
  if (LengthOfPrisonnier >= int(AllPrisonnier.size())) GoToVehicle();
}

Routine Character::InvisibleAfterRevive() {
  co_await Seconds(kInvisibleAfterRevive);
  // The disguise keeps him hidden on its own terms.
  if (!ModePolice) InvisibleFromPolice = false;
}

void Character::ManageFootStep(int Length) {
  if (!FX_FootSteps || Length < 0 || size_t(Length) >= Foot.size() || !Foot[size_t(Length)]) return;
  Vector3 foot = Foot[size_t(Length)]->Position();
  SceneObject* print = GetEngine().Instantiate(FX_FootSteps, {foot.x, kFootprintHeight, foot.z}, Quaternion());
  if (!print) return;
  // The print points the way he runs.
  if (auto* effect = print->GetComponent<ParticleEffect>())
    effect->SetStartRotation(Object().LocalEulerAngles().y * kRadiansPerDegree);
}

void Character::OnStart() {
  // The hub creates the car and the balls after the prisoner, so they are looked for again once the
  // whole loadout exists.
  Engine& engine = GetEngine();
  if (Bomb.empty()) Bomb = Refs(engine.FindAllWithTag("Bomb"));
  if (!Vehicle) Vehicle = engine.FindWithTag("Vehicle");
}

void Character::SetBodyColor(Color color) {
  bodyColor_ = color;
  if (Body) Body->SetTint(color);
  // The cage is not part of him: the baton's flash leaves it in its own colour.
  if (CageCharacter)
    for (MeshRenderer* bar : CageCharacter->GetComponentsInChildren<MeshRenderer>(true)) bar->SetTint(Color::White());
}

void Character::SetBallDrag(float drag) {
  for (const ObjectRef& ball : Bomb)
    if (ball)
      if (auto* body = ball->GetComponent<shackle::Body>()) body->Drag = drag;
}

void Character::ShowObject(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}

// ---- The escape ----------------------------------------------------------------------------------

shackle::Vehicle* Character::Car() {
  // The level hub spawns the car after the prisoner, so it is looked for again until found.
  if (!Vehicle) Vehicle = GetEngine().FindWithTag("Vehicle");
  return Vehicle ? Vehicle->GetComponent<shackle::Vehicle>() : nullptr;
}

void Character::GoToVehicle() {
  // 1. Count; the escape starts at the count found at creation, and never while he is caught (the
  // revive calls this again).
  ++LengthOfPrisonnier;
  if (IsWasted || LengthOfPrisonnier < int(AllPrisonnier.size())) return;
  // A prisoner counted past the total (one listed in two prisons) must not start the run twice.
  if (Win) return;
  Engine& engine = GetEngine();
  SceneObject& self = Object();

  // 2. Nothing catches him from now on.
  Win = true;
  IsDrag = false;

  // 3. The powers stop.
  if (ModeTornado) {
    if (ClothCharacter) ClothCharacter->SetLocalEulerAngles({});
    ShowObject(FX_Tornado, false);
    ModeTornado = false;
    ActiveTornado = false;
  }
  if (ModeCyclops) ShowObject(FX_Laser, false);

  // 4. The rope goes first, so the ball is frozen before his body goes; the siren starts between. The
  // loadout makes the balls after him, so they are looked for again here.
  Bomb = Refs(engine.FindAllWithTag("Bomb"));
  UnConnectRope();
  if (PrisonerHub* hub = Hub()) hub->EnabledSiren();
  for (const ObjectRef& ball : Bomb)
    if (ball)
      if (auto* bomb = ball->GetComponent<shackle::Bomb>()) bomb->UnConnectRope();

  // 5-6. He counts as one of the runners and the joystick no longer steers him.
  self.SetTag("Prisonnier");
  PlayerController::SetCanMove(engine, false);
  if (!PC) PC = self.GetComponent<PlayerController>();
  if (PC) PC->move = false;
  InvisibleFromPolice = true;

  // 7. Only navigation moves him now. His colliders stay (static, moved with him) so the stairs still
  // notice him.
  if (RB) engine.Destroy(RB.Get());
  RB = Ref<shackle::Body>();

  // 8. Off to the car.
  if (AM) AM->SetBool("IsRunning", true);
  if (!NMA) NMA = self.GetComponent<NavAgent>();
  if (NMA) NMA->SetEnabled(true);
  RunningToVehicle = true;

  // 9. The police chase the car instead of him.
  AllPolice = Refs(engine.FindAllWithTag("Police"));
  for (const ObjectRef& officer : AllPolice)
    if (officer)
      if (auto* police = officer->GetComponent<Police>()) police->FollowVehicles();

  // 10. The disguise comes off: the police see him run.
  if (ModePolice) {
    const Vector3 p = self.Position();
    for (const ObjectRef& outfit : ClothPolice)
      if (outfit && outfit->ActiveSelf() && FX_ModePolice)
        engine.Instantiate(FX_ModePolice, {p.x, 2.0f, p.z}, Quaternion(), &self);
    InvisibleFromPolice = false;
    ManageClothPolice(false);
    ShowObject(ClothCharacter, true);
  }

  // 11. The daily mission of freed prisoners.
  ProgressStore& store = Saved(engine);
  store.AddInt(kFreedPrisonersMission, LengthOfPrisonnier);
}

void Character::SoundEscape() {
  if (!AS || ClipEscape.empty()) return;
  const AudioClipRef& cry = ClipEscape[size_t(Rand().Range(0, int(ClipEscape.size())))];
  if (cry) AS->PlayOneShot(cry);
}

namespace {

// A worn piece's box: its own, or one the size of its drawn shape (the figure's pieces are drawn only
// until they fly off).
BoxCollider& PieceBox(SceneObject& piece) {
  if (auto* box = piece.GetComponent<BoxCollider>()) return *box;
  auto& box = piece.AddComponent<BoxCollider>();
  if (const auto* drawn = piece.GetComponent<MeshRenderer>()) {
    box.Size = drawn->Size;
    box.Center = drawn->Offset;
  }
  return box;
}

}  // namespace

void Character::UnConnectRope() {
  SceneObject& self = Object();
  // 1. The sound of the rope let go.
  if (AS && ClipRope) AS->PlayOneShot(ClipRope);
  // 2. The balls stop where they are and no longer knock anyone out.
  for (const ObjectRef& ball : Bomb) {
    if (!ball) continue;
    if (auto* bomb = ball->GetComponent<shackle::Bomb>()) bomb->UnConnect = true;
    if (auto* body = ball->GetComponent<shackle::Body>()) body->Kinematic = true;
  }
  // 3. The shackle stays behind holding the rope's end: a body of its own takes the end over.
  if (SceneObject* cuff = Connect.Get()) {
    shackle::Body* held = cuff->GetComponent<shackle::Body>();
    if (!held) held = &cuff->AddComponent<shackle::Body>();
    held->Kinematic = true;
    cuff->SetParent(nullptr);
  }
  // 4. The chain pieces he wears drop and scatter.
  const Vector3 here = self.Position();
  for (const ObjectRef& piece : PolySurface) {
    if (!piece) continue;
    PieceBox(*piece).SetEnabled(true);
    shackle::Body* body = piece->GetComponent<shackle::Body>();
    if (!body) body = &piece->AddComponent<shackle::Body>();
    body->AddForce({0, -kChainDropImpulse, 0}, ForceMode::Impulse);
    body->AddExplosionForce(kChainBlast, here, 0.0f);
    piece->SetParent(nullptr);
  }
}

void Character::EscapeFrame() {
  if (!RunningToVehicle && !ClimbStairs && !GoToSitting) return;
  SceneObject& self = Object();
  shackle::Vehicle* car = Car();
  const Vector3 here = self.Position();

  if (RunningToVehicle) {
    if (car && car->PointVehicle && NMA && NMA->IsActiveAndEnabled()) {
      const Vector3 beside = car->PointVehicle->Position();
      NMA->SetDestination({beside.x, here.y, beside.z});
    }
  } else if (ClimbStairs) {
    if (!car || !car->PointStairs) return;
    const Vector3 stairs = car->PointStairs->Position();
    self.SetPosition(MoveTowards(here, stairs, kStairsSpeed * DeltaTime()));
    if (Distance(self.Position(), stairs) > kStairsReach) return;
    // The first free seat is his; emptying it keeps a runner arriving with him off it. With no seat
    // left he sits at the top of the stairs rather than walking off somewhere.
    PointSetting = stairs;
    AnglePointSitting = car->Object().EulerAngles();
    for (ObjectRef& seat : car->PointSitting) {
      if (!seat) continue;
      PointSetting = seat->Position();
      AnglePointSitting = seat->EulerAngles();
      seat = ObjectRef();
      break;
    }
    self.LookAt({PointSetting.x, self.Position().y, PointSetting.z});
    ClimbStairs = false;
    GoToSitting = true;
  } else if (GoToSitting) {
    self.SetPosition(MoveTowards(here, PointSetting, kSeatSpeed * DeltaTime()));
    if (Distance(self.Position(), PointSetting) > kSeatReach) return;
    if (AM && AM->GetBool("IsRunning")) AM->SetBool("IsRunning", false);
    self.SetPosition(PointSetting);
    self.SetEulerAngles(AnglePointSitting);
    // He rides with the car from now on.
    if (car) self.SetParent(&car->Object());
    if (auto* camera = GetEngine().FindComponent<MainCamera>()) camera->StopFollowingCharacter();
    if (car) car->GoEscape();
    if (AM) AM->SetBool("Sitting", true);
    GoToSitting = false;
  }
}

}  // namespace shackle
