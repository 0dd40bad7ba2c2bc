/*
 * Resolves the other side of a contact through fallbacks, letting handlers tell the touched
 * collider from the body that carries it.
 */
#include "duel/Contact.h"

#include "runtime/core/Object.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/Rigidbody.h"

namespace rf::duel {

Object& OtherObject(const Collision& collision) {
  if (collision.gameObject) return *collision.gameObject;
  if (collision.rigidbody) return collision.rigidbody->object();
  // Relies on the collider being set when the other two are not.
  return collision.collider->object();
}

const std::string& OtherColliderTag(const Collision& collision) {
  return collision.collider ? collision.collider->object().tag : OtherObject(collision).tag;
}

}  // namespace rf::duel
