#include "ragdoll/JointFollowAnimRot.h"

#include "runtime/physics/Rigidbody.h"

namespace rf {

void JointFollowAnimRot::OnStart() { rb = object().GetComponent<Rigidbody>(); }

void JointFollowAnimRot::OnFixedStep() {
  if (!isRB) return;
  Rigidbody* body = rb.Get();
  const Object* goal = target.Get();
  // A follower left without its body or its target by a mod pulls nothing.
  if (!body || !goal) return;
  body->AddForce((goal->transform().Position() - transform().Position()) * theForce, ForceMode::Force);
}

}  // namespace rf
