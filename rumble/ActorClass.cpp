#include "rumble/ActorClass.h"

#include "ragdoll/RagdollSystem.h"
#include "rumble/ActorSetup.h"

namespace rf {

void ActorClass::Describe(TypeBuilder<ActorClass>& t) {
  t.Field("ragdoll", &ActorClass::ragdoll)
      .Field("actorSetup", &ActorClass::actorSetup)
      .Field("gameObject", &ActorClass::gameObject);
}

Component* ActorClass::FindLegs(const Object& g) {
  for (const auto& c : g.Components())
    if (c->Type().name == "IKRigger") return c.get();
  return nullptr;
}

ActorClass ActorClass::Of(Object& g) {
  ActorClass a;
  a.ragdoll = g.GetComponent<RagdollSystem>();
  a.iKRigger = FindLegs(g);
  a.actorSetup = g.GetComponent<ActorSetup>();
  a.gameObject = &g;
  return a;
}

}  // namespace rf
