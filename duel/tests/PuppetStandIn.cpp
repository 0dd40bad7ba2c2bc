// Until the puppet ragdoll's own module is built, the fighters' tests run against this
// minimal puppet: the fixed interface with its fields and bookkeeping, and no simulation.
#include "runtime/physics/Rigidbody.h"
#include "runtime/puppet/PuppetController.h"

namespace rf {

void PuppetController::Describe(TypeBuilder<PuppetController>& t) {
  t.Field("muscleSpring", &PuppetController::muscleSpring).Field("muscleDamper", &PuppetController::muscleDamper);
  t.Field("state", &PuppetController::state).Field("targetRoot", &PuppetController::targetRoot);
  t.Field("muscles", &PuppetController::muscles);
}

int PuppetController::GetMuscleIndex(HumanBone bone) const {
  for (size_t i = 0; i < muscles.size(); ++i)
    if (muscles[i].bone == bone) return static_cast<int>(i);
  return -1;
}

void PuppetController::SetMuscleWeights(int i, float muscle, float pin, float mapping, float damper) {
  if (i < 0 || i >= static_cast<int>(muscles.size())) return;
  Muscle& m = muscles[i];
  m.muscleWeight = muscle;
  m.pinWeight = pin;
  m.mappingWeight = mapping;
  m.muscleDamper = damper;
}

Rigidbody* PuppetController::TargetRootBody() const {
  Object* root = targetRoot.Get();
  return root ? root->GetComponent<Rigidbody>() : nullptr;
}

}  // namespace rf
