#pragma once
// The rigid body component: its object moves with the simulation. Colliders on the object and
// on children without a rigid body of their own make up its shape.
#include <vector>

#include "runtime/core/Reflect.h"
#include "runtime/physics/PhysicsTypes.h"

namespace rf {

class Collider;
class PhysicsSystem;

class Rigidbody : public Component {
  RF_COMPONENT(Rigidbody)
 public:
  // Authored. Changing them through the setters below applies at once.
  float mass = 1;            // kg
  float drag = 0;            // each step v *= 1 / (1 + dt * drag)
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;  // moved only by code and its object's transform
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;  // world axes
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
  int solverIterations = 6;
  int solverVelocityIterations = 1;
  bool continuous = false;   // swept through fast moves (see BodyDesc::continuous)

  static void Describe(TypeBuilder<Rigidbody>& t);
  ~Rigidbody() override;

  // Pushes; see ForceMode for the units. A continuous force acts over the next fixed step.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  // The body travels there during the next fixed step, colliding on the way.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // rad/s
  void SetAngularVelocity(Vec3 w);
  // The body's pose as the simulation has it (the object's transform follows after each step).
  Vec3 position() const;
  Quat rotation() const;
  Vec3 WorldCenterOfMass() const;

  void SetMass(float kg);
  void SetDrag(float value);
  void SetAngularDrag(float value);
  void SetUseGravity(bool on);
  void SetKinematic(bool on);
  void SetFreeze(Axes position, Axes rotation);
  void SetSolverIterations(int iterations);
  void SetSolverVelocityIterations(int iterations);

  // The simulation's handle; empty while the component is not alive.
  BodyId Id() const { return body_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  BodyDesc Desc() const;
  Axes FrozenPosition() const;
  Axes FrozenRotation() const;
  BodyId body_;
  PhysicsSystem* system_ = nullptr;
  // The pose last written to the transform, to notice code moving the object.
  Vec3 writtenPosition_{0};
  Quat writtenRotation_{1, 0, 0, 0};
  int depth_ = 0;
  int listSlot_ = -1;               // place in the system's body list, or -1
  std::vector<Collider*> riding_;   // the colliders that move with it
};

}  // namespace rf
