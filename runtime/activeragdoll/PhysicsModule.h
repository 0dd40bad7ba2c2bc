#pragma once
// The physics module of an active-ragdoll character: how strongly each joint holds the
// animated pose, how the torso keeps its balance, and where the character heads.
//
// Balance modes:
// - StabilizerJoint: a joint from the torso to the world turns the torso upright and toward
//   the target direction through a drive of bounded torque, and an upward push keeps the torso
//   from sinking below standHeight over the floor (legs alone buckle in a walk); the
//   character stands and walks, and when its
//   animator's "moving" is set it is pushed along the target direction at walkSpeed times its
//   "speed" (the legs' walk gives the look, the push the pace).
// - ManualTorque: the joint lets go; a weak torque leans the torso back toward upright, so a
//   knocked character tips over, flails and lands on its own.
// Joint strength: every part's drive spring and damper are per kilogram it carries, times the
// module's strength and its group's strength scale (1 unless set).
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ActiveRagdoll;
class AnimationModule;
class ConfigurableJoint;

enum class BalanceMode { StabilizerJoint, ManualTorque };

template <>
struct EnumNames<BalanceMode> {
  static constexpr std::pair<const char*, BalanceMode> values[] = {
      {"StabilizerJoint", BalanceMode::StabilizerJoint}, {"ManualTorque", BalanceMode::ManualTorque}};
};

// The mode's name as the trace and the report give it: "stabilizer joint" or "manual torque".
const char* BalanceModeName(BalanceMode mode);

class PhysicsModule : public Component {
  RF_COMPONENT(PhysicsModule)
 public:
  BalanceMode balanceMode = BalanceMode::StabilizerJoint;  // the mode at start
  float strength = 1;          // scales every joint's drive
  float jointSpring = 400;     // N*m per radian per kg carried, at strength 1
  float jointDamper = 12;      // N*m per rad/s per kg carried
  float balanceSpring = 600;   // stabilizer: N*m per radian per kg of the whole body
  float balanceDamper = 50;    // stabilizer: N*m per rad/s per kg of the whole body
  float balanceMaxTorque = 8;  // stabilizer: N*m per kg of the whole body at most, so a hard hit tips it
  float standHeight = 0.94f;   // stabilizer: metres from the floor to the torso's origin, at least
  float standSpring = 120;     // stabilizer: 1/s^2 per metre below standHeight
  float standDamper = 18;      // stabilizer: 1/s
  std::string characterLayer = "Ragdoll";  // the parts' layer, which the floor ray passes
  float uprightTorque = 30;    // manual torque: 1/s^2 per radian of lean
  float uprightDamper = 3;     // manual torque: 1/s
  float walkSpeed = 1.6f;      // m/s at "speed" 1
  float walkAcceleration = 6;  // 1/s: how fast the pace follows; also how standing stops a drift
  std::string movingParameter = "moving";  // the animator's bool that means walking
  std::string speedParameter = "speed";    // the animator's float that scales the pace

  static void Describe(TypeBuilder<PhysicsModule>& t);

  void SetBalanceMode(BalanceMode mode);
  BalanceMode GetBalanceMode() const { return balanceMode; }
  // The horizontal direction to face and walk toward; one that is not finite or has no
  // horizontal length is ignored.
  void SetTargetDirection(Vec3 direction);
  Vec3 TargetDirection() const { return targetDirection_; }
  // Scales the drives of a body-part group; false when the character has no such group.
  bool SetStrengthScale(std::string_view group, float scale);
  // The group's scale (1 for an unknown group).
  float StrengthScale(std::string_view group) const;

  void OnCreate() override;
  void OnStart() override;
  void OnFixedStep() override;

 private:
  void Bind();
  ActiveRagdoll* ragdoll_ = nullptr;
  AnimationModule* animation_ = nullptr;
  Ref<ConfigurableJoint> stabilizer_;
  Quat stabilizerRestInverse_{1, 0, 0, 0};
  Vec3 targetDirection_{0, 0, 1};
  std::vector<float> groupScales_;  // by group index
  std::vector<float> lastSpring_;   // by part, to touch a joint's drives only when they change
  float lastBalance_ = -1;
  unsigned floorMask_ = ~0u;
  bool bound_ = false;
};

}  // namespace rf
