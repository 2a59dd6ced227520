// The level's loadout, built once at creation from the saved choices: the prisoner in the chosen
// outfit, the getaway car, the weapon rig (a ball on a chain, a ball on the long rope, two spinning
// balls, or none for the tornado and the laser) and the movement and attack modifiers.
#include "level/MainGame.h"
#include "level/SavedKeys.h"
#include "level/faces/LoadoutPiece.h"
#include "level/faces/PrisonerDuty.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

namespace {

// The entry of `list` at the saved index `key`; an empty template when the index is outside the list.
TemplateRef Pick(const std::vector<TemplateRef>& list, Engine& engine, const char* key) {
  // The saved index is not tied to the length of this scene's list, so both ends are checked: with
  // four entries, 0 to 3 pass, while -1 and 4 give the empty template.
  int index = Saved(engine).GetInt(key);
  if (index < 0 || index >= int(list.size())) return {};
  return list[index];
}

// Only the exact value 1 counts as equipped.
bool IsOn(Engine& engine, const char* key) { return Saved(engine).GetInt(key) == 1; }

// Places a created piece where its role says it starts.
void PlaceAtStart(SceneObject& piece) {
  // A piece without the role stays where Instantiate put it.
  if (auto* role = piece.GetComponent<LoadoutPiece>()) {
    piece.SetPosition(role->StartPosition());
    piece.SetLocalEulerAngles(role->StartAngles());
  }
}

}  // namespace

// Looked up on every call, so the equip methods below simply do nothing while there is no
// prisoner.
PrisonerDuty* MainGame::Prisoner() const { return Character ? Character->GetComponent<PrisonerDuty>() : nullptr; }

// Has to run before ManagePowers: the ropes, the long-rope ball and the equip calls all work from
// Character. If the saved outfit is outside the list, Character is left as it was.
void MainGame::ManageCharacters() {
  TemplateRef outfit = Pick(AllCharacters, GetEngine(), keys::kClothes);
  if (!outfit) return;
  // The role is read from the template, so the start position is known before the prisoner is
  // created.
  auto* role = outfit.root->GetComponent<LoadoutPiece>();
  Vector3 position = role ? role->StartPosition() : Vector3{};
  SceneObject* prisoner = GetEngine().Instantiate(outfit, position, Quaternion::Identity());
  if (!prisoner) return;
  if (role) prisoner->SetLocalEulerAngles(role->StartAngles());
  Character = prisoner;
}

void MainGame::ManageCars() {
  SceneObject* car = GetEngine().Instantiate(Pick(AllCars, GetEngine(), keys::kCars), {}, Quaternion::Identity());
  if (car) PlaceAtStart(*car);
}

void MainGame::ManagePowers() {
  Engine& engine = GetEngine();
  // Cleared before a weapon is chosen, since only ManageLongRope sets it again.
  LongRope = false;
  // One weapon and one modifier at most: the first equipped key of each group wins.
  if (IsOn(engine, keys::kTwoBalls)) ManageTwoBalls();
  else if (IsOn(engine, keys::kLongRope)) ManageLongRope();
  else if (IsOn(engine, keys::kTornado)) ManageTornado();
  else if (IsOn(engine, keys::kCyclops)) ManageCyclops();
  else ManageNormalChain();

  // Runs after the weapon, so the speed-up's 700 replaces the 600 that the long rope or the
  // tornado has just set.
  if (IsOn(engine, keys::kSpeedUp)) ManageSpeedUP();
  else if (IsOn(engine, keys::kHideUp)) ManageHideUP();
  else if (IsOn(engine, keys::kShuriken)) ManageModeShuriken();
}

SceneObject* MainGame::CreateBall() {
  SceneObject* ball = GetEngine().Instantiate(Pick(AllBalls, GetEngine(), keys::kBalls), {}, Quaternion::Identity());
  if (ball) PlaceAtStart(*ball);
  return ball;
}

SceneObject* MainGame::CreateRope(const TemplateRef& rope) {
  if (!rope) return nullptr;
  SceneObject* created = GetEngine().Instantiate(rope, rope.root->LocalPosition(), Quaternion::Euler(0, 90, 0));
  if (!created) return nullptr;
  // Without a role or a prisoner the rope keeps its template's position.
  LoadoutPiece* role = created->ChildCount() > 0 ? created->GetComponentInChildren<LoadoutPiece>(true) : nullptr;
  if (role && Character) {
    Vector3 o = role->OffsetFromPrisoner();
    Vector3 prisoner = Character->Position();
    // Only x and z follow the prisoner; the height is the offset's own. Prisoner (2, 1, 10) with
    // offset (1, 0.5, 3) puts the rope at (3, 0.5, 7).
    created->SetPosition({prisoner.x + o.x, o.y, prisoner.z - o.z});
  }
  return created;
}

void MainGame::ScaleBall(SceneObject& ball) {
  float s = ball.LocalScale().x;
  // The saved size is a percentage added to the current scale: scale 2 with size 50 gives 3, and
  // size 0 changes nothing. A second call on the same ball would compound. Only x is read, so the
  // result is uniform on all three axes.
  float scaled = s + s * float(Saved(GetEngine()).GetInt(keys::kSizeBall)) / 100.0f;
  ball.SetLocalScale({scaled, scaled, scaled});
}

void MainGame::ManageNormalChain() {
  SceneObject* ball = CreateBall();
  CreateRope(ChainRopeTemplate);
  if (ball) ScaleBall(*ball);
}

void MainGame::ManageLongRope() {
  // Does not use CreateBall, because this ball starts relative to the prisoner instead of at its
  // role's fixed start position.
  SceneObject* ball = GetEngine().Instantiate(Pick(AllBalls, GetEngine(), keys::kBalls), {}, Quaternion::Identity());
  if (ball) {
    if (auto* role = ball->GetComponent<LoadoutPiece>()) {
      Vector3 o = role->OffsetFromPrisoner();
      Vector3 prisoner = Character ? Character->Position() : Vector3{};
      // The offset's x is subtracted here but added in CreateRope: with the prisoner at x 2, an
      // offset of 1 puts a ball at 1 and a rope at 3.
      ball->SetPosition({prisoner.x - o.x, o.y, prisoner.z - o.z});
      ball->SetLocalEulerAngles(role->StartAngles());
    }
  }
  CreateRope(LongRopeTemplate);
  if (PrisonerDuty* prisoner = Prisoner()) prisoner->SetRunSpeed(600.0f);
  // Set even when the ball or the rope could not be created.
  LongRope = true;
  if (ball) ScaleBall(*ball);
}

// One template holds the whole rig, so no rope is created, and the saved ball size is not applied.
void MainGame::ManageTwoBalls() {
  Vector3 at = Character ? Character->Position() : Vector3{};
  GetEngine().Instantiate(Pick(AllBallsRotation, GetEngine(), keys::kBalls), at, Quaternion::Identity());
}

void MainGame::ManageTornado() {
  if (PrisonerDuty* prisoner = Prisoner()) {
    prisoner->SetRunSpeed(600.0f);
    prisoner->EquipTornado();
  }
}

void MainGame::ManageCyclops() {
  if (PrisonerDuty* prisoner = Prisoner()) prisoner->EquipCyclops();
}

void MainGame::ManageSpeedUP() {
  if (PrisonerDuty* prisoner = Prisoner()) prisoner->SetRunSpeed(700.0f);
}

void MainGame::ManageHideUP() {
  if (PrisonerDuty* prisoner = Prisoner()) prisoner->EquipDisguise();
}

void MainGame::ManageModeShuriken() {
  if (PrisonerDuty* prisoner = Prisoner()) prisoner->EquipAttack(0);
}

// ManagePowers has no branch for this attack; it can be called by name through its entry in
// Describe.
void MainGame::ManageModeRicochetPenetrate() {
  if (PrisonerDuty* prisoner = Prisoner()) prisoner->EquipAttack(1);
}

void MainGame::ManageBalls() { CreateBall(); }

void MainGame::ManageExtraBoulder() {
  // Adds two rope and ball pairs, telling the ropes to hold balls 0 and 1. The ropes stay at the
  // template's position, since CreateRope is not used, and the balls keep their unscaled size.
  for (int i = 0; i < 2; ++i) {
    if (ChainRopeTemplate) {
      SceneObject* rope = GetEngine().Instantiate(ChainRopeTemplate, ChainRopeTemplate.root->LocalPosition(),
                                                  Quaternion::Euler(0, 90, 0));
      if (rope && rope->ChildCount() > 0)
        if (auto* role = rope->Child(0)->GetComponent<LoadoutPiece>()) role->HoldBall(i);
    }
    CreateBall();
  }
}

void MainGame::DeleteKeyEquipment() {
  ProgressStore& saved = Saved(GetEngine());
  // Affects the next ManagePowers; a rig already built in this level stays.
  for (const char* key : keys::kPowerKeys) saved.SetInt(key, 0);
}

}  // namespace shackle
