#pragma once
// A rigid-body world: bodies, colliders, six-degree-of-freedom joints with spring-damper
// drives, contact and trigger reports, ray and overlap queries. It knows nothing of scene
// objects; the physics components build on it. Single-threaded: call it from the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "runtime/physics/PhysicsTypes.h"

namespace rf {

struct PhysicsSettings {
  glm::vec3 gravity{0, -9.81f, 0};
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Advances by dt seconds in `subSteps` equal sub-steps. Contact and trigger reports of the
  // previous step are replaced. A body that went non-finite is put back to its state before
  // the step, with a log line; one that does so again within kRelapseSteps steps is frozen.
  void Step(float dt, int subSteps = 1);
  // Steps taken since creation.
  uint64_t StepCount() const;
  // When nothing lives in the world (no body, collider or joint): drops all the library's
  // state and slot numbering built up so far, so what is made next steps exactly as in a new
  // world (the gravity and the step count stay). False, changing nothing, otherwise.
  bool StartAfresh();
  void SetGravity(glm::vec3 g);
  glm::vec3 Gravity() const;

  // ---- bodies -----------------------------------------------------------------------------
  BodyId CreateBody(const BodyDesc& desc);
  // Destroys the body with its joints; its colliders become static where they stand.
  void DestroyBody(BodyId body);
  bool IsValid(BodyId body) const;
  size_t BodyCount() const;
  // A body that kept going non-finite: held still at its last finite pose, kinematic, deaf to
  // pushes, moves and velocity changes, with one log line, for the rest of its life.
  bool IsFrozen(BodyId body) const;
  // Going non-finite again within this many steps of being put back freezes a body.
  static constexpr uint64_t kRelapseSteps = 60;

  // The pose of the body's origin (the frame its colliders and anchors are given in).
  glm::vec3 Position(BodyId body) const;
  glm::quat Rotation(BodyId body) const;
  // Teleports: no travel, no contacts on the way.
  void SetPose(BodyId body, glm::vec3 position, glm::quat rotation);
  // The body travels to this position during the next step, colliding on the way.
  void MovePosition(BodyId body, glm::vec3 position);
  // The body turns to this rotation during the next step.
  void MoveRotation(BodyId body, glm::quat rotation);

  glm::vec3 Velocity(BodyId body) const;         // m/s of the centre of mass
  void SetVelocity(BodyId body, glm::vec3 v);
  glm::vec3 AngularVelocity(BodyId body) const;  // rad/s
  void SetAngularVelocity(BodyId body, glm::vec3 w);
  // The centre of mass in world space.
  glm::vec3 WorldCenterOfMass(BodyId body) const;

  // Pushes at the centre of mass; see ForceMode for the units.
  void AddForce(BodyId body, glm::vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(BodyId body, glm::vec3 torque, ForceMode mode = ForceMode::Force);
  // A push at a world point, which also turns the body.
  void AddForceAtPosition(BodyId body, glm::vec3 force, glm::vec3 point,
                          ForceMode mode = ForceMode::Force);

  float Mass(BodyId body) const;
  void SetMass(BodyId body, float kg);
  float Drag(BodyId body) const;
  void SetDrag(BodyId body, float drag);
  float AngularDrag(BodyId body) const;
  void SetAngularDrag(BodyId body, float drag);
  bool UsesGravity(BodyId body) const;
  void SetUseGravity(BodyId body, bool on);
  bool IsKinematic(BodyId body) const;
  void SetKinematic(BodyId body, bool on);
  void SetFreeze(BodyId body, Axes position, Axes rotation);
  Axes FrozenPosition(BodyId body) const;
  Axes FrozenRotation(BodyId body) const;
  // Iterations of the constraint solver. The solver's contact iterations are world-wide, so the
  // world runs the largest count any body asks for; the joints of a body run its own count
  // (the larger of its two bodies'). The velocity count folds into the same number.
  void SetSolverIterations(BodyId body, int iterations, int velocityIterations);
  int SolverIterations(BodyId body) const;
  int VelocitySolverIterations(BodyId body) const;

  // ---- colliders --------------------------------------------------------------------------
  ColliderId CreateCollider(const ColliderDesc& desc);
  void DestroyCollider(ColliderId collider);
  bool IsValid(ColliderId collider) const;
  BodyId BodyOf(ColliderId collider) const;
  int Layer(ColliderId collider) const;
  void SetLayer(ColliderId collider, int layer);
  bool IsTrigger(ColliderId collider) const;
  bool IsEnabled(ColliderId collider) const;
  // A disabled collider takes part in nothing; enabling it again reports its contacts anew.
  void SetEnabled(ColliderId collider, bool on);
  // Moves a collider: relative to its body's origin, or in the world for a static one.
  void SetColliderPose(ColliderId collider, glm::vec3 position, glm::quat rotation);
  // Changes the size of a collider's shape (box size, radius, capsule height).
  void SetColliderSize(ColliderId collider, glm::vec3 size, float radius, float height);
  // Contacts between these two colliders are ignored (or no longer).
  void IgnoreCollision(ColliderId a, ColliderId b, bool ignore = true);
  bool IsIgnoringCollision(ColliderId a, ColliderId b) const;
  // An opaque number a layer above can hang on the collider (the component layer keeps its
  // own table; this is for tools and tests).
  void SetUserData(ColliderId collider, uint64_t data);
  uint64_t UserData(ColliderId collider) const;

  // ---- joints -----------------------------------------------------------------------------
  JointId CreateJoint(const JointDesc& desc);
  void DestroyJoint(JointId joint);
  bool IsValid(JointId joint) const;
  // Changes the joint's settings; the rest frames chosen at creation stay.
  void SetJointDrives(JointId joint, const JointDrive& angularX, const JointDrive& angularYZ);
  void SetTargetRotation(JointId joint, glm::quat target);
  glm::quat TargetRotation(JointId joint) const;
  void SetProjection(JointId joint, JointProjection mode, float distance, float angleDegrees);
  // The joint's settings as last set.
  const JointDesc* Joint(JointId joint) const;
  // The rotation of the body's joint frame relative to the connected side's, from the rest
  // pose (identity at creation), in the joint frame.
  glm::quat JointRotation(JointId joint) const;

  // ---- reports ----------------------------------------------------------------------------
  // Contacts that began in the last step, ordered by the two colliders' slots.
  std::span<const ContactEvent> ContactBegins() const;
  // Trigger entries of the last step, in the same order.
  std::span<const TriggerEvent> TriggerEnters() const;
  // The deepest overlap, in metres (0 when none), between two solid colliders that touch after
  // the last step and that `accept` takes (ignored pairs never touch).
  float DeepestPenetration(const std::function<bool(ColliderId, ColliderId)>& accept) const;

  // ---- queries ----------------------------------------------------------------------------
  // The nearest non-trigger collider of the mask along the ray.
  std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                unsigned layerMask = kAllLayers, bool hitTriggers = false) const;
  // True when some collider of the mask overlaps the sphere.
  bool CheckSphere(glm::vec3 center, float radius, unsigned layerMask = kAllLayers,
                   bool hitTriggers = false) const;
  // The colliders of the mask overlapping the sphere, in slot order (out is cleared first).
  void OverlapSphere(glm::vec3 center, float radius, std::vector<ColliderId>& out,
                     unsigned layerMask = kAllLayers, bool hitTriggers = false) const;

  // A hash of every body's pose and velocities, in slot order; equal runs give equal hashes.
  // Each step also emits it to the trace as "physicsHash" while tracing is on.
  uint64_t StateHash() const;

  struct Impl;
  // The inside, for this tree's benchmarks and tools that include detail/WorldImpl.h (a copy
  // of a world, a solver measured beside the world's own). Game code never calls it.
  Impl& Internals() { return *impl_; }
  const Impl& Internals() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rf
