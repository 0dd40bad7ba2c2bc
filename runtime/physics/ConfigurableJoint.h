#pragma once
// The configurable joint: ties the rigid body on its object to a connected body (or the world)
// with per-axis motions, limits and spring-damper drives toward a target rotation. The rest
// pose is the pose when the joint comes alive (at the next fixed step).
#include "runtime/core/Reflect.h"
#include "runtime/physics/PhysicsTypes.h"

namespace rf {

class PhysicsSystem;
class Rigidbody;

template <>
struct EnumNames<JointMotion> {
  static constexpr std::pair<const char*, JointMotion> values[] = {
      {"Locked", JointMotion::Locked}, {"Limited", JointMotion::Limited}, {"Free", JointMotion::Free}};
};
template <>
struct EnumNames<JointProjection> {
  static constexpr std::pair<const char*, JointProjection> values[] = {
      {"None", JointProjection::None}, {"PositionAndRotation", JointProjection::PositionAndRotation}};
};

class ConfigurableJoint : public Component {
  RF_COMPONENT(ConfigurableJoint)
 public:
  // Authored; see JointDesc for the meaning of each.
  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0, 0, 0};
  Vec3 connectedAnchor{0, 0, 0};
  bool autoConfigureConnectedAnchor = true;
  Vec3 axis{1, 0, 0};
  Vec3 secondaryAxis{0, 1, 0};
  JointMotion xMotion = JointMotion::Free, yMotion = JointMotion::Free, zMotion = JointMotion::Free;
  JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
              angularZMotion = JointMotion::Free;
  float linearLimit = 0;
  float lowAngularXLimit = 0, highAngularXLimit = 0;
  float angularYLimit = 0, angularZLimit = 0;
  JointDrive angularXDrive;
  JointDrive angularYZDrive;
  Quat targetRotation{1, 0, 0, 0};
  JointProjection projectionMode = JointProjection::None;
  float projectionDistance = 0.1f;
  float projectionAngle = 180;
  bool enableCollision = false;

  static void Describe(TypeBuilder<ConfigurableJoint>& t);
  ~ConfigurableJoint() override;

  // These apply at once to a live joint.
  void SetAngularXDrive(const JointDrive& drive);
  void SetAngularYZDrive(const JointDrive& drive);
  void SetTargetRotation(Quat target);
  void SetProjectionMode(JointProjection mode);
  // Ties to another body (null: the world); the rest pose is taken again from the current one.
  void SetConnectedBody(Rigidbody* body);

  JointId Id() const { return id_; }
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  JointDesc Desc() const;
  JointId id_;
  PhysicsSystem* system_ = nullptr;
};

}  // namespace rf
