/*
 * Looks up each kind of component on one root object and bundles the results with the root itself,
 * so match code can pass a fighter around and test each part separately.
 */
#include "rumble/ActorClass.h"

#include "ragdoll/IKRigger.h"
#include "ragdoll/RagdollSystem.h"
#include "rumble/ActorSetup.h"

namespace rf {

void ActorClass::Describe(TypeBuilder<ActorClass>& t) {
  t.Field("ragdoll", &ActorClass::ragdoll)
      .Field("iKRigger", &ActorClass::iKRigger)
      .Field("actorSetup", &ActorClass::actorSetup)
      .Field("gameObject", &ActorClass::gameObject);
}

ActorClass ActorClass::Of(Object& g) {
  ActorClass a;
  a.ragdoll = g.GetComponent<RagdollSystem>();
  a.iKRigger = g.GetComponent<IKRigger>();
  a.actorSetup = g.GetComponent<ActorSetup>();
  a.gameObject = &g;
  return a;
}

}  // namespace rf
