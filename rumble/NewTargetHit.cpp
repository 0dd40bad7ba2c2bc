#include "rumble/NewTargetHit.h"

#include "ragdoll/RagdollSystem.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Collision.h"
#include "ragdoll/Effector.h"

namespace rf {

void NewTargetHit::Describe(TypeBuilder<NewTargetHit>& t) { t.Field("tagger", &NewTargetHit::tagger); }

void NewTargetHit::OnContactBegin(const Collision& collision) {
  if (!collision.collider) return;
  Object& other = collision.collider->object();
  if (other.tag != tagger) return;
  // The hand may have handled this contact already and dropped its flag.
  const Effector* hand = other.GetComponent<Effector>();
  if (!hand || !hand->ArmedAgainst(object())) return;
  if (RagdollSystem* body = object().Root()->GetComponent<RagdollSystem>()) body->HeadHit();
}

}  // namespace rf
