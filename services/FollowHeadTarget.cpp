/*
 * Rebuilds the object's position every frame from two references, and leaves it where it stands
 * while either is empty.
 */
#include "services/FollowHeadTarget.h"

namespace rf {

void FollowHeadTarget::OnFrame() {
  Object* t = target.Get();
  Object* c = character.Get();
  if (!t || !c) return;
  const Vec3 tp = t->transform().Position();
  transform().SetPosition({c->transform().Position().x + 0.5f, tp.y, tp.z});
}

}  // namespace rf
