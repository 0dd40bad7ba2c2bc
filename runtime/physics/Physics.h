#pragma once
// Queries and settings of the running scene's physics, for game code.
#include <limits>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/physics/PhysicsTypes.h"

namespace rf {

class Collider;
class Object;
class Rigidbody;

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // The nearest non-trigger collider of the layer mask along the ray; false without one (or
  // without physics installed).
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      unsigned layerMask = kAllLayers);
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                      unsigned layerMask = kAllLayers);
  // True when a non-trigger collider of the mask overlaps the sphere.
  static bool CheckSphere(Vec3 center, float radius, unsigned layerMask = kAllLayers);
  // The non-trigger colliders of the mask overlapping the sphere.
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, unsigned layerMask = kAllLayers);
  // Contacts between the two colliders are ignored (or no longer), for as long as both live.
  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static Vec3 Gravity();
  static void SetGravity(Vec3 g);
};

}  // namespace rf
