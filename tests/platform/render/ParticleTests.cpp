// The CPU particle system and its recipes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Render.h"

namespace shackle {
namespace {

// Loads and parses particle recipes, samples a colour gradient, and steps emitters to check their
// counts, positions and rotations. The emitter tests follow one path: fill a recipe, often through
// Burst, create an emitter in a fresh ParticleSystem, apply overrides, then call Step and read
// back through ParticleCount, Finished or ForEachEmitter. Overrides come before the first Step
// because a burst at time 0 spawns its particles there. Burst sets the rate to 0 and both lifetime
// limits equal, so counts are exact and the particles of a burst expire together.
ParticleRecipe Burst(int count, float lifetime) {
  ParticleRecipe r;
  r.duration = 0.5f;
  r.rate = 0;
  r.bursts = {{0, count}};
  r.lifetimeMin = r.lifetimeMax = lifetime;
  r.maxParticles = 64;
  return r;
}

TEST(ParticleRecipes, EveryShippedRecipeLoads) {
  std::unique_ptr<ParticleSystem> ownedSystem = ParticleSystem::Create();
  ParticleSystem& system = *ownedSystem;
  std::vector<std::string> errors;
  int loaded = system.LoadRecipes(std::string(SHACKLE_SOURCE_DIR) + "/assets/particles", errors);
  for (auto& e : errors) ADD_FAILURE() << e;
  const char* names[] = {"smoke", "dust", "sparks", "footprints", "coin_pickup", "confetti", "fireworks",
                         "explosion", "stars_head", "tornado", "laser", "laser_hit", "shuriken_trail",
                         "rocket_trail", "summons_puff"};
  // The count must match the list, so a recipe added to the assets has to be named here as well.
  EXPECT_EQ(loaded, int(std::size(names)));
  for (const char* name : names) {
    const ParticleRecipe* r = system.FindRecipe(name);
    // Stops the test on a missing recipe, because the pointer is dereferenced just below.
    ASSERT_NE(r, nullptr) << name;
    // Each must make particles within its first second.
    std::unique_ptr<ParticleSystem> ownedRun = ParticleSystem::Create();
    ParticleSystem& run = *ownedRun;
    EmitterId id = run.CreateEmitter(*r, {0, 0, 0});
    // Keeps the peak rather than the final count: a short effect may already be over when the
    // second ends.
    int most = 0;
    for (int i = 0; i < 60; ++i) {
      run.Step(1.0f / 60);
      most = std::max(most, run.ParticleCount(id));
    }
    EXPECT_GT(most, 0) << name;
  }
}

TEST(ParticleRecipes, BadRecipesAreRefusedWithTheReason) {
  struct Case {
    const char* json;
    int line;  // where the error points
    const char* mentions;
  } cases[] = {
      {"[1, 2]", 1, "JSON object"},
      {"{\"looping\": true,\n \"rate\": \"many\"}", 2, "rate"},
      {"{\"colour\": 1}", 1, "unknown key \"colour\""},
      {"{\"shape\": \"donut\"}", 1, "shape"},
      {"{\n\n\"lifetime\": [2, 1]}", 3, "lifetime"},
      {"{\"maxParticles\": 0}", 1, "maxParticles"},
      {"{\"colorOverLife\": [\n{\"t\": 0}]}", 2, "colour key"},
      {"{\"shapeScale\": [1, 2]}", 1, "shapeScale"},
      {"{\"rate\": 1,\n \"rate\": 2}", 2, "key \"rate\" appears twice"},
      {"{\"rate\":\n 1e400}", 2, "number overflow"},
  };
  for (const Case& c : cases) {
    ParticleRecipe r;
    std::string error;
    EXPECT_FALSE(ParseParticleRecipe(c.json, "fx.json", &r, error)) << c.json;
    // Searching backwards from position 0 can match only at the very start, so the message has to
    // begin with, for example, "fx.json:3: ".
    EXPECT_EQ(error.rfind(std::string("fx.json:") + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.json << " -> " << error;
  }
  ParticleRecipe r;
  std::string error;
  ASSERT_TRUE(ParseParticleRecipe(R"({"looping": true, "lifetime": [1, 2], "shape": "box",
      "shapeScale": [2, 3, 4], "colorOverLife": [{"t": 1, "color": [0, 0, 1, 0]}, {"t": 0, "color": [1, 0, 0]}]})",
                                  "fx.json", &r, error))
      << error;
  EXPECT_TRUE(r.looping);
  EXPECT_EQ(r.shape, EmissionShape::Box);
  EXPECT_EQ(r.shapeScale, Vector3(2, 3, 4));
  EXPECT_FLOAT_EQ(r.lifetimeMax, 2);
  // The key at time 0 is listed second and gives three numbers, so this also checks that a missing
  // alpha becomes 1.
  EXPECT_EQ(r.colorOverLife.front().color, Color(1, 0, 0, 1)) << "keys are sorted by time";
}

TEST(ParticleGradient, InterpolatesBetweenKeysAndHoldsEnds) {
  // Time 0.4 is halfway from 0.2 to 0.6, so red, blue and alpha all come to 0.5; times 0 and 1 lie
  // outside the keys and take the nearest one's colour.
  ColorKey keys[] = {{0.2f, {1, 0, 0, 1}}, {0.6f, {0, 0, 1, 0}}};
  struct Case {
    float t;
    Color expected;
  } cases[] = {{0, {1, 0, 0, 1}}, {0.4f, {0.5f, 0, 0.5f, 0.5f}}, {1, {0, 0, 1, 0}}};
  for (const Case& c : cases) {
    Color got = EvaluateGradient(keys, c.t);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5) << c.t;
    EXPECT_NEAR(got.b, c.expected.b, 1e-5) << c.t;
    EXPECT_NEAR(got.a, c.expected.a, 1e-5) << c.t;
  }
}

TEST(ParticleEmitters, OneShotFinishesOnceWithItsUserData) {
  std::unique_ptr<ParticleSystem> ownedSystem = ParticleSystem::Create();
  ParticleSystem& system = *ownedSystem;
  EmitterId id = system.CreateEmitter(Burst(10, 0.3f), {0, 0, 0});
  system.SetUserData(id, 42);
  system.Step(0.01f);
  EXPECT_EQ(system.ParticleCount(id), 10);
  int reports = 0;
  // Two seconds in all, well past both the 0.5 s duration and the 0.3 s lifetime.
  for (int i = 0; i < 100; ++i) {
    system.Step(0.02f);
    // Read after every step and summed, so a report that stayed in the list for a second step
    // would be counted twice and fail the test.
    for (auto& f : system.Finished()) {
      EXPECT_EQ(f.emitter, id);
      EXPECT_EQ(f.userData, 42u);
      ++reports;
    }
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(system.ParticleCount(id), 0);
  EXPECT_TRUE(system.IsAlive(id)) << "finished emitters wait to be destroyed";
  system.DestroyEmitter(id);
  EXPECT_FALSE(system.IsAlive(id));
}

TEST(ParticleEmitters, LoopingKeepsEmittingUntilStopped) {
  ParticleRecipe r;
  r.looping = true;
  r.duration = 0.5f;
  r.rate = 40;
  r.lifetimeMin = r.lifetimeMax = 0.25f;
  std::unique_ptr<ParticleSystem> ownedSystem = ParticleSystem::Create();
  ParticleSystem& system = *ownedSystem;
  EmitterId id = system.CreateEmitter(r, {});
  for (int i = 0; i < 300; ++i) system.Step(1.0f / 60);  // five seconds, ten cycles
  // Steady state: rate x lifetime particles alive.
  EXPECT_NEAR(system.ParticleCount(id), 10, 2);
  EXPECT_TRUE(system.Finished().empty());
  system.Stop(id);
  // Half a second is twice the 0.25 s lifetime, so particles born just before the stop have time
  // to die.
  for (int i = 0; i < 30; ++i) system.Step(1.0f / 60);
  EXPECT_EQ(system.ParticleCount(id), 0);
}

TEST(ParticleEmitters, PoolCapsTheParticleCount) {
  // The lifetime of 1 s far outlasts the single step, so the count shows the cap and not particles
  // that have died.
  ParticleRecipe r = Burst(500, 1);
  r.maxParticles = 32;
  std::unique_ptr<ParticleSystem> ownedSystem = ParticleSystem::Create();
  ParticleSystem& system = *ownedSystem;
  EmitterId id = system.CreateEmitter(r, {});
  system.Step(0.01f);
  EXPECT_EQ(system.ParticleCount(id), 32);
}

// Spread of particle positions around the emitter after a tiny step, per axis.
Vector3 Spread(ParticleSystem& system) {
  struct Acc {
    Vector3 max;
  } acc;
  // The callback receives its state through the void pointer, so the lambda captures nothing and
  // the accumulator is passed as the last argument.
  system.ForEachEmitter(
      [](const ParticleSystem::EmitterView& v, void* c) {
        auto* a = static_cast<Acc*>(c);
        // Taking 10 from x removes the emitter position that both callers use; an emitter placed
        // elsewhere would give a wrong x spread.
        for (auto& p : v.particles)
          a->max = {std::max(a->max.x, std::fabs(p.position.x - 10)), std::max(a->max.y, std::fabs(p.position.y)),
                    std::max(a->max.z, std::fabs(p.position.z))};
      },
      &acc);
  return acc.max;
}

TEST(ParticleEmitters, ShapeScaleAndPositionSetAtRunTimeMoveTheSpawns) {
  ParticleRecipe r = Burst(60, 5);
  r.shape = EmissionShape::Box;
  // Without speed the particles stay where they spawn, so their positions show the shape alone.
  r.speedMin = r.speedMax = 0;
  std::unique_ptr<ParticleSystem> ownedSystem = ParticleSystem::Create();
  ParticleSystem& system = *ownedSystem;
  EmitterId id = system.CreateEmitter(r, {10, 0, 0});
  system.SetShapeScale(id, {8, 0.1f, 0.1f});  // a long wall along x
  system.Step(0.001f);
  Vector3 spread = Spread(system);
  // A box 8 long reaches 4 to each side of its centre, and 0.1 reaches 0.05. Sixty spawns are
  // enough to expect one beyond 3.
  EXPECT_GT(spread.x, 3.0f);
  EXPECT_LE(spread.x, 4.0f + 1e-4f);
  EXPECT_LE(spread.y, 0.05f + 1e-4f);

  std::unique_ptr<ParticleSystem> ownedMoved = ParticleSystem::Create();
  ParticleSystem& moved = *ownedMoved;
  EmitterId m = moved.CreateEmitter(r, {10, 0, 0});
  // A zero scale shrinks the box to a point, so every spawn lands on the offset and y can be
  // checked closely.
  moved.SetShapeScale(m, {0, 0, 0});
  moved.SetShapePosition(m, {0, 3, 0});  // a tower's collider centre
  moved.Step(0.001f);
  EXPECT_NEAR(Spread(moved).y, 3, 1e-3);
}

TEST(ParticleEmitters, StartRotationGravityAndDeterminism) {
  ParticleRecipe r = Burst(5, 5);
  r.rotationMin = -3;
  r.rotationMax = 3;
  r.gravity = 1;
  r.speedMin = r.speedMax = 0;
  // Builds a new system for each call, so runs share no random state, and copies the particles out
  // before that system is destroyed on return.
  auto run = [&](uint32_t seed, bool fixed) {
    std::unique_ptr<ParticleSystem> ownedSystem = ParticleSystem::Create(seed);
    ParticleSystem& system = *ownedSystem;
    EmitterId id = system.CreateEmitter(r, {});
    if (fixed) system.SetStartRotation(id, 1.25f);
    std::vector<ParticleView> out;
    for (int i = 0; i < 50; ++i) system.Step(0.02f);  // one second of fall
    system.ForEachEmitter(
        [](const ParticleSystem::EmitterView& v, void* c) {
          for (auto& p : v.particles) static_cast<std::vector<ParticleView>*>(c)->push_back(p);
        },
        &out);
    return out;
  };
  auto fixed = run(3, true);
  ASSERT_EQ(fixed.size(), 5u);
  for (auto& p : fixed) {
    // The recipe alone would pick from -3 to 3; five equal values show that the fixed rotation
    // replaces the range.
    EXPECT_FLOAT_EQ(p.rotation, 1.25f);
    // The exact fall is 4.905. Fifty steps of 0.02 s sum to about 5.00 if velocity is updated
    // before position and 4.81 if after, so 0.3 leaves room for either.
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.3f);  // explicit Euler over 50 steps
  }
  auto a = run(7, false), b = run(7, false), c = run(8, false);
  ASSERT_EQ(a.size(), b.size());
  bool allSame = true, anyDifferent = false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Compared exactly and index by index: the same seed must repeat both the values and the order
    // of the particles.
    allSame = allSame && a[i].rotation == b[i].rotation;
    // One difference is enough, since two seeds may agree on a single particle by chance.
    anyDifferent = anyDifferent || a[i].rotation != c[i].rotation;
  }
  EXPECT_TRUE(allSame) << "same seed, same particles";
  EXPECT_TRUE(anyDifferent) << "another seed, other particles";
}

}  // namespace
}  // namespace shackle
