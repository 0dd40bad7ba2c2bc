#pragma once
// The muscle-driven puppet ragdoll: a jointed ragdoll that follows an animated body. Each
// muscle drives its ragdoll part toward the rotation of its animated bone (strength from the
// muscle weight times the puppet's muscle spring, damping from the damper weight times the
// muscle damper) and pins it toward the bone's position (pin weight times the muscle's
// pin-weight multiplier). The mapping weight blends what is shown between the animated and
// the physical pose. Dead: no muscle strength and no pin, the ragdoll falls like a body.
#include <string>
#include <vector>

#include "runtime/anim/HumanBone.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Rigidbody;

enum class PuppetState { Alive, Dead };

template <>
struct EnumNames<PuppetState> {
  static constexpr std::pair<const char*, PuppetState> values[] = {{"Alive", PuppetState::Alive},
                                                                  {"Dead", PuppetState::Dead}};
};

// One muscle: a ragdoll part (with its rigid body and joint) and the animated bone it follows.
struct Muscle {
  RF_TYPE(Muscle)
 public:
  Ref<Object> part;            // the ragdoll part, below the puppet's object
  Ref<Object> target;          // the animated bone it follows
  HumanBone bone = HumanBone::Count;  // Count: no humanoid bone
  float pinWeightMlp = 1;      // 0 unpins the muscle; hit reactions write it
  float muscleWeight = 1;
  float pinWeight = 1;
  float mappingWeight = 1;
  float muscleDamper = 1;
  static void Describe(TypeBuilder<Muscle>& t) {
    t.Field("part", &Muscle::part).Field("target", &Muscle::target).Field("bone", &Muscle::bone);
    t.Field("pinWeightMlp", &Muscle::pinWeightMlp).Field("muscleWeight", &Muscle::muscleWeight);
    t.Field("pinWeight", &Muscle::pinWeight).Field("mappingWeight", &Muscle::mappingWeight);
    t.Field("muscleDamper", &Muscle::muscleDamper);
  }
};

class PuppetController : public Component {
  RF_COMPONENT(PuppetController)
 public:
  float muscleSpring = 100;  // drive spring at muscle weight 1
  float muscleDamper = 0;    // drive damper at damper weight 1
  float pinWeight = 1;       // puppet-wide pin weight, times each muscle's own
  float muscleWeight = 1;    // puppet-wide muscle weight, times each muscle's own
  float mappingWeight = 1;   // puppet-wide mapping weight, times each muscle's own
  PuppetState state = PuppetState::Alive;
  Ref<Object> targetRoot;    // the animated body: carries a Rigidbody and a BoxCollider
  std::vector<Muscle> muscles;

  static void Describe(TypeBuilder<PuppetController>& t);

  // The muscle of a humanoid bone, or -1.
  int GetMuscleIndex(HumanBone bone) const;
  // Sets muscle i's weights in this order; an index out of range is ignored.
  void SetMuscleWeights(int i, float muscleWeight, float pinWeight, float mappingWeight, float muscleDamper);
  // The rigid body on the target root, or null.
  Rigidbody* TargetRootBody() const;
};

}  // namespace rf
