#include "runtime/activeragdoll/GripModule.h"

#include "runtime/activeragdoll/ActiveRagdoll.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {

void GripModule::OnStart() {
  auto fit = [](Object* hand) -> GripHand* {
    if (!hand) return nullptr;
    if (auto* g = hand->GetComponent<GripHand>()) return g;
    return hand->AddComponent<GripHand>();
  };
  left_ = fit(leftHand.Get());
  right_ = fit(rightHand.Get());
}

GripHand* GripModule::HandOf(Hand hand) const { return hand == Hand::Left ? left_.Get() : right_.Get(); }

void GripModule::SetGrip(Hand hand, bool grip) {
  if (GripHand* h = HandOf(hand)) h->SetGrip(grip);
}

bool GripModule::Gripping(Hand hand) const {
  const GripHand* h = HandOf(hand);
  return h && h->Gripping();
}

Object* GripModule::Held(Hand hand) const {
  const GripHand* h = HandOf(hand);
  return h ? h->Held() : nullptr;
}

void GripHand::SetGrip(bool grip) {
  wants_ = grip;
  if (grip) return;
  if (Component* j = joint_.Get()) Object::Destroy(j);
  joint_ = nullptr;
  held_ = nullptr;
}

Object* GripHand::Held() const { return joint_ ? held_.Get() : nullptr; }

void GripHand::OnContactBegin(const Collision& collision) {
  if (!wants_ || joint_.Get() || !collision.gameObject) return;
  // Never the character's own body.
  if (auto* self = object().GetComponentInParent<ActiveRagdoll>()) {
    if (self->PartIndex(collision.gameObject) >= 0) return;
  }
  auto* j = object().AddComponent<ConfigurableJoint>();
  j->connectedBody = collision.rigidbody;
  j->xMotion = j->yMotion = j->zMotion = JointMotion::Locked;
  j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Locked;
  joint_ = j;
  held_ = collision.gameObject;
}

}  // namespace rf
