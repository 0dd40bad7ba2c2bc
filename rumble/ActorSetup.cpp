/*
 * Turns the isPlayer flag into two opposing tags and spreads them over the ragdoll. OnStart sets
 * both tags before the helpers copy them into parts and new components. Those helpers use the body
 * pointer unchecked, so a root without a body ends the set-up early with a log line. Parts without
 * an object are skipped.
 */
#include "rumble/ActorSetup.h"

#include "ragdoll/RagdollSystem.h"
#include "runtime/core/Log.h"
#include "ragdoll/Effector.h"
#include "rumble/NewTargetHit.h"

namespace rf {

void ActorSetup::Describe(TypeBuilder<ActorSetup>& t) {
  t.Field("target", &ActorSetup::target)
      .Field("isPlayer", &ActorSetup::isPlayer)
      .Field("autoPunch", &ActorSetup::autoPunch)
      .Field("punchRate", &ActorSetup::punchRate);
}

void ActorSetup::OnStart() {
  player = isPlayer ? "Player" : "Enemy";
  enemy = isPlayer ? "Enemy" : "Player";
  ragdollSystem = object().GetComponent<RagdollSystem>();
  if (!ragdollSystem) {
    Log(object().name + ": set-up has no ragdoll body on its root");
    return;
  }
  PrepareEffector();
  PrepareTag();
}

Object* ActorSetup::PartObject(int p) {
  const auto& parts = ragdollSystem->bodyParts;
  // The cast turns a negative p into a huge index, so one comparison rejects both ends.
  Object* g = size_t(p) < parts.size() ? parts[p].g.Get() : nullptr;
  return g;
}

void ActorSetup::PrepareEffector() {
  AddEffector(RagdollSystem::kRightHand);
  AddEffector(RagdollSystem::kLeftHand);
  AddTargetHit(RagdollSystem::kHead);
}

void ActorSetup::AddEffector(int p) {
  if (Object* g = PartObject(p)) g->AddComponent<Effector>()->tagger = enemy;
}

void ActorSetup::AddTargetHit(int p) {
  if (Object* g = PartObject(p)) g->AddComponent<NewTargetHit>()->tagger = enemy;
}

void ActorSetup::PrepareTag() {
  for (BodyPart& part : ragdollSystem->bodyParts)
    if (Object* g = part.g.Get()) g->tag = player;
}

}  // namespace rf
