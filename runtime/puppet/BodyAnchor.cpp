/*
 * Places the anchor at its target plus offset, leaving rotation untouched.
 */
#include "runtime/puppet/BodyAnchor.h"

namespace rf {

void BodyAnchor::Follow() {
  const Object* t = target.Get();
  if (!t) return;
  transform().SetPosition(t->transform().Position() + offset);
}

}  // namespace rf
