#pragma once
// Joint-drive settings for one class of bone of the active ragdoll. The drives' maximum force
// is unlimited.
#include "runtime/core/Content.h"

namespace rf {

class BoneJoint : public Record {
  RF_TYPE(BoneJoint)
 public:
  float rbMass = 0;    // kg given to the bone's rigid body
  float xSpring = 0;   // position spring of the angular X drive
  float xDamper = 0;   // position damper of the angular X drive
  float yzSpring = 0;  // position spring of the angular YZ drive
  float yzDamper = 0;  // position damper of the angular YZ drive

  static void Describe(TypeBuilder<BoneJoint>& t) {
    t.Field("rbMass", &BoneJoint::rbMass, kMassRange)
        .Field("xSpring", &BoneJoint::xSpring)
        .Field("xDamper", &BoneJoint::xDamper)
        .Field("yzSpring", &BoneJoint::yzSpring)
        .Field("yzDamper", &BoneJoint::yzDamper);
  }
};

}  // namespace rf
