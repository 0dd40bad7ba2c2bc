#pragma once
// Plain types of the physics world: handles, descriptions of bodies, colliders and joints,
// and the events a step reports. No physics-library type appears here.
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rf {

template <class T>
class TypeBuilder;

// A slot index and a generation; a handle whose thing was destroyed reads as empty.
template <class Tag>
struct PhysicsHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: empty
  explicit operator bool() const { return generation != 0; }
  bool operator==(const PhysicsHandle&) const = default;
};
struct BodyTag;
struct ColliderTag;
struct JointTag;
using BodyId = PhysicsHandle<BodyTag>;
using ColliderId = PhysicsHandle<ColliderTag>;
using JointId = PhysicsHandle<JointTag>;

// How a push changes a body's motion.
enum class ForceMode {
  Force,           // newtons, spread over the next step: dv = F * dt / m
  Acceleration,    // m/s^2 over the next step, independent of mass
  Impulse,         // newton-seconds, at once: dv = J / m
  VelocityChange,  // m/s, at once, independent of mass
};

// One bit per world axis.
enum class Axes : uint8_t { None = 0, X = 1, Y = 2, Z = 4, All = 7 };
inline Axes operator|(Axes a, Axes b) { return Axes(uint8_t(a) | uint8_t(b)); }
inline bool Has(Axes set, int axis) { return (uint8_t(set) >> axis) & 1u; }

struct BodyDesc {
  glm::vec3 position{0, 0, 0};
  glm::quat rotation{1, 0, 0, 0};
  float mass = 1;             // kg
  float drag = 0;             // linear drag: each step v *= 1 / (1 + dt * drag)
  float angularDrag = 0.05f;  // the same for the angular velocity
  bool useGravity = true;
  bool kinematic = false;     // moved only by code; pushes other bodies, is not pushed
  Axes freezePosition = Axes::None;  // world axes along which the body never moves
  Axes freezeRotation = Axes::None;  // world axes about which it never turns
  int solverIterations = 6;
  int velocitySolverIterations = 1;
  // Swept through each step when it moves further than its own thickness, so a fast small
  // body stops at what it meets instead of sinking deep into it first.
  bool continuous = false;
  glm::vec3 velocity{0, 0, 0};
  glm::vec3 angularVelocity{0, 0, 0};  // rad/s
};

enum class ShapeType { Box, Sphere, Capsule, Plane, Mesh };

struct ColliderDesc {
  ShapeType shape = ShapeType::Box;
  glm::vec3 size{1, 1, 1};  // box: full edge lengths
  float radius = 0.5f;      // sphere, capsule
  float height = 2;         // capsule: end to end, caps included (at least 2 * radius)
  int capsuleAxis = 1;      // capsule: 0 = X, 1 = Y, 2 = Z of the collider's frame
  // Plane: the collider frame's +Y is the normal and the plane passes through its origin.
  // Mesh: triangles in the collider's frame, three indices each. Static colliders only.
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;

  BodyId body;  // the body it belongs to, or empty for a static collider
  // Relative to the body's origin; for a static collider, the world pose.
  glm::vec3 position{0, 0, 0};
  glm::quat rotation{1, 0, 0, 0};
  bool isTrigger = false;  // reports entries, makes no contact
  bool enabled = true;
  int layer = 0;           // 0..31
  float friction = 0.6f;   // combined by product with the other side
  float restitution = 0;   // combined by product with the other side
};

enum class JointMotion { Locked, Limited, Free };
enum class JointProjection { None, PositionAndRotation };

// A spring-damper drive toward the target rotation.
struct JointDrive {
  float positionSpring = 0;  // N*m per radian of error
  float positionDamper = 0;  // N*m per rad/s of relative angular velocity
  float maximumForce = std::numeric_limits<float>::infinity();  // N*m
  // Authored as {"positionSpring", "positionDamper", "maximumForce"}.
  static const char* TypeName() { return "JointDrive"; }
  static void Describe(TypeBuilder<JointDrive>& t);
};

// A six-degree-of-freedom joint between a body and a connected body (or the world). The joint
// frame is built from axis (its X) and secondaryAxis (its Y) in the body's frame.
struct JointDesc {
  BodyId body;
  BodyId connectedBody;  // empty: the world
  glm::vec3 anchor{0, 0, 0};  // in the body's frame
  // In the connected body's frame (world when there is none); computed from the current poses
  // when autoConfigureConnectedAnchor is set.
  glm::vec3 connectedAnchor{0, 0, 0};
  bool autoConfigureConnectedAnchor = true;
  glm::vec3 axis{1, 0, 0};
  glm::vec3 secondaryAxis{0, 1, 0};
  JointMotion xMotion = JointMotion::Locked, yMotion = JointMotion::Locked,
              zMotion = JointMotion::Locked;
  JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
              angularZMotion = JointMotion::Free;
  float linearLimit = 0;            // metres from the anchor along each limited axis
  float lowAngularXLimit = -45;     // degrees
  float highAngularXLimit = 45;     // degrees
  float angularYLimit = 45;         // degrees, both ways
  float angularZLimit = 45;         // degrees, both ways
  JointDrive angularXDrive;         // about the joint's X (twist)
  JointDrive angularYZDrive;        // about its Y and Z (swing)
  // The goal of the drives in the joint frame. The drives turn the body so that its rotation
  // from the starting pose, relative to the connected body, is the inverse of this. Need not be
  // of unit length; it is normalised (a zero quaternion counts as identity).
  glm::quat targetRotation{1, 0, 0, 0};
  JointProjection projectionMode = JointProjection::None;
  float projectionDistance = 0.1f;  // metres of anchor separation before it is snapped back
  float projectionAngle = 180;      // degrees of rotation error before it is snapped back
  bool enableCollision = false;     // the two bodies touch each other
};

// A contact between two colliders that began in the last step.
struct ContactEvent {
  ColliderId colliderA, colliderB;
  BodyId bodyA, bodyB;  // empty for a static collider
  glm::vec3 point{0};
  glm::vec3 normal{0};  // from B toward A
  // Velocity of A's contact point relative to B's, just before the step resolved the contact.
  glm::vec3 relativeVelocity{0};
};

// A collider entered a trigger in the last step.
struct TriggerEvent {
  ColliderId trigger, other;
  BodyId triggerBody, otherBody;
};

struct RayHit {
  glm::vec3 point{0};
  glm::vec3 normal{0};
  float distance = 0;
  ColliderId collider;
  BodyId body;
};

constexpr unsigned kAllLayers = 0xffffffffu;

}  // namespace rf
