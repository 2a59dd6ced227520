// The ball's rope: a tether between the two bodies' anchors that carries the load, and a chain of light
// rigid links joined end to end by point-to-point joints that hangs and swings between the anchors.
//
// Why this shape: a chain of links a hundred times lighter than the ball stretches badly under the
// iterative solver when the prisoner sprints (the joints are solved one after another and the heavy end
// wins), and making the links heavy makes the rope drag the prisoner about. The tether is one solver row
// that never lets the anchors get further apart than the rope's length and only ever pulls, so the ball
// is dragged by exactly the rope, while the links give the rope its hanging, swinging shape for drawing.
// The links hang from kinematic holders that follow the anchors, because even light links sagging under
// their own weight pull the two ends together, and a ball sliding at a locked height has nothing to take
// that pull away: it would creep up on the prisoner. Each link is also held within its distance along the
// rope from each end, which keeps the chain from opening up when it is yanked round a corner.
// A soft-body rope would need the soft-body world for the whole level, and its anchors pull a heavy body
// through springs, which stretch just the same.
//
// Cost per rope: one tether row, 3 rows per joint and 2 rows per link, at 40 solver passes; the links
// collide with nothing.
#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace shackle {

namespace {
// Rope joints get extra solver passes (contacts keep the world's ten), so the chain stays closed.
constexpr int kRopeSolverIterations = 40;
}

RopeTether::RopeTether(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB,
                       btScalar length)
    : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, a, b), pivotA_(pivotA), pivotB_(pivotB), length_(length) {}

void RopeTether::getInfo1(btConstraintInfo1* info) {
  info->m_numConstraintRows = 1;
  info->nub = 0;
}

void RopeTether::getInfo2(btConstraintInfo2* info) {
  const btTransform& ta = m_rbA.getCenterOfMassTransform();
  const btTransform& tb = m_rbB.getCenterOfMassTransform();
  btVector3 ra = ta.getBasis() * pivotA_;
  btVector3 rb = tb.getBasis() * pivotB_;
  // A kinematic body already stands where it will be at the end of the step, the dynamic one where it
  // starts; measure both at the start, or the rope would act one step's travel short. (The chain's end
  // holders are placed at the start already.)
  auto startOf = [&](const btRigidBody& body, const btVector3& r) {
    btVector3 p = body.getCenterOfMassPosition() + r;
    if (body.isKinematicObject() && body.getUserIndex() != static_cast<int>(OwnerKind::RopeLink))
      p -= (body.getLinearVelocity() + body.getAngularVelocity().cross(r)) / info->fps;
    return p;
  };
  btVector3 delta = startOf(m_rbB, rb) - startOf(m_rbA, ra);
  btScalar distance = delta.length();
  btVector3 n = distance > SIMD_EPSILON ? delta / distance : btVector3(0, 1, 0);
  btVector3 angularA = ra.cross(n);
  btVector3 angularB = rb.cross(n);
  for (int k = 0; k < 3; ++k) {
    info->m_J1linearAxis[k] = n[k];
    info->m_J1angularAxis[k] = angularA[k];
    info->m_J2linearAxis[k] = -n[k];
    info->m_J2angularAxis[k] = -angularB[k];
  }
  // The row asks the anchors to close at least at (distance - length) per step: while slack this only
  // caps how fast they may part. Once stretched it only stops them parting: pulling the stretch back
  // through the velocity would leave the ball faster than the prisoner, and nothing would take that
  // away again from a sliding ball. The stretch is removed by moving the ball instead, after the step.
  btScalar gap = distance - length_;
  info->m_constraintError[0] = gap > 0 ? btScalar(0) : info->fps * gap;
  info->m_lowerLimit[0] = 0;
  info->m_upperLimit[0] = SIMD_INFINITY;
}

void BulletWorld::UpdateTether(RopeRecord& rope) {
  if (rope.tether) {
    world->removeConstraint(rope.tether.get());
    rope.tether.reset();
  }
  BodyRecord* a = Body(rope.endBodies[0]);
  BodyRecord* b = Body(rope.endBodies[1]);
  if (!a || !b || a == b) return;
  rope.tether = std::make_unique<RopeTether>(*a->rigid, *b->rigid, ToBt(rope.endAnchors[0]), ToBt(rope.endAnchors[1]),
                                             rope.length);
  rope.tether->setOverrideNumSolverIterations(kRopeSolverIterations);
  world->addConstraint(rope.tether.get(), true);
}

// Takes out whatever stretch the solver left, by moving the free ends back along the rope (shared by
// inverse mass when both ends move). Only positions change, never velocities, and frozen axes stay put.
void BulletWorld::ProjectRopes() {
  ropes.ForEach([&](RopeId, std::unique_ptr<RopeRecord>& rope) {
    if (!rope->tether) return;
    BodyRecord* a = Body(rope->endBodies[0]);
    BodyRecord* b = Body(rope->endBodies[1]);
    btTransform ta = a->rigid->getWorldTransform(), tb = b->rigid->getWorldTransform();
    btVector3 delta = tb * ToBt(rope->endAnchors[1]) - ta * ToBt(rope->endAnchors[0]);
    btScalar distance = delta.length();
    btScalar excess = distance - rope->length;
    if (excess <= 0 || distance <= SIMD_EPSILON) return;
    btScalar wa = a->rigid->getInvMass(), wb = b->rigid->getInvMass();
    if (wa + wb <= 0) return;
    btVector3 n = delta / distance;
    auto shift = [&](BodyRecord& body, btTransform pose, const btVector3& by) {
      pose.setOrigin(pose.getOrigin() + by * body.rigid->getLinearFactor());
      body.rigid->setWorldTransform(pose);
      body.rigid->setInterpolationWorldTransform(pose);
      world->updateSingleAabb(body.rigid.get());
      SyncTriggers(body);
    };
    if (wa > 0) shift(*a, ta, n * (excess * wa / (wa + wb)));
    if (wb > 0) shift(*b, tb, -n * (excess * wb / (wa + wb)));
  });
}

void BulletWorld::ReleaseRopeEnd(RopeRecord& rope, int end) {
  if (!rope.endJoints[end]) return;
  world->removeConstraint(rope.endJoints[end].get());
  rope.endJoints[end].reset();
  for (auto& reach : rope.reach[end]) world->removeConstraint(reach.get());
  rope.reach[end].clear();
  if (BodyRecord* body = Body(rope.endBodies[end])) {
    --body->ropeEnds;
    UpdateActivation(*body);
  }
  rope.endBodies[end] = {};
  UpdateTether(rope);
}

void BulletWorld::TieRopeEnd(RopeRecord& rope, int end, BodyRecord& body, Vector3 anchor) {
  ReleaseRopeEnd(rope, end);
  btRigidBody& holder = *rope.endAnchorsBodies[end];
  btTransform at(btQuaternion::getIdentity(), body.rigid->getWorldTransform() * ToBt(anchor));
  holder.setWorldTransform(at);
  holder.setInterpolationWorldTransform(at);
  float half = rope.segmentLength * 0.5f;
  btRigidBody& link = end == 0 ? *rope.links.front() : *rope.links.back();
  btVector3 linkPivot(0, 0, end == 0 ? -half : half);
  rope.endJoints[end] = std::make_unique<btPoint2PointConstraint>(holder, link, btVector3(0, 0, 0), linkPivot);
  rope.endJoints[end]->setOverrideNumSolverIterations(kRopeSolverIterations);
  world->addConstraint(rope.endJoints[end].get(), true);
  int count = static_cast<int>(rope.links.size());
  for (int k = 1; k < count; ++k) {
    // Counted from this end: the k-th link's far pivot is k + 1 segments along the rope.
    int index = end == 0 ? k : count - 1 - k;
    btVector3 farPivot(0, 0, end == 0 ? half : -half);
    auto reach = std::make_unique<RopeTether>(holder, *rope.links[index], btVector3(0, 0, 0), farPivot,
                                              rope.segmentLength * float(k + 1));
    reach->setOverrideNumSolverIterations(kRopeSolverIterations);
    world->addConstraint(reach.get(), true);
    rope.reach[end].push_back(std::move(reach));
  }
  rope.endBodies[end] = body.id;
  rope.endAnchors[end] = anchor;
  ++body.ropeEnds;
  UpdateActivation(body);
  body.rigid->activate(true);
  UpdateTether(rope);
}

// Before each step, each chain end's holder is put where its body's anchor is as the step begins, moving
// at the anchor's velocity, so the links see the same start-of-step world as everything else. A kinematic
// body has already been moved to where it ends the step; its start is its previous pose.
void BulletWorld::MoveRopeAnchors() {
  ropes.ForEach([&](RopeId, std::unique_ptr<RopeRecord>& rope) {
    for (int end = 0; end < 2; ++end) {
      BodyRecord* body = Body(rope->endBodies[end]);
      if (!body || !rope->endJoints[end]) continue;
      const btRigidBody& rigid = *body->rigid;
      btVector3 anchor = ToBt(rope->endAnchors[end]);
      btVector3 start, velocity;
      if (body->kinematic) {
        start = rigid.getInterpolationWorldTransform() * anchor;
        velocity = (rigid.getWorldTransform() * anchor - start) / kFixedStep;
      } else {
        start = rigid.getWorldTransform() * anchor;
        velocity = rigid.getLinearVelocity() + rigid.getAngularVelocity().cross(start - rigid.getCenterOfMassPosition());
      }
      // Bullet derives a kinematic body's velocity from its last pose to its new one.
      btRigidBody& holder = *rope->endAnchorsBodies[end];
      holder.setInterpolationWorldTransform(btTransform(btQuaternion::getIdentity(), start - velocity * kFixedStep));
      holder.setWorldTransform(btTransform(btQuaternion::getIdentity(), start));
    }
  });
}

void BulletWorld::DestroyRopeRecord(RopeRecord& rope) {
  for (int end = 0; end < 2; ++end) ReleaseRopeEnd(rope, end);
  for (auto& joint : rope.joints) world->removeConstraint(joint.get());
  for (auto& link : rope.links) world->removeRigidBody(link.get());
  for (auto& holder : rope.endAnchorsBodies)
    if (holder) world->removeRigidBody(holder.get());
  rope.joints.clear();
  rope.links.clear();
}

RopeId PhysicsWorld::CreateRope(const RopeDesc& desc) {
  BodyRecord* a = Bullet(this).Body(desc.bodyA);
  BodyRecord* b = Bullet(this).Body(desc.bodyB);
  if (!a || !b || a == b || !(desc.length > 0.0f)) return {};
  auto record = std::make_unique<RopeRecord>();
  RopeRecord& rope = *record;
  int segments = std::clamp(desc.segments, 1, 128);
  rope.length = desc.length;
  rope.segmentLength = desc.length / segments;
  rope.id = Bullet(this).ropes.Add(std::move(record));

  // Lay the links out from anchor A to anchor B. When the anchors are closer than the rope is long, the
  // rope starts hanging in a V below them, so every joint starts closed and nothing jumps.
  btVector3 pa = a->rigid->getWorldTransform() * ToBt(desc.anchorA);
  btVector3 pb = b->rigid->getWorldTransform() * ToBt(desc.anchorB);
  btScalar d = (pb - pa).length();
  std::vector<btVector3> points(segments + 1);
  if (d >= desc.length) {
    for (int k = 0; k <= segments; ++k) points[k] = pa.lerp(pb, btScalar(k) / segments);
  } else {
    btScalar sag = std::sqrt(std::max(0.0f, 0.25f * desc.length * desc.length - 0.25f * d * d));
    btVector3 middle = (pa + pb) * 0.5f - btVector3(0, sag, 0);
    for (int k = 0; k <= segments; ++k) {
      btScalar s = rope.segmentLength * k;
      btScalar firstHalf = desc.length * 0.5f;
      points[k] = s <= firstHalf ? pa.lerp(middle, s / firstHalf) : middle.lerp(pb, (s - firstHalf) / firstHalf);
    }
  }

  float radius = std::max(desc.thickness * 0.5f, 0.005f);
  rope.linkShape = std::make_unique<btSphereShape>(radius);
  float mass = std::max(desc.linkMass, 1e-4f);
  // A rod's inertia about its middle, on every axis: a link's tiny sphere inertia would let it spin wildly.
  float inertia = mass * rope.segmentLength * rope.segmentLength / 12.0f;
  btVector3 gravity = Bullet(this).world->getGravity();
  for (int k = 0; k < segments; ++k) {
    btVector3 from = points[k], to = points[k + 1];
    btVector3 along = to - from;
    Quaternion facing = along.length2() > 1e-12f ? Quaternion::FromToRotation(Vector3::Forward(), FromBt(along))
                                                 : Quaternion::Identity();
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, rope.linkShape.get(),
                                                  btVector3(inertia, inertia, inertia));
    info.m_linearDamping = 0.3f;
    info.m_angularDamping = 0.6f;
    auto link = std::make_unique<btRigidBody>(info);
    link->setWorldTransform(btTransform(ToBt(facing), (from + to) * 0.5f));
    link->setInterpolationWorldTransform(link->getWorldTransform());
    link->setUserIndex(static_cast<int>(OwnerKind::RopeLink));
    link->setUserIndex2(static_cast<int>(rope.id.index));
    link->setFlags(BT_DISABLE_WORLD_GRAVITY);
    link->forceActivationState(DISABLE_DEACTIVATION);
    Bullet(this).world->addRigidBody(link.get(), 0, 0);
    link->setGravity(gravity);
    rope.links.push_back(std::move(link));
  }
  float half = rope.segmentLength * 0.5f;
  for (int k = 0; k + 1 < segments; ++k) {
    auto joint = std::make_unique<btPoint2PointConstraint>(*rope.links[k], *rope.links[k + 1], btVector3(0, 0, half),
                                                           btVector3(0, 0, -half));
    joint->setOverrideNumSolverIterations(kRopeSolverIterations);
    Bullet(this).world->addConstraint(joint.get(), true);
    rope.joints.push_back(std::move(joint));
  }
  for (auto& holder : rope.endAnchorsBodies) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rope.linkShape.get());
    holder = std::make_unique<btRigidBody>(info);
    holder->setCollisionFlags(holder->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    holder->setUserIndex(static_cast<int>(OwnerKind::RopeLink));
    holder->setUserIndex2(static_cast<int>(rope.id.index));
    holder->forceActivationState(DISABLE_DEACTIVATION);
    Bullet(this).world->addRigidBody(holder.get(), 0, 0);
  }
  Bullet(this).TieRopeEnd(rope, 0, *a, desc.anchorA);
  Bullet(this).TieRopeEnd(rope, 1, *b, desc.anchorB);
  return rope.id;
}

void PhysicsWorld::DestroyRope(RopeId id) {
  RopeRecord* rope = Bullet(this).Rope(id);
  if (!rope) return;
  Bullet(this).DestroyRopeRecord(*rope);
  Bullet(this).ropes.Remove(id);
}

bool PhysicsWorld::IsAlive(RopeId id) const { return Bullet(this).Rope(id) != nullptr; }

void PhysicsWorld::ReleaseEnd(RopeId id, RopeEnd end) {
  if (RopeRecord* rope = Bullet(this).Rope(id)) Bullet(this).ReleaseRopeEnd(*rope, end == RopeEnd::A ? 0 : 1);
}

void PhysicsWorld::AttachEnd(RopeId id, RopeEnd end, BodyId bodyId, Vector3 anchor) {
  RopeRecord* rope = Bullet(this).Rope(id);
  BodyRecord* body = Bullet(this).Body(bodyId);
  if (rope && body) Bullet(this).TieRopeEnd(*rope, end == RopeEnd::A ? 0 : 1, *body, anchor);
}

bool PhysicsWorld::IsEndAttached(RopeId id, RopeEnd end) const {
  RopeRecord* rope = Bullet(this).Rope(id);
  return rope && rope->endJoints[end == RopeEnd::A ? 0 : 1] != nullptr;
}

float PhysicsWorld::RopeLength(RopeId id) const {
  RopeRecord* rope = Bullet(this).Rope(id);
  return rope ? rope->length : 0.0f;
}

void PhysicsWorld::RopePoints(RopeId id, std::vector<Vector3>& out) const {
  out.clear();
  RopeRecord* rope = Bullet(this).Rope(id);
  if (!rope) return;
  float half = rope->segmentLength * 0.5f;
  for (const auto& link : rope->links) out.push_back(FromBt(link->getWorldTransform() * btVector3(0, 0, -half)));
  out.push_back(FromBt(rope->links.back()->getWorldTransform() * btVector3(0, 0, half)));
  // Tied ends are drawn at their anchors: the joints lag a fast-moving end by a little.
  for (int end = 0; end < 2; ++end) {
    BodyRecord* body = Bullet(this).Body(rope->endBodies[end]);
    if (!body) continue;
    out[end == 0 ? 0 : out.size() - 1] = FromBt(body->rigid->getWorldTransform() * ToBt(rope->endAnchors[end]));
  }
}

}  // namespace shackle
