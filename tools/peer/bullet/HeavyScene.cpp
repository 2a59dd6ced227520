// The heavy debris scene straight on Bullet, built as bench/physics/HeavySceneBench.cpp builds it through
// the engine: an 80 x 1 x 80 ground, walls of 40 bricks (0.5 x 0.25 x 0.5, mass 0.01) in rows of 12, an
// impulse on every brick at frame 10, 30 upright kinematic capsules walking through; 1,000 steps of 0.02 s.
// With --engine-settings it uses what the engine's world used to set (friction 0.6, sleep thresholds
// 0.05, every body a compound, continuous collision), to tell the settings' cost from the layer's.
// Prints one JSON line: mean and 99th percentile step, bricks awake at the end, peak memory.
#include <btBulletDynamicsCommon.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The scene's numbers, as the engine's bench has them.
constexpr int kBricksPerWall = 40, kWallsPerRow = 12, kCapsules = 30, kSteps = 1000, kImpulseFrame = 10;
constexpr float kStep = 0.02f;

// A missing, zero or non-numeric count leaves atoi returning 0 and the scene without bricks, while
// "--bricks" as the last argument falls through to the usage message and exit code 2.
struct Options {
  int bricks = 480;
  bool engineSettings = false;
};

Options ReadOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--bricks") == 0 && i + 1 < argc) o.bricks = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--engine-settings") == 0) o.engineSettings = true;
    else {
      std::fprintf(stderr, "usage: %s [--bricks N] [--engine-settings]\n", argv[0]);
      std::exit(2);
    }
  }
  return o;
}

class Scene {
 public:
  // Each wall is 10 bricks wide and 4 high, and each row of 12 walls lies 4 units nearer to
  // negative z than the last. Brick 53 is wall 1, brick 13 of it: x = -30 + 5 + 1.5 = -23.5, y =
  // 0.125 + 0.25 = 0.375, z = 10. The default 480 bricks fill exactly one row.
  explicit Scene(const Options& o) : options_(o) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    // Bullet otherwise refreshes the bounding box of every body each step, sleeping ones included.
    if (o.engineSettings) world_.setForceUpdateAllAabbs(false);
    groundShape_ = std::make_unique<btBoxShape>(btVector3(40, 0.5f, 40));
    // The box is given by half extents, so a centre at -0.5 puts the ground's top at height 0,
    // where the lowest bricks rest.
    Add(groundShape_.get(), 0, btVector3(0, -0.5f, 0), false);
    brickBox_ = std::make_unique<btBoxShape>(btVector3(0.25f, 0.125f, 0.25f));
    capsuleShape_ = std::make_unique<btCapsuleShape>(0.4f, 1.0f);
    for (int n = 0; n < o.bricks; ++n) {
      int w = n / kBricksPerWall, i = n % kBricksPerWall;
      float rowZ = 10.0f - 4.0f * float(w / kWallsPerRow);
      btVector3 p(-30.0f + 5.0f * float(w % kWallsPerRow) + 0.5f * float(i % 10), 0.125f + 0.25f * float(i / 10), rowZ);
      btCollisionShape* shape = brickBox_.get();
      if (o.engineSettings) shape = Compound(brickBox_.get());
      bricks_.push_back(Add(shape, 0.01f, p, false));
      rows_.push_back(w / kWallsPerRow);
    }
    for (int k = 0; k < kCapsules; ++k) {
      btCollisionShape* shape = o.engineSettings ? Compound(capsuleShape_.get()) : capsuleShape_.get();
      capsules_.push_back(Add(shape, 0, btVector3(-15.0f + float(k), 1, -5), true));
    }
  }

  // Members are destroyed in reverse order, bodies_ before world_, so the bodies must leave the
  // world first or its destructor would walk freed pointers.
  ~Scene() {
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
  }

  void Step(int f) {
    if (f == kImpulseFrame)
      for (size_t n = 0; n < bricks_.size(); ++n) {
        btVector3 p = bricks_[n]->getWorldTransform().getOrigin();
        // The push starts at ground level, 2 units in front of the brick's row, so it drives
        // bricks towards negative z and lifts higher ones more steeply. An impulse of 0.03 on mass
        // 0.01 changes the speed by 3 units a second.
        btVector3 from(p.x(), 0, 12.0f - 4.0f * float(rows_[n]));
        // applyCentralImpulse does not wake a sleeping body.
        bricks_[n]->activate(true);
        bricks_[n]->applyCentralImpulse((p - from).normalized() * 0.03f);
      }
    for (int k = 0; k < kCapsules; ++k) {
      btRigidBody& c = *capsules_[size_t(k)];
      btTransform t = c.getWorldTransform();
      // 0.05 a step is 2.5 units a second forwards; the sine adds a sideways sway, out of phase
      // from one capsule to the next.
      t.setOrigin(t.getOrigin() + btVector3(0.1f * std::sin(0.05f * float(f) + float(k)), 0, 0.05f));
      c.setWorldTransform(t);
    }
    // With zero substeps Bullet advances by exactly the time given, so each call is one simulation
    // step and the timings compare like with like.
    world_.stepSimulation(kStep, 0, kStep);
  }

  int Awake() const {
    return int(std::count_if(bricks_.begin(), bricks_.end(),
                             [](const btRigidBody* b) { return b->getActivationState() != ISLAND_SLEEPING; }));
  }

 private:
  // Bullet's compound does not own its child, so one box or capsule serves many compounds;
  // compounds_ keeps the wrappers alive for the bodies.
  btCollisionShape* Compound(btCollisionShape* child) {
    auto compound = std::make_unique<btCompoundShape>(true, 1);
    compound->addChildShape(btTransform::getIdentity(), child);
    compounds_.push_back(std::move(compound));
    return compounds_.back().get();
  }

  // Mass 0 with zero inertia makes a body Bullet does not move by forces. There is no motion
  // state, so Step can write a capsule's transform directly on the body.
  btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at, bool kinematic) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    if (options_.engineSettings) {
      info.m_friction = 0.6f;
      info.m_restitution = 0;
      info.m_linearSleepingThreshold = 0.05f;
      info.m_angularSleepingThreshold = 0.05f;
    }
    auto body = std::make_unique<btRigidBody>(info);
    if (kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (options_.engineSettings && mass > 0) {
      // The sweep starts once a brick moves over 0.125 in a step, half its height, which is 6.25
      // units a second here.
      body->setCcdMotionThreshold(0.125f);
      body->setCcdSweptSphereRadius(0.1f);
    }
    // The flags must be set before this call: Bullet picks the collision group from them, and
    // static and kinematic bodies are not paired with each other.
    world_.addRigidBody(body.get());
    bodies_.push_back(std::move(body));
    return bodies_.back().get();
  }

  Options options_;
  // The order of these members matters: the world is built from the addresses of the ones above it
  // and must be destroyed before them.
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  std::unique_ptr<btBoxShape> groundShape_, brickBox_;
  std::unique_ptr<btCapsuleShape> capsuleShape_;
  std::vector<std::unique_ptr<btCompoundShape>> compounds_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<btRigidBody*> bricks_, capsules_;
  // Row of each brick, by the same index as bricks_.
  std::vector<int> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options = ReadOptions(argc, argv);
  Scene scene(options);
  std::vector<double> micros;
  micros.reserve(kSteps);
  timespec cpuStart{}, cpuEnd{};
  // Started after the scene is built, so only the steps and their clock reads count, and only on
  // this thread.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
  for (int f = 0; f < kSteps; ++f) {
    auto start = std::chrono::steady_clock::now();
    scene.Step(f);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
  double cpu = double(cpuEnd.tv_sec - cpuStart.tv_sec) * 1e6 + double(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e3;
  std::vector<double> sorted = micros;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double m : micros) sum += m;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("{\"mean_us\": %.1f, \"p99_us\": %.1f, \"cpu_us\": %.1f, \"awake\": %d, \"peak_kb\": %ld}\n",
              sum / double(kSteps), sorted[size_t(double(kSteps) * 0.99)], cpu / double(kSteps), scene.Awake(),
              usage.ru_maxrss);
  return 0;
}
