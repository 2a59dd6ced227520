// A simulated rope between two bodies (the ball's rope). Its two end targets are set when it is made:
// EndA and EndB name objects (the prisoner's shackle piece, the ball's end piece), each held by the
// nearest Body on that object or its parents, at Anchor (in the end object's own space). The rope is
// tied at the first physics step in which both ends have a body; an end whose object later gets a body
// of its own is tied to that one. ReleaseEnd lets an end go where it is.
#pragma once

#include <vector>

#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

namespace shackle {

class PhysicsService;

class PhysicsRope : public Component {
 public:
  ObjectRef EndA, EndB;
  Vector3 AnchorA, AnchorB;
  float Length = 3.0f;      // the ends never get further apart than this
  int Segments = 12;        // links of the simulated chain
  float Thickness = 0.08f;  // for drawing

  // Lets go of an end (at the escape); the rope then hangs from the other one.
  void ReleaseEnd(RopeEnd end);
  void ReleaseEndA() { ReleaseEnd(RopeEnd::A); }
  void ReleaseEndB() { ReleaseEnd(RopeEnd::B); }
  bool IsEndAttached(RopeEnd end) const;
  // Tied in the world (both ends had a body at a step).
  bool IsTied() const { return bool(link_.id); }
  // Segments + 1 points from end A to end B, as of the last physics step; empty before it is tied.
  const std::vector<Vector3>& Points() const { return link_.points; }
  RopeId Handle() const { return link_.id; }

  void OnCreate() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<PhysicsRope>& c) {
    SHACKLE_FIELD(c, EndA);
    SHACKLE_FIELD(c, EndB);
    SHACKLE_FIELD(c, AnchorA);
    SHACKLE_FIELD(c, AnchorB);
    SHACKLE_FIELD(c, Length);
    SHACKLE_FIELD(c, Segments);
    SHACKLE_FIELD(c, Thickness);
    SHACKLE_OPERATION(c, ReleaseEndA);
    SHACKLE_OPERATION(c, ReleaseEndB);
  }

 private:
  friend class PhysicsService;
  struct Link {
    PhysicsService* service = nullptr;
    RopeId id;
    size_t index = SIZE_MAX;
    bool released[2] = {false, false};
    BodyId tiedTo[2];  // the body each end is tied to
    std::vector<Vector3> points;
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) = delete;
  };
  Link link_;
};

}  // namespace shackle
