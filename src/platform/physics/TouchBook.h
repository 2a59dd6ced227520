// Which collider pairs touch after each step, kept from the manifolds that step changed instead of read
// afresh from every manifold: once debris has settled most manifolds sleep, and reading each of them every
// step (and sorting all their pairs) was the largest cost the layer added to Bullet's own step.
// Part of the physics server's insides; nothing outside src/platform/physics includes this.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/physics/PairCounts.h"
#include "platform/physics/Physics.h"

namespace shackle {

// A collider pair found touching in one manifold; the pairs that begin to touch are sorted by pair, then
// by manifold, so their events come in the same order every run.
struct Touch {
  ColliderPair pair;
  int manifold = 0;  // the dispatcher's manifold index
};

// What one manifold holds: the pairs its points touch, each once. A manifold has at most four points.
struct ManifoldPairs {
  std::array<ColliderPair, 4> pairs;
  int count = 0;
  bool operator==(const ManifoldPairs& o) const {
    if (count != o.count) return false;
    for (int i = 0; i < count; ++i)
      if (pairs[size_t(i)] != o.pairs[size_t(i)]) return false;
    return true;
  }
  void Add(ColliderPair p) {
    for (int i = 0; i < count; ++i)
      if (pairs[size_t(i)] == p) return;
    if (count < 4) pairs[size_t(count++)] = p;
  }
};

// Reads which collider pairs a manifold's points touch (the Bullet world, which knows the colliders).
class PairReader {
 public:
  virtual void ReadPairs(const btPersistentManifold& manifold, ManifoldPairs& pairs) const = 0;

 protected:
  ~PairReader() = default;
};

// The book: a record of pairs per manifold kept in step with the dispatcher's list (told of every manifold
// made and released), the manifolds whose pairs changed since the last collection, and the pair counts.
class TouchBook {
 public:
  using Upkeep = PhysicsWorld::TouchUpkeep;
  TouchBook(Upkeep upkeep, const PairReader& reader) : upkeep_(upkeep), reader_(reader) {}

  // The dispatcher's side. A new manifold is the last; a released one is swapped with the last and dropped,
  // as the dispatcher does with its own list. A new manifold is read at the next collection.
  void Added(int index);
  void Released(int index);
  // The step processed the pair owning this manifold, so its points may have come, gone or moved: it is
  // read now, while it is fresh in the cache (nothing else in the step changes a manifold's points).
  void Processed(const btPersistentManifold& manifold);

  // Fills `began` with the touches of pairs that touch now and did not after the previous collection,
  // sorted by pair and manifold.
  void Collect(btDispatcher& dispatcher, std::vector<Touch>& began);

  void Reserve(size_t manifolds, size_t pairs);

 private:
  struct Record {
    ManifoldPairs pairs;  // as counted
    int queued = -1;      // its place in the queue of manifolds to settle, or -1
  };
  struct Queued {
    int index = 0;       // the manifold
    bool fresh = false;  // `read` holds its pairs as the step left them; else they are read at collection
    ManifoldPairs read;
  };
  Queued& Queue(int index);
  void Count(const ManifoldPairs& pairs, int delta);
  void Unqueue(Record& r);
  void Settle(std::vector<Touch>& began);

  Upkeep upkeep_;
  const PairReader& reader_;
  std::vector<Record> records_;   // parallel to the dispatcher's manifolds
  std::vector<Queued> queue_;     // manifolds to settle at the next collection
  std::vector<ColliderPair> changedPairs_;  // pairs whose count moved since the last collection
  std::vector<Touch> candidates_;           // the touches of manifolds that changed this collection
  PairCounts counts_;
};

// The collision dispatcher, telling the book of every manifold it makes or releases, and of the pairs a
// step processed (through the near callback, which is where any manifold's points change). It also keeps
// each collision object's count of the manifolds it is in (StartManifoldCount in PhysicsInternal.h).
class TouchDispatcher final : public btCollisionDispatcher {
 public:
  TouchDispatcher(btCollisionConfiguration* configuration, TouchBook& book);
  btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override;
  void releaseManifold(btPersistentManifold* manifold) override;

 private:
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  TouchBook& book_;
  btManifoldArray scratch_;
};

}  // namespace shackle
