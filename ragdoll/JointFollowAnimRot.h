#pragma once
// The target follower: every fixed step, pulls the rigid body on its object toward a target
// object with a continuous force proportional to the distance (no damping, no limit). An active
// ragdoll's hands and head carry one each, aimed at points of its target rig.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Rigidbody;

class JointFollowAnimRot : public Component {
  RF_COMPONENT(JointFollowAnimRot)
 public:
  bool isRB = false;    // the pull is applied only while set; cleared when the fighter dies
  float theForce = 0;   // newtons per metre of distance
  Ref<Object> target;   // the point pulled toward

  static void Describe(TypeBuilder<JointFollowAnimRot>& t) {
    t.Field("isRB", &JointFollowAnimRot::isRB)
        .Field("theForce", &JointFollowAnimRot::theForce)
        .Field("target", &JointFollowAnimRot::target);
  }

  // Finds the rigid body on its own object.
  void OnStart() override;
  // Adds (target − own position) × theForce to the body for this step.
  void OnFixedStep() override;

 private:
  Ref<Rigidbody> rb;
};

}  // namespace rf
