// Contact finding for bodies whose compound holds a single collider, set off the body's origin (officers
// and the prisoner, whose capsules stand on their feet; a collider at the origin needs no compound).
// Bullet's own compound algorithms walk the compounds' trees with a stack they allocate each call, and
// keep child pairs in a hashed cache that allocates as pairs come and go; with one child on each side
// there is nothing to walk or look up. These do the same tests in the same order (the trees' bounds,
// then the children's world bounds, then dropping a child pair whose bounds parted), and make and feed
// the child's own algorithm exactly when Bullet's would, so contacts, their order and every step's
// result stay as they were. Compounds of several children keep Bullet's.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/physics/PhysicsInternal.h"

namespace shackle {

namespace {

const btCompoundShape& CompoundOf(const btCollisionObjectWrapper* w) {
  return *static_cast<const btCompoundShape*>(w->getCollisionShape());
}

// A compound these algorithms serve: one child, with the bounding tree Bullet's compound builds.
bool OneChild(const btCollisionObjectWrapper* w) {
  const btCompoundShape& c = CompoundOf(w);
  return c.getNumChildShapes() == 1 && c.getDynamicAabbTree() && c.getDynamicAabbTree()->m_root &&
         c.getDynamicAabbTree()->m_root->isleaf();
}

// The child's shape where it stands in the world, and its world bounds.
struct Child {
  const btCollisionShape* shape;
  btTransform world;
  btVector3 lo, hi;
  Child(const btCollisionObjectWrapper* compound) : shape(CompoundOf(compound).getChildShape(0)) {
    world = compound->getWorldTransform() * CompoundOf(compound).getChildTransform(0);
    shape->getAabb(world, lo, hi);
  }
};

// Asks the world's manifolds of a child algorithm to drop points that drifted apart, as Bullet's
// compound algorithms do before finding new ones.
void RefreshManifolds(btCollisionAlgorithm* child, btManifoldArray& scratch, btManifoldResult* result) {
  if (!child) return;
  scratch.resize(0);
  child->getAllContactManifolds(scratch);
  for (int m = 0; m < scratch.size(); ++m) {
    if (!scratch[m]->getNumContacts()) continue;
    result->setPersistentManifold(scratch[m]);
    result->refreshContactPoints();
    result->setPersistentManifold(nullptr);
  }
  scratch.resize(0);
}

class OneChildAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  OneChildAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                    const btCollisionObjectWrapper* b)
      : btActivatingCollisionAlgorithm(ci, a, b), shared_(ci.m_manifold) {}
  ~OneChildAlgorithm() override { DropChild(); }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // the world sweeps fast bodies itself; Bullet's compounds answer nothing here either
  }
  void getAllContactManifolds(btManifoldArray& out) override {
    if (child_) child_->getAllContactManifolds(out);
  }

 protected:
  void DropChild() {
    if (!child_) return;
    child_->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(child_);
    child_ = nullptr;
  }
  // A compound changed since the pair was made: its child algorithm is stale (the world re-adds a body
  // whose compound it rebuilds, so a live pair does not see this; kept as Bullet keeps it).
  void Revise(const btCollisionObjectWrapper* w, int& revision) {
    int now = CompoundOf(w).getUpdateRevision();
    if (now != revision) DropChild();
    revision = now;
  }

  btPersistentManifold* const shared_;  // a manifold handed down by an enclosing algorithm, if any
  btCollisionAlgorithm* child_ = nullptr;
  btManifoldArray scratch_;
};

// A one-child compound against a one-child compound (brick on brick).
class OneChildPair final : public OneChildAlgorithm {
 public:
  OneChildPair(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
               const btCollisionObjectWrapper* b)
      : OneChildAlgorithm(ci, a, b),
        revisionA_(CompoundOf(a).getUpdateRevision()),
        revisionB_(CompoundOf(b).getUpdateRevision()) {}

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const btScalar threshold = result->m_closestPointDistanceThreshold;
    const btVector3 widen(threshold, threshold, threshold);
    const int nowA = CompoundOf(a).getUpdateRevision(), nowB = CompoundOf(b).getUpdateRevision();
    if (nowA != revisionA_ || nowB != revisionB_) DropChild();
    revisionA_ = nowA;
    revisionB_ = nowB;
    RefreshManifolds(child_, scratch_, result);

    // The trees' leaves, b's bounds carried into a's frame.
    const btDbvtVolume& leafA = CompoundOf(a).getDynamicAabbTree()->m_root->volume;
    const btDbvtVolume& leafB = CompoundOf(b).getDynamicAabbTree()->m_root->volume;
    const btTransform bInA = a->getWorldTransform().inverse() * b->getWorldTransform();
    btVector3 lo, hi;
    btTransformAabb(leafB.Mins(), leafB.Maxs(), 0.f, bInA, lo, hi);
    if (Intersect(leafA, btDbvtVolume::FromMM(lo - widen, hi + widen))) Touch(a, b, info, result, widen);

    // A child pair whose world bounds parted is dropped, with its manifold.
    if (child_) {
      Child ca(a), cb(b);
      if (!TestAabbAgainstAabb2(ca.lo - widen, ca.hi + widen, cb.lo - widen, cb.hi + widen)) DropChild();
    }
  }

 private:
  void Touch(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btDispatcherInfo& info,
             btManifoldResult* result, const btVector3& widen) {
    Child ca(a), cb(b);
    if (gCompoundCompoundChildShapePairCallback && !gCompoundCompoundChildShapePairCallback(ca.shape, cb.shape))
      return;
    if (!TestAabbAgainstAabb2(ca.lo - widen, ca.hi + widen, cb.lo, cb.hi)) return;
    btCollisionObjectWrapper wrapA(a, ca.shape, a->getCollisionObject(), ca.world, -1, 0);
    btCollisionObjectWrapper wrapB(b, cb.shape, b->getCollisionObject(), cb.world, -1, 0);
    btCollisionAlgorithm* algorithm = nullptr;
    bool closest = result->m_closestPointDistanceThreshold > 0;
    if (closest) {
      algorithm = m_dispatcher->findAlgorithm(&wrapA, &wrapB, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    } else {
      if (!child_) child_ = m_dispatcher->findAlgorithm(&wrapA, &wrapB, shared_, BT_CONTACT_POINT_ALGORITHMS);
      algorithm = child_;
    }
    const btCollisionObjectWrapper* keptA = result->getBody0Wrap();
    const btCollisionObjectWrapper* keptB = result->getBody1Wrap();
    result->setBody0Wrap(&wrapA);
    result->setBody1Wrap(&wrapB);
    result->setShapeIdentifiersA(-1, 0);
    result->setShapeIdentifiersB(-1, 0);
    algorithm->processCollision(&wrapA, &wrapB, info, result);
    result->setBody0Wrap(keptA);
    result->setBody1Wrap(keptB);
    if (closest) {
      algorithm->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(algorithm);
    }
  }

  int revisionA_, revisionB_;
};

// A one-child compound against any other shape (a brick on the ground, a ball against a wall); with
// `swapped` the compound is the pair's second object.
class OneChildAgainstShape final : public OneChildAlgorithm {
 public:
  OneChildAgainstShape(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                       const btCollisionObjectWrapper* b, bool swapped)
      : OneChildAlgorithm(ci, a, b), swapped_(swapped), revision_(CompoundOf(swapped ? b : a).getUpdateRevision()) {}

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const btCollisionObjectWrapper* compound = swapped_ ? b : a;
    const btCollisionObjectWrapper* other = swapped_ ? a : b;
    const btScalar threshold = result->m_closestPointDistanceThreshold;
    const btVector3 widen(threshold, threshold, threshold);
    Revise(compound, revision_);
    RefreshManifolds(child_, scratch_, result);

    // The other shape's bounds in the compound's frame against the tree's leaf.
    btVector3 lo, hi;
    other->getCollisionShape()->getAabb(compound->getWorldTransform().inverse() * other->getWorldTransform(), lo, hi);
    const btDbvtVolume& leaf = CompoundOf(compound).getDynamicAabbTree()->m_root->volume;
    if (Intersect(leaf, btDbvtVolume::FromMM(lo - widen, hi + widen))) Touch(compound, other, info, result, widen);

    if (child_) {
      Child c(compound);
      btVector3 otherLo, otherHi;
      other->getCollisionShape()->getAabb(other->getWorldTransform(), otherLo, otherHi);
      if (!TestAabbAgainstAabb2(c.lo, c.hi, otherLo, otherHi)) DropChild();
    }
  }

 private:
  void Touch(const btCollisionObjectWrapper* compound, const btCollisionObjectWrapper* other,
             const btDispatcherInfo& info, btManifoldResult* result, const btVector3& widen) {
    Child c(compound);
    btVector3 otherLo, otherHi;
    other->getCollisionShape()->getAabb(other->getWorldTransform(), otherLo, otherHi);
    if (gCompoundChildShapePairCallback && !gCompoundChildShapePairCallback(other->getCollisionShape(), c.shape))
      return;
    if (!TestAabbAgainstAabb2(c.lo - widen, c.hi + widen, otherLo, otherHi)) return;
    btCollisionObjectWrapper wrap(compound, c.shape, compound->getCollisionObject(), c.world, -1, 0);
    btCollisionAlgorithm* algorithm = nullptr;
    bool closest = result->m_closestPointDistanceThreshold > 0;
    if (closest) {
      algorithm = m_dispatcher->findAlgorithm(&wrap, other, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    } else {
      if (!child_) child_ = m_dispatcher->findAlgorithm(&wrap, other, shared_, BT_CONTACT_POINT_ALGORITHMS);
      algorithm = child_;
    }
    // The result names the child on whichever side the compound stands.
    const bool first = result->getBody0Internal() == compound->getCollisionObject();
    const btCollisionObjectWrapper* kept = first ? result->getBody0Wrap() : result->getBody1Wrap();
    if (first) {
      result->setBody0Wrap(&wrap);
      result->setShapeIdentifiersA(-1, 0);
    } else {
      result->setBody1Wrap(&wrap);
      result->setShapeIdentifiersB(-1, 0);
    }
    algorithm->processCollision(&wrap, other, info, result);
    if (first) result->setBody0Wrap(kept);
    else result->setBody1Wrap(kept);
    if (closest) {
      algorithm->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(algorithm);
    }
  }

  bool swapped_;
  int revision_;
};

// The pool Bullet keeps its algorithms in holds any of its own; these must fit in a slot of it.
static_assert(sizeof(OneChildPair) <= sizeof(btCompoundCompoundCollisionAlgorithm));
static_assert(sizeof(OneChildAgainstShape) <= sizeof(btCompoundCompoundCollisionAlgorithm));

template <class T, class... Extra>
btCollisionAlgorithm* Make(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                           const btCollisionObjectWrapper* b, Extra... extra) {
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(T));
  return new (memory) T(ci, a, b, extra...);
}

// Takes the pairs where a compound meets anything; a compound of more than one child goes to the
// algorithm the configuration had for it.
class OneChildCompoundFunc final : public btCollisionAlgorithmCreateFunc {
 public:
  OneChildCompoundFunc(btCollisionAlgorithmCreateFunc* fallback, bool compoundFirst, bool compoundSecond)
      : fallback_(fallback), first_(compoundFirst), second_(compoundSecond) {}

  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override {
    if (first_ && second_) {
      if (OneChild(a) && OneChild(b)) return Make<OneChildPair>(ci, a, b);
    } else if (OneChild(first_ ? a : b)) {
      return Make<OneChildAgainstShape>(ci, a, b, !first_);
    }
    return fallback_->CreateCollisionAlgorithm(ci, a, b);
  }

 private:
  btCollisionAlgorithmCreateFunc* fallback_;
  bool first_, second_;
};

}  // namespace

void BulletWorld::UseOneChildCompounds() {
  auto make = [&](int i, int j) {
    auto func = std::make_unique<OneChildCompoundFunc>(configuration->getCollisionAlgorithmCreateFunc(i, j),
                                                       i == COMPOUND_SHAPE_PROXYTYPE, j == COMPOUND_SHAPE_PROXYTYPE);
    dispatcher->registerCollisionCreateFunc(i, j, func.get());
    compoundFuncs.push_back(std::move(func));
  };
  for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
    make(COMPOUND_SHAPE_PROXYTYPE, other);
    if (other != COMPOUND_SHAPE_PROXYTYPE) make(other, COMPOUND_SHAPE_PROXYTYPE);
  }
}

}  // namespace shackle
