// The loadout the hub builds at creation, in a small fixture: templates for the prisoner, car, ball,
// two-ball rig and both ropes, the saved power keys, and a count of what came to life.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "CaseNames.h"
#include "level/MainGame.h"
#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/UiImage.h"
#include "player/Bomb.h"
#include "player/Character.h"
#include "player/ModeRotationBall.h"
#include "player/PlayerController.h"
#include "player/Rope.h"
#include "player/Vehicle.h"

namespace shackle {
namespace {

using Keys = std::map<std::string, int>;

// The speed put on the prisoner template. A case that expects this value shows that no power
// changed the speed; the changed speeds in the tables are 600 and 700.
constexpr float kEditorSpeed = 450.0f;
// x and z differ in size and sign here, and the offsets below are non-zero on each axis, so a
// swapped axis or a wrong sign in the loadout's sums changes the expected position.
const Vector3 kPrisonerAt{2, 0, -4};
const Vector3 kBallAt{0, 0.5f, -6};
// Enters the result just for the long rope, where the ball is placed relative to the prisoner. The
// chained ball stays at kBallAt and ignores this offset.
const Vector3 kBallOffset{1, 0.5f, 3};
const Vector3 kChainOffset{0.5f, 0.25f, 1};
const Vector3 kLongOffset{1.5f, 0.75f, 2};

// Holds one engine with its own saved keys and templates for each test. A test calls Build once,
// which writes the keys and brings the hub to life, then inspects what was spawned through Live,
// Prisoner and Speed. All references handed out belong to the engine, so they are valid just as
// long as the fixture.
class LoadoutTest : public ::testing::Test {
 protected:
  // Pairs a reference to the template's root with its name. The reference points at the prototype
  // itself, so the prototype has to stay in the engine until the hub has spawned from it.
  TemplateRef Template(SceneObject& root) { return {ObjectRef(root), root.Name()}; }

  // Puts the Rope component on a child and not on the root. Tests that start from a live Rope
  // therefore go through Object().Root() to reach the name and the position that the loadout sets.
  TemplateRef MakeRope(const std::string& name, Vector3 offset) {
    SceneObject& root = engine_.CreatePrototype(name);
    // A starting position that no test expects. The chain rope should end at z -5 and the long
    // rope at z -6, so a rope left where its template stood fails the position checks.
    root.SetLocalPosition({0, 0, 7});
    SceneObject& holder = engine_.CreatePrototype("Rope", &root);
    holder.AddComponent<Rope>().OffSetPosition = offset;
    return Template(root);
  }

  // Builds the hub after writing `keys`: creation runs the loadout (the hub is a tutorial hub, so no
  // layout or boss is looked for).
  MainGame& Build(const Keys& keys, const std::function<void(MainGame&)>& configure = {}) {
    // The keys must be stored before the hub is instantiated, because the loadout reads them
    // during creation; a key written afterwards would not change what was spawned.
    for (const auto& [key, value] : keys) Saved(engine_).SetInt(key, value);
    SceneObject& prisoner = engine_.CreatePrototype("Prisoner");
    auto& character = prisoner.AddComponent<Character>();
    // The spawn place comes from these two fields and not from the prototype's own transform,
    // which is left untouched. The placement test compares the live prisoner with them.
    character.OriginalPosition = kPrisonerAt;
    character.OriginalRotation = {0, 30, 0};
    prisoner.AddComponent<PlayerController>().moveSpeed = kEditorSpeed;

    SceneObject& car = engine_.CreatePrototype("01");
    auto& vehicle = car.AddComponent<Vehicle>();
    vehicle.OriginalPosition = {6, 0, 8};
    vehicle.OriginalRotation = {0, -90, 0};

    SceneObject& ball = engine_.CreatePrototype("Ball");
    auto& bomb = ball.AddComponent<Bomb>();
    bomb.OriginalPosition = kBallAt;
    bomb.OriginalRotation = {0, 45, 0};
    // Different from OriginalPosition on x and z, so the ball's final place tells which of the two
    // the loadout used.
    bomb.OffSetPosition = kBallOffset;

    SceneObject& rig = engine_.CreatePrototype("BallsRotation");
    rig.AddComponent<ModeRotationBall>();

    // The hub is a prototype too, so its lists can be filled before its creation code runs. Adding
    // the component to a live object would start the loadout with empty lists.
    SceneObject& hubPrototype = engine_.CreatePrototype("Hub");
    auto& hub = hubPrototype.AddComponent<MainGame>();
    hub.SceneGuide = true;
    // The four lists hold one entry each, so index 0 is the sole valid choice. With no "Clothes"
    // or "Cars" key saved, the prisoner and the car come from that entry.
    hub.AllCharacters = {Template(prisoner)};
    hub.AllCars = {Template(car)};
    hub.AllBalls = {Template(ball)};
    hub.AllBallsRotation = {Template(rig)};
    hub.ChainRopeTemplate = MakeRope("ChainRope", kChainOffset);
    hub.LongRopeTemplate = MakeRope("LongRope", kLongOffset);
    // Runs after the default setup and before instantiation, so a caller can override any field
    // set above and the hub's creation still sees the change. The boss fixture uses this to turn
    // SceneGuide off again.
    if (configure) configure(hub);
    // Returns the live hub, not the prototype that was configured above. Changes made to the
    // prototype after this point would not reach it.
    return *engine_.Instantiate(hubPrototype).GetComponent<MainGame>();
  }

  template <class T>
  std::vector<T*> Live() const {
    // Prototypes are not among the results: the ball prototype carries a Bomb in each test, yet a
    // tornado loadout is expected to have none. Counts taken from this list are therefore counts
    // of spawned objects.
    return engine_.FindComponents<T>();
  }

  // Dereferences hub.Character without a check, as Speed does. A test must first be sure that a
  // prisoner was spawned, which does not happen when the saved outfit index is out of range.
  Character& Prisoner(MainGame& hub) { return *hub.Character->GetComponent<Character>(); }
  float Speed(MainGame& hub) { return hub.Character->GetComponent<PlayerController>()->moveSpeed; }

  Engine engine_;
};

// One row of the power table: the keys saved before creation, then the expected number of live
// objects, the prisoner's speed, the hub's LongRope flag and the prisoner's mode flags. Rows are
// filled by position, so the order of these members has to match the rows below.
struct PowerCase {
  const char* name;
  Keys keys;
  int balls, chainRopes, longRopes, rigs;
  float speed;
  bool longRope, tornado, cyclops, police, attack;
  int attackType;
};

// Names the case in failure messages.
void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

class PowerGroups : public LoadoutTest, public ::testing::WithParamInterface<PowerCase> {};

// The powers form two groups and each group takes one. In the first, two balls go before the long
// rope and the tornado before the cyclops; in the second the order is speed up, disguise,
// shuriken. The groups combine: CYCLOPS with SHURIKEN sets both ModeCyclops and ModeAttackPolice.
TEST_P(PowerGroups, TakeTheFirstEquippedKeyOfEach) {
  const PowerCase& c = GetParam();
  MainGame& hub = Build(c.keys);
  // Stops the case here when there is no prisoner, since the speed and mode checks below would
  // dereference an empty reference.
  ASSERT_TRUE(hub.Character) << c.name;
  EXPECT_EQ(Live<Bomb>().size(), size_t(c.balls)) << c.name;
  int chain = 0, longRopes = 0;
  for (Rope* rope : Live<Rope>()) {
    // Both rope kinds carry the same component, so the root's name, which a spawned copy shares
    // with its template, tells them apart.
    std::string root = rope->Object().Root().Name();
    // The comparison adds 1 when the name matches and 0 when it does not.
    chain += root == "ChainRope";
    longRopes += root == "LongRope";
  }
  EXPECT_EQ(chain, c.chainRopes) << c.name;
  EXPECT_EQ(longRopes, c.longRopes) << c.name;
  EXPECT_EQ(Live<ModeRotationBall>().size(), size_t(c.rigs)) << c.name;
  EXPECT_FLOAT_EQ(Speed(hub), c.speed) << c.name;
  EXPECT_EQ(hub.LongRope, c.longRope) << c.name;
  Character& prisoner = Prisoner(hub);
  EXPECT_EQ(prisoner.ModeTornado, c.tornado) << c.name;
  EXPECT_EQ(prisoner.ModeCyclops, c.cyclops) << c.name;
  EXPECT_EQ(prisoner.ModePolice, c.police) << c.name;
  EXPECT_EQ(prisoner.ModeAttackPolice, c.attack) << c.name;
  EXPECT_EQ(prisoner.TypeOfAttack, c.attackType) << c.name;
  // The car belongs to no power group, so exactly one is expected whatever keys are saved.
  EXPECT_EQ(Live<Vehicle>().size(), 1u) << c.name;
}

// After the keys come balls, chain ropes, long ropes, rigs and speed. "long rope with speed up"
// reads 1, 0, 1, 0, 700: the ball hangs on the long rope, and the 700 of the speed power replaces
// the 600 that the long rope gives alone. The last row shows that a key counts as equipped at 1,
// not at any non-zero value.
INSTANTIATE_TEST_SUITE_P(
    Table, PowerGroups,
    ::testing::Values(
        PowerCase{"none", {}, 1, 1, 0, 0, kEditorSpeed, false, false, false, false, false, 0},
        PowerCase{"two balls", {{"TWO BALLS", 1}}, 0, 0, 0, 1, kEditorSpeed, false, false, false, false, false, 0},
        PowerCase{"two balls win over the long rope", {{"TWO BALLS", 1}, {"LONG ROPE", 1}}, 0, 0, 0, 1, kEditorSpeed,
                  false, false, false, false, false, 0},
        PowerCase{"long rope", {{"LONG ROPE", 1}}, 1, 0, 1, 0, 600, true, false, false, false, false, 0},
        PowerCase{"long rope with speed up", {{"LONG ROPE", 1}, {"SPEED UP", 1}}, 1, 0, 1, 0, 700, true, false, false,
                  false, false, 0},
        PowerCase{"tornado", {{"TORNADO", 1}}, 0, 0, 0, 0, 600, false, true, false, false, false, 0},
        PowerCase{"tornado wins over cyclops", {{"TORNADO", 1}, {"CYCLOPS", 1}}, 0, 0, 0, 0, 600, false, true, false,
                  false, false, 0},
        PowerCase{"cyclops", {{"CYCLOPS", 1}}, 0, 0, 0, 0, kEditorSpeed, false, false, true, false, false, 0},
        PowerCase{"speed up wins over the disguise", {{"SPEED UP", 1}, {"HIDE UP", 1}}, 1, 1, 0, 0, 700, false, false,
                  false, false, false, 0},
        PowerCase{"disguise wins over the shuriken", {{"HIDE UP", 1}, {"SHURIKEN", 1}}, 1, 1, 0, 0, kEditorSpeed,
                  false, false, false, true, false, 0},
        PowerCase{"shuriken beside the laser", {{"SHURIKEN", 1}, {"CYCLOPS", 1}}, 0, 0, 0, 0, kEditorSpeed, false,
                  false, true, false, true, 0},
        PowerCase{"a key at 2 is not equipped", {{"TWO BALLS", 2}, {"SPEED UP", 2}}, 1, 1, 0, 0, kEditorSpeed, false,
                  false, false, false, false, 0}),
                         ::shackle::testing::PrintedName{});

// With no power saved the ball keeps its own original position and rotation, while the rope is
// placed relative to the prisoner.
TEST_F(LoadoutTest, TheChainedBallKeepsItsPlacementAndTheRopeSitsBesideThePrisoner) {
  MainGame& hub = Build({});
  EXPECT_EQ(hub.Character->Position(), kPrisonerAt);
  EXPECT_NEAR(hub.Character->LocalEulerAngles().y, 30, 1e-3);
  ASSERT_EQ(Live<Bomb>().size(), 1u);
  SceneObject& ball = Live<Bomb>()[0]->Object();
  EXPECT_EQ(ball.Position(), kBallAt);
  EXPECT_NEAR(ball.LocalEulerAngles().y, 45, 1e-3);
  EXPECT_EQ(ball.LocalScale(), (Vector3{1, 1, 1}));
  ASSERT_EQ(Live<Rope>().size(), 1u);
  SceneObject& rope = Live<Rope>()[0]->Object().Root();
  // The offset is added on x and subtracted on z: 2 + 0.5 = 2.5 and -4 - 1 = -5, with the height
  // 0.25 taken from the offset.
  EXPECT_EQ(rope.Position(), (Vector3{kPrisonerAt.x + kChainOffset.x, kChainOffset.y, kPrisonerAt.z - kChainOffset.z}));
  // The rope template has no rotation of its own, so the quarter turn comes from the loadout.
  EXPECT_NEAR(rope.EulerAngles().y, 90, 1e-3);
  SceneObject& car = Live<Vehicle>()[0]->Object();
  EXPECT_EQ(car.Position(), (Vector3{6, 0, 8}));
  // The template says -90; the same turn reads back as 270.
  EXPECT_NEAR(car.LocalEulerAngles().y, 270, 1e-3);
}

// Here the ball's own original position is ignored. Its offset is subtracted on both x and z,
// giving (1, 0.5, -7), while the rope adds its offset on x and subtracts it on z, giving (3.5,
// 0.75, -6).
TEST_F(LoadoutTest, TheLongRopeBallTrailsThePrisonerByItsOffset) {
  MainGame& hub = Build({{"LONG ROPE", 1}});
  SceneObject& ball = Live<Bomb>()[0]->Object();
  EXPECT_EQ(ball.Position(), (Vector3{kPrisonerAt.x - kBallOffset.x, kBallOffset.y, kPrisonerAt.z - kBallOffset.z}));
  SceneObject& rope = Live<Rope>()[0]->Object().Root();
  EXPECT_EQ(rope.Position(), (Vector3{kPrisonerAt.x + kLongOffset.x, kLongOffset.y, kPrisonerAt.z - kLongOffset.z}));
  EXPECT_TRUE(hub.LongRope);
}

// Saved keys and the scale expected on all three axes of the ball. The rows follow 1 + Size_Ball /
// 100, so 50 gives 1.5 and 0 leaves the ball at its normal size.
struct SizeCase {
  Keys keys;
  float scale;
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter.
// The map is ordered by key, so a row prints the same text each time.
void PrintTo(const SizeCase& c, std::ostream* os) {
  for (const auto& [key, value] : c.keys) *os << key << "=" << value << " ";
}

class BallSize : public LoadoutTest, public ::testing::WithParamInterface<SizeCase> {};

// Needs a loadout with exactly one ball. A row with TWO BALLS or TORNADO would stop at the
// assertion, because those powers spawn no Bomb.
TEST_P(BallSize, ScalesTheBallUniformly) {
  Build(GetParam().keys);
  ASSERT_EQ(Live<Bomb>().size(), 1u);
  Vector3 s = Live<Bomb>()[0]->Object().LocalScale();
  EXPECT_FLOAT_EQ(s.x, GetParam().scale);
  EXPECT_FLOAT_EQ(s.y, GetParam().scale);
  EXPECT_FLOAT_EQ(s.z, GetParam().scale);
}

// The size is combined with a key of either group to show that it applies to the chained ball, to
// the long rope's ball and beside the speed power.
INSTANTIATE_TEST_SUITE_P(Table, BallSize,
                         ::testing::Values(SizeCase{{{"Size_Ball", 50}}, 1.5f},
                                           SizeCase{{{"Size_Ball", 50}, {"LONG ROPE", 1}}, 1.5f},
                                           SizeCase{{{"Size_Ball", 0}}, 1.0f},
                                           SizeCase{{{"Size_Ball", 100}, {"SPEED UP", 1}}, 2.0f}),
                         ::shackle::testing::PrintedName{});

// A size of 50 would scale a single ball to 1.5, but the rig stays at 1 and stands exactly on the
// prisoner, with no offset.
TEST_F(LoadoutTest, TheTwoBallRigSpawnsAtThePrisonerUnscaled) {
  Build({{"TWO BALLS", 1}, {"Size_Ball", 50}});
  ASSERT_EQ(Live<ModeRotationBall>().size(), 1u);
  SceneObject& rig = Live<ModeRotationBall>()[0]->Object();
  EXPECT_EQ(rig.Position(), kPrisonerAt);
  EXPECT_EQ(rig.LocalScale(), (Vector3{1, 1, 1}));
}

// Calls the hub's operations one after another on the same hub, so the counts build up: no ball at
// first, one after ManageBalls, then three after ManageExtraBoulder. TORNADO gives the empty start
// that makes these counts readable.
TEST_F(LoadoutTest, TheOperationsTheLevelStartDoesNotCall) {
  MainGame& hub = Build({{"TORNADO", 1}});  // no ball or rope to begin with
  hub.ManageBalls();
  EXPECT_EQ(Live<Bomb>().size(), 1u);
  // ManageBalls adds a ball without a rope, so the ropes found further down all come from
  // ManageExtraBoulder.
  EXPECT_TRUE(Live<Rope>().empty());
  hub.ManageExtraBoulder();
  EXPECT_EQ(Live<Bomb>().size(), 3u);
  std::vector<int> held;
  for (Rope* rope : Live<Rope>()) held.push_back(rope->LengthBall);
  // Sorted so that the check does not depend on the order in which the engine lists the ropes. The
  // two extra ropes hold balls 0 and 1.
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, (std::vector<int>{0, 1}));
  hub.ManageModeRicochetPenetrate();
  EXPECT_TRUE(Prisoner(hub).ModeAttackPolice);
  // The shuriken key sets the same ModeAttackPolice flag but leaves the type at 0; the type is
  // what separates the two attacks.
  EXPECT_EQ(Prisoner(hub).TypeOfAttack, 1);
}

// Saves all seven power keys at 1 beside two keys that are not powers, then expects the powers at
// 0 and the other two at their old values.
TEST_F(LoadoutTest, DeleteKeyEquipmentClearsEveryPowerKeyAndNothingElse) {
  Keys keys = {{"TWO BALLS", 1}, {"LONG ROPE", 1}, {"TORNADO", 1}, {"CYCLOPS", 1}, {"SPEED UP", 1},
               {"HIDE UP", 1}, {"SHURIKEN", 1}, {"Size_Ball", 30}, {"Balls", 0}};
  MainGame& hub = Build(keys);
  hub.DeleteKeyEquipment();
  for (const auto& [key, value] : keys) {
    bool power = key != "Size_Ball" && key != "Balls";
    EXPECT_EQ(Saved(engine_).GetInt(key), power ? 0 : value) << key;
    // GetInt also gives 0 for an absent key, so this check is what shows that the power keys are
    // kept at 0 and not removed.
    EXPECT_TRUE(Saved(engine_).HasKey(key)) << key;
  }
}

// Index 4 lies past the one-entry outfit list and -1 lies below the car list. Neither is clamped
// to a valid entry, and the ball is still spawned although there is no prisoner.
TEST_F(LoadoutTest, AnOutfitIndexOutsideTheListSpawnsNoPrisonerAndNoCrash) {
  MainGame& hub = Build({{"Clothes", 4}, {"Cars", -1}});
  EXPECT_FALSE(hub.Character);
  EXPECT_TRUE(Live<Vehicle>().empty());
  EXPECT_EQ(Live<Bomb>().size(), 1u);
}

// ---- Boss schedule ---------------------------------------------------------------------------------

// An enemy of the boss fixture, with the kind it was made for.
class BossMarker : public Component {
 public:
  // 1 to 7 for the enemy templates and 100 for the helicopter. The test reads it from spawned
  // objects, so the value has to carry over from the prototype to its copy.
  int Kind = 0;
  static void Describe(ClassBuilder<BossMarker>& c) { SHACKLE_FIELD(c, Kind); }
};

// One row of the boss table: the level and remote setting going in, then the state of the hub's
// table and the spawned enemies expected after creation.
struct BossCase {
  const char* name;
  int levelIndex;
  std::optional<int64_t> sequence;  // remote I_CORE_BOSSES_SEQUENCE; none: the default
  // The fixture's table holds Boss_Ghost in entry 5, so another value here means that the remote
  // setting, or its default, replaced it.
  MainGame::Type entry5After;
  // There are two spawn points, so this is 2 for a level with enemies and 0 for one without. The
  // helicopter is counted separately.
  int bossesSpawned;
  int spawnedKind;  // type of the spawned template
  bool helicopter;
  bool bossTemplatesMissing = false;  // only the officer (type 1) has a template
};

void PrintTo(const BossCase& c, std::ostream* os) { *os << c.name; }

class BossSchedule : public LoadoutTest, public ::testing::WithParamInterface<BossCase> {
 protected:
  // Seven enemy templates (one per type 1..7), a helicopter, two spawn points, and a table whose entry
  // 5 is a ghost boss and entry 2 a swat boss; the rest are officers or nothing.
  MainGame& BuildBosses(int levelIndex, bool bossTemplatesMissing = false) {
    // The spawn points are live scene objects and must exist before the hub is built, since the
    // hub places its enemies during creation.
    SceneObject& points = engine_.CreateObject("AllPointBosses");
    points.SetTag("AllPointBosses");
    engine_.CreateObject("PointA", &points).SetLocalPosition({-3, 0, 12});
    engine_.CreateObject("PointB", &points).SetLocalPosition({3, 0, 12});
    std::vector<TemplateRef> bosses;
    for (int kind = 1; kind <= 7; ++kind) {
      SceneObject& boss = engine_.CreatePrototype("Boss" + std::to_string(kind));
      boss.AddComponent<BossMarker>().Kind = kind;
      // A missing template becomes an empty reference and not a shorter list, so kind k stays at
      // index k - 1 whether or not its template exists.
      bosses.push_back(bossTemplatesMissing && kind > 1 ? TemplateRef() : Template(boss));
    }
    SceneObject& helicopter = engine_.CreatePrototype("Helicopter");
    helicopter.AddComponent<BossMarker>().Kind = 100;
    helicopter.SetLocalPosition({0, 20, 30});
    using T = MainGame::Type;
    // The saved key selects the entry of PoliceTypes that this level uses, counted from 0.
    return Build({{"LengthDataPolice", levelIndex}}, [&](MainGame& hub) {
      // Undoes the tutorial setting made by Build, under which no bosses are looked for.
      hub.SceneGuide = false;
      hub.AllBosses = bosses;
      hub.Helicopter = Template(helicopter);
      hub.PoliceTypes = {T::Normal, T::Nothing, T::Boss_Swat, T::Normal, T::Boss_Helicopter, T::Boss_Ghost};
    });
  }
};

TEST_P(BossSchedule, PlacesTheLevelsEnemiesAtEverySpawnPoint) {
  const BossCase& c = GetParam();
  // Has to be set before the hub is built, because entry 5 is settled during creation. Leaving it
  // unset is not the same as 0: unset takes the default, a helicopter level, while 0 keeps the
  // table's ghost.
  if (c.sequence)
    engine_.Service<OutsideService>().Services().Mediation().SetRemoteValue("I_CORE_BOSSES_SEQUENCE", *c.sequence);
  // Must be in place before the hub is built, since the warning is logged during creation.
  LogCapture log;
  MainGame& hub = BuildBosses(c.levelIndex, c.bossTemplatesMissing);
  EXPECT_EQ(hub.PoliceTypes[5], c.entry5After) << c.name;
  // A stand-in is reported; a level whose kind has its template logs nothing.
  bool warned = false;
  for (const LogCapture::Message& m : log.Messages())
    warned |= m.level == LogLevel::kWarning && m.text.find("ordinary officers stand in") != std::string::npos;
  const bool bossLevel = c.levelIndex < int(hub.PoliceTypes.size()) && int(hub.PoliceTypes[size_t(c.levelIndex)]) > 1;
  EXPECT_EQ(warned, c.bossTemplatesMissing && bossLevel) << c.name;
  int bosses = 0, helicopters = 0;
  for (BossMarker* marker : Live<BossMarker>()) {
    // The helicopter is told apart by its marker and skipped, so it does not disturb the boss
    // count or the kind check. It keeps its template's position instead of going to a spawn point.
    if (marker->Kind == 100) {
      ++helicopters;
      EXPECT_EQ(marker->Object().Position(), (Vector3{0, 20, 30}));
      continue;
    }
    ++bosses;
    EXPECT_EQ(marker->Kind, c.spawnedKind) << c.name;
    // The templates have no rotation, so the half turn is applied when they are placed.
    EXPECT_NEAR(marker->Object().EulerAngles().y, 180, 1e-3);
    // Both spawn points lie at z 12, so one value holds for either.
    EXPECT_EQ(marker->Object().Position().z, 12);
  }
  EXPECT_EQ(bosses, c.bossesSpawned) << c.name;
  EXPECT_EQ(helicopters, c.helicopter ? 1 : 0) << c.name;
}

using T = MainGame::Type;
// The remote number is not the type number: 1 to 6 select dive, swat, trawl, summons, ghost and
// helicopter, whose types are 2, 3, 6, 7, 4 and 5. Where a template is missing the officers come
// as type 1, yet the table entry keeps its boss type, and a helicopter level still gets its
// helicopter.
INSTANTIATE_TEST_SUITE_P(
    Table, BossSchedule,
    ::testing::Values(BossCase{"officers", 0, {}, T::Boss_Ghost, 2, 1, false},
                      BossCase{"nothing", 1, {}, T::Boss_Ghost, 0, 0, false},
                      BossCase{"a swat level", 2, {}, T::Boss_Ghost, 2, 3, false},
                      BossCase{"a helicopter level adds the helicopter", 4, {}, T::Boss_Ghost, 2, 5, true},
                      BossCase{"the sixth level takes the remote default", 5, {}, T::Boss_Helicopter, 2, 5, true},
                      BossCase{"remote 3 makes it a trawl level", 5, 3, T::Boss_Trawl, 2, 6, false},
                      BossCase{"remote 1 makes it a diver level", 5, 1, T::Boss_Dive, 2, 2, false},
                      BossCase{"remote 2 makes it a swat level", 5, 2, T::Boss_Swat, 2, 3, false},
                      BossCase{"remote 4 makes it a summoner level", 5, 4, T::Boss_Summons, 2, 7, false},
                      BossCase{"remote 5 makes it a ghost level", 5, 5, T::Boss_Ghost, 2, 4, false},
                      BossCase{"remote 6 makes it a helicopter level", 5, 6, T::Boss_Helicopter, 2, 5, true},
                      BossCase{"a boss kind without its template gets officers", 2, {}, T::Boss_Ghost, 2, 1, false, true},
                      BossCase{"the helicopter comes without its officers' template", 4, {}, T::Boss_Ghost, 2, 1, true,
                               true},
                      BossCase{"officers need no stand-in", 0, {}, T::Boss_Ghost, 2, 1, false, true},
                      BossCase{"remote 0 leaves the table", 5, 0, T::Boss_Ghost, 2, 4, false},
                      BossCase{"remote 7 leaves the table", 5, 7, T::Boss_Ghost, 2, 4, false},
                      BossCase{"only the sixth level is overridden", 2, 3, T::Boss_Ghost, 2, 3, false},
                      BossCase{"an index past the table spawns nothing", 9, {}, T::Boss_Ghost, 0, 0, false}),
                         ::shackle::testing::PrintedName{});

// The icon level is the world times 5, and a boss type t uses sprite t - 2: trawl is type 6 and so
// takes index 4. An officer level, or an index past the table, leaves the sprite as it was.
TEST_F(LoadoutTest, TheBossIconShowsTheBossOfTheWorldsIconLevel) {
  using T = MainGame::Type;
  struct Case {
    int world;
    T type;
    std::string sprite;
  };
  for (const Case& c : {Case{1, T::Boss_Trawl, "trawl"}, Case{1, T::Normal, "before"}, Case{1, T::Boss_Dive, "dive"},
                        Case{2, T::Boss_Summons, "before"}}) {
    // A new engine for each case, shadowing none of the fixture's state, so the saved world and
    // icon key of one case cannot reach the next.
    Engine engine;
    Saved(engine).SetInt("World", c.world);
    SceneObject& hubObject = engine.CreateObject("Hub");
    auto& hub = hubObject.AddComponent<MainGame>();
    SceneObject& icon = engine.CreateObject("Icon");
    hub.Icon_BossFighter = &icon.AddComponent<UiImage>();
    // A marker value: finding it again after the call means that the icon was left alone.
    hub.Icon_BossFighter->SetSprite("before");
    hub.AllIconBoss = {"dive", "swat", "ghost", "helicopter", "trawl", "summons"};
    // Index 5 (world 1 x 5) holds the case's type; world 2's index 10 is past this table.
    hub.PoliceTypes = {T::Normal, T::Normal, T::Normal, T::Normal, T::Normal, c.type, T::Normal};
    hub.ManageBossIcon();
    // The key is expected in all four cases, including world 2, where 10 is outside the table and
    // no sprite is chosen.
    EXPECT_EQ(Saved(engine).GetInt("IconBoss"), c.world * 5);
    EXPECT_EQ(hub.Icon_BossFighter->Sprite, c.sprite) << "world " << c.world;
  }
}

}  // namespace
}  // namespace shackle
