#pragma once
// What a contact-begin handler is told: the other side and how fast the two met.
#include "runtime/core/Math.h"

namespace rf {

class Collider;
class Object;
class Rigidbody;

class Collision {
 public:
  // The collider that was touched (the other side's).
  Collider* collider = nullptr;
  // The other side's rigid body, or null for a static collider.
  Rigidbody* rigidbody = nullptr;
  // The object carrying the other side's rigid body, or the other collider's own object.
  Object* gameObject = nullptr;
  // This side's contact point velocity relative to the other's, in m/s, as they met.
  Vec3 relativeVelocity{0};
  // Where they touch, and the normal pointing from the other side toward this one.
  Vec3 point{0};
  Vec3 normal{0};
};

}  // namespace rf
