// The touch book and the dispatcher that keeps it (TouchBook.h).
#include "platform/physics/TouchBook.h"

#include <algorithm>
#include <cassert>

namespace shackle {

// ---- The book ---------------------------------------------------------------------------------

void TouchBook::Reserve(size_t manifolds, size_t pairs) {
  records_.reserve(manifolds);
  queue_.reserve(manifolds);
  changedPairs_.reserve(2 * pairs);
  candidates_.reserve(pairs);
  counts_.Reserve(pairs);
}

void TouchBook::Added(int index) {
  assert(size_t(index) == records_.size());
  (void)index;
  records_.emplace_back();
  Queue(int(records_.size()) - 1);
}

void TouchBook::Released(int index) {
  Record& r = records_[size_t(index)];
  Count(r.pairs, -1);
  Unqueue(r);
  const size_t last = records_.size() - 1;
  if (size_t(index) != last) {
    records_[size_t(index)] = records_[last];
    if (records_[size_t(index)].queued >= 0) queue_[size_t(records_[size_t(index)].queued)].index = index;
  }
  records_.pop_back();
}

void TouchBook::Processed(const btPersistentManifold& manifold) {
  Record& r = records_[size_t(manifold.m_index1a)];
  ManifoldPairs now;
  reader_.ReadPairs(manifold, now);
  // Most processed manifolds hold the pairs they held: resting contacts. Those need nothing more.
  if (r.queued < 0 && now == r.pairs) return;
  Queued& q = Queue(manifold.m_index1a);
  q.read = now;
  q.fresh = true;
}

TouchBook::Queued& TouchBook::Queue(int index) {
  Record& r = records_[size_t(index)];
  if (r.queued < 0) {
    r.queued = int(queue_.size());
    queue_.push_back({index});
  }
  return queue_[size_t(r.queued)];
}

void TouchBook::Collect(btDispatcher& dispatcher, std::vector<Touch>& began) {
  if (upkeep_ == Upkeep::EveryManifold) {
    // Every manifold read afresh, as it stands after the step: what the changed ones must agree with.
    for (int i = 0; i < int(records_.size()); ++i) Queue(i).fresh = false;
  }
  candidates_.clear();
  for (Queued& q : queue_) {
    Record& r = records_[size_t(q.index)];
    r.queued = -1;
    if (!q.fresh) {
      q.read = {};
      reader_.ReadPairs(*dispatcher.getManifoldByIndexInternal(q.index), q.read);
    }
    // Pairs the manifold held when last counted were counted then, so only a changed manifold can hold a
    // pair that begins to touch.
    if (q.read == r.pairs) continue;
    for (int i = 0; i < q.read.count; ++i) candidates_.push_back({q.read.pairs[size_t(i)], q.index});
    Count(r.pairs, -1);
    Count(q.read, +1);
    r.pairs = q.read;
  }
  queue_.clear();
  Settle(began);
}

void TouchBook::Unqueue(Record& r) {
  if (r.queued < 0) return;
  queue_[size_t(r.queued)] = queue_.back();
  records_[size_t(queue_[size_t(r.queued)].index)].queued = r.queued;
  queue_.pop_back();
  r.queued = -1;
}

void TouchBook::Count(const ManifoldPairs& pairs, int delta) {
  for (int i = 0; i < pairs.count; ++i) {
    PairCounts::Entry& e = counts_.FindOrAdd(pairs.pairs[size_t(i)]);
    e.manifolds += delta;
    if (!e.listed) {
      e.listed = true;
      changedPairs_.push_back(e.pair);
    }
  }
}

// Settles the pairs whose counts moved: a pair held now and not after the previous collection begins to
// touch; a pair no manifold holds is forgotten.
void TouchBook::Settle(std::vector<Touch>& began) {
  began.clear();
  for (ColliderPair p : changedPairs_) {
    PairCounts::Entry* e = counts_.Find(p);
    const bool now = e->manifolds > 0;
    e->listed = false;
    e->began = now && !e->touchedBefore;
    e->touchedBefore = now;
    if (!now) counts_.Erase(p);
  }
  changedPairs_.clear();
  for (const Touch& t : candidates_)
    if (counts_.Find(t.pair)->began) began.push_back(t);
  for (const Touch& t : began) counts_.Find(t.pair)->began = false;
  std::sort(began.begin(), began.end(), [](const Touch& x, const Touch& y) {
    if (x.pair != y.pair) return x.pair < y.pair;
    return x.manifold < y.manifold;
  });
}

// ---- The dispatcher ---------------------------------------------------------------------------

TouchDispatcher::TouchDispatcher(btCollisionConfiguration* configuration, TouchBook& book)
    : btCollisionDispatcher(configuration), book_(book) {
  setNearCallback(NearCallback);
}

namespace {
void CountManifold(const btCollisionObject* o, int delta) {
  auto* object = const_cast<btCollisionObject*>(o);
  object->setUserIndex3(object->getUserIndex3() + delta);
}
}  // namespace

btPersistentManifold* TouchDispatcher::getNewManifold(const btCollisionObject* a, const btCollisionObject* b) {
  btPersistentManifold* m = btCollisionDispatcher::getNewManifold(a, b);
  book_.Added(m->m_index1a);
  CountManifold(m->getBody0(), +1);
  CountManifold(m->getBody1(), +1);
  return m;
}

void TouchDispatcher::releaseManifold(btPersistentManifold* manifold) {
  book_.Released(manifold->m_index1a);
  CountManifold(manifold->getBody0(), -1);
  CountManifold(manifold->getBody1(), -1);
  btCollisionDispatcher::releaseManifold(manifold);
}

// Bullet's own near callback, then the processed pair's manifolds are read again. A pair it skips
// (both sides asleep, or kept apart) leaves its manifolds exactly as they were.
void TouchDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                   const btDispatcherInfo& info) {
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!pair.m_algorithm || !dispatcher.needsCollision(a, b)) return;
  auto& self = static_cast<TouchDispatcher&>(dispatcher);
  self.scratch_.resize(0);
  pair.m_algorithm->getAllContactManifolds(self.scratch_);
  for (int i = 0; i < self.scratch_.size(); ++i) self.book_.Processed(*self.scratch_[i]);
}

}  // namespace shackle
