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

// The book: a record of pairs per manifold kept in step with the dispatcher's list (told of every manifold
// made and released), the manifolds to read again, and the pair counts.
class TouchBook {
 public:
  using Upkeep = PhysicsWorld::TouchUpkeep;
  explicit TouchBook(Upkeep upkeep) : upkeep_(upkeep) {}

  // The dispatcher's side. A new manifold is the last; a released one is swapped with the last and dropped,
  // as the dispatcher does with its own list.
  void Added(int index);
  void Released(int index);
  // The pair owning this manifold was processed by the step: its points may have come, gone or moved.
  void Changed(int index);

  // Reads the manifolds that may have changed with `read(index, pairs)` and fills `began` with the touches
  // of pairs that touch now and did not after the previous collection, sorted by pair and manifold.
  template <class Read>
  void Collect(int manifolds, Read read, std::vector<Touch>& began);

  void Reserve(size_t manifolds, size_t pairs);

 private:
  struct Record {
    ManifoldPairs pairs;
    int queued = -1;  // its place in the read queue, or -1
  };
  void Count(const ManifoldPairs& pairs, int delta);
  void Unqueue(Record& r);
  void Settle(std::vector<Touch>& began);

  Upkeep upkeep_;
  std::vector<Record> records_;   // parallel to the dispatcher's manifolds
  std::vector<int> queue_;        // manifolds to read at the next collection
  std::vector<ColliderPair> changedPairs_;  // pairs whose count moved since the last collection
  std::vector<Touch> candidates_;           // the touches read this collection
  PairCounts counts_;
};

// The collision dispatcher, telling the book of every manifold it makes or releases, and of the pairs a
// step processed (through the near callback, which is where any manifold's points change).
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

template <class Read>
void TouchBook::Collect(int manifolds, Read read, std::vector<Touch>& began) {
  if (upkeep_ == Upkeep::EveryManifold)
    for (int i = 0; i < manifolds; ++i) Changed(i);
  candidates_.clear();
  for (int index : queue_) {
    Record& r = records_[size_t(index)];
    r.queued = -1;
    ManifoldPairs now;
    read(index, now);
    // Pairs the manifold held when last read were counted then, so only a changed manifold can hold a
    // pair that begins to touch.
    if (now == r.pairs) continue;
    for (int i = 0; i < now.count; ++i) candidates_.push_back({now.pairs[size_t(i)], index});
    Count(r.pairs, -1);
    Count(now, +1);
    r.pairs = now;
  }
  queue_.clear();
  Settle(began);
}

}  // namespace shackle
