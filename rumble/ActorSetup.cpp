/*
 * Turns isPlayer into a pair of side tags, marks the fighter's body parts with one and arms its
 * hands and head against the other. The first frame does this once, through the body's part list;
 * afterwards the frame step only counts time toward auto punches and the fixed step only turns the
 * carrier. Without a body the arming and punching are skipped, while facing needs just a target
 * and a Rigidbody.
 */
#include "rumble/ActorSetup.h"

#include "ragdoll/Effector.h"
#include "ragdoll/RagdollSystem.h"
#include "rumble/NewTargetHit.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Rigidbody.h"

#include <cmath>

namespace rf {

void ActorSetup::Describe(TypeBuilder<ActorSetup>& t) {
  t.Field("target", &ActorSetup::target)
      .Field("isPlayer", &ActorSetup::isPlayer)
      .Field("autoPunch", &ActorSetup::autoPunch)
      .Field("punchRate", &ActorSetup::punchRate);
}

void ActorSetup::OnStart() {
  rb = object().GetComponent<Rigidbody>();
  // Both tags must be set before the Prepare calls below, which copy them into the parts.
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

namespace rf {

void ActorSetup::OnFrame() {
  if (!autoPunch) return;
  punchCounter += Time::DeltaTime();
  if (punchCounter > punchRate) {
    if (RagdollSystem* body = ragdollSystem.Get()) body->Punch(1);
    // Time past the threshold is dropped, not carried over: with punchRate 0.5 and frames of 0.2
    // s, a punch goes at 0.6 s and the count restarts from zero.
    punchCounter = 0;
  }
}

void ActorSetup::OnFixedStep() {
  const Object* goal = target.Get();
  if (!goal || !rb) return;
  const Vec3 d = goal->transform().Position() - transform().Position();
  // Looking along nothing (the target on the carrier, to within a millimetre) has no rotation;
  // keep the facing as it was.
  if (!(glm::dot(d, d) > 1e-6f) || !std::isfinite(d.x + d.y + d.z)) return;
  const Vec3 dir = glm::normalize(d);
  // Straight up or down has no heading about world up either.
  if (std::abs(glm::dot(dir, Vec3(0, 1, 0))) > 0.9999f) return;
  transform().SetRotation(glm::quatLookAtLH(dir, Vec3(0, 1, 0)));
}

}  // namespace rf
