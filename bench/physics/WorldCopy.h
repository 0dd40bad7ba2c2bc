#pragma once
// A physics world copied from another (a scene the game built), and a world put on the kept
// baseline joint and solver, so that one scene can be stepped by today's solver and by the
// baseline side by side from the same state. Reads the world's inside (bench only).
#include <memory>
#include <vector>

#include "bench/physics/BaselineJoint.h"
#include "runtime/physics/PhysicsWorld.h"

namespace rf::bench {

// A copy of `source` as it stands: its bodies (pose, velocities, settings), colliders, ignored
// pairs and joints, each joint with the rest frames its source chose at creation and its goal.
// The solver's kept impulses and the contacts are not copied: the copy starts from rest on both.
std::unique_ptr<PhysicsWorld> CopyWorld(const PhysicsWorld& source);

// While it lives, the world's joints are solved by the baseline: each joint's constraint leaves
// the library's world, and a baseline joint with the same bodies, frames, settings and
// iterations is solved in its place by the baseline solver. The world's own joints stay, out of
// the solve, so that what reads them (the joint rotation, projection, the checks below) goes on
// working. The world must outlive it and keep its joints meanwhile.
class BaselineJoints {
 public:
  explicit BaselineJoints(PhysicsWorld& world);
  ~BaselineJoints();
  BaselineJoints(const BaselineJoints&) = delete;
  BaselineJoints& operator=(const BaselineJoints&) = delete;
  // Hands what the game last set on the world's joints (goals, drives, frames, iterations) to
  // the baseline joints; call it before each step of a world the game drives. False when a
  // joint came or went since the swap (the baseline joints no longer match the world's).
  bool Sync();

 private:
  PhysicsWorld& world_;
  baseline::DriveSolver solver_;
  struct Pair {
    uint32_t slot;
    const void* own;  // the world's joint the twin stands in for
    std::unique_ptr<baseline::DriveJoint> twin;
  };
  std::vector<Pair> joints_;
  size_t live_ = 0;
};

// Whether the joints hold: the mean angle, degrees, of each driven joint from its goal; the
// mean gap, metres, between the two anchors of the joints whose linear axes are all locked;
// and how far the moving bodies sank on average since `Mark`, metres (a fighter that folds up).
struct JointCheck {
  double poseErrorDeg = 0, anchorGap = 0, sink = 0;
};
class WorldCheck {
 public:
  void Mark(const PhysicsWorld& world);
  JointCheck Read(const PhysicsWorld& world) const;

 private:
  std::vector<float> heights_;  // of each live body slot at the mark (NaN: not moving)
};

}  // namespace rf::bench
