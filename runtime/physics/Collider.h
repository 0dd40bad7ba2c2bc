#pragma once
// Colliders: the shapes of bodies and of the static world. A collider belongs to the rigid
// body on its object or on the nearest ancestor; without one it is static and follows its
// object's transform. The object's layer is the collider's layer.
#include "runtime/core/Reflect.h"
#include "runtime/physics/PhysicsTypes.h"

namespace rf {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
 public:
  // Authored.
  bool isTrigger = false;  // reports entries, makes no contact
  Vec3 center{0, 0, 0};    // in the object's frame
  float friction = 0.6f;
  float bounciness = 0;

  static const char* TypeName() { return "Collider"; }
  static void Describe(TypeBuilder<Collider>& t);
  // The fields every collider shares, for the shapes' own descriptions.
  template <class T>
  static void DescribeCommon(TypeBuilder<T>& t) {
    t.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
    t.Field("center", static_cast<Vec3 T::*>(&Collider::center));
    t.Field("friction", static_cast<float T::*>(&Collider::friction));
    t.Field("bounciness", static_cast<float T::*>(&Collider::bounciness));
  }
  ~Collider() override;

  // The rigid body it moves with, or null when static.
  Rigidbody* attachedRigidbody() const;
  // The simulation's handle; empty until the next fixed step after it came alive.
  ColliderId Id() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The shape in the collider's frame, sizes scaled by the object's scale.
  virtual void Shape(ColliderDesc& desc, Vec3 scale) const = 0;

 private:
  friend class PhysicsSystem;
  ColliderId id_;
  PhysicsSystem* system_ = nullptr;
  Rigidbody* body_ = nullptr;  // as attached by the system
  int listSlot_ = -1;          // place in the system's collider list, or -1
  int ridingSlot_ = -1;        // place in its body's list of riding colliders, or -1
  bool pending_ = false;       // waits in the system's queue to be made
  int layer_ = 0;
  Vec3 placedPosition_{0};      // static colliders: the pose last given to the simulation
  Quat placedRotation_{1, 0, 0, 0};
};

class BoxCollider : public Collider {
  RF_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};
  static void Describe(TypeBuilder<BoxCollider>& t);
  void Shape(ColliderDesc& desc, Vec3 scale) const override;
};

class SphereCollider : public Collider {
  RF_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;
  static void Describe(TypeBuilder<SphereCollider>& t);
  void Shape(ColliderDesc& desc, Vec3 scale) const override;
};

class CapsuleCollider : public Collider {
  RF_COMPONENT(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2;   // end to end, caps included
  int direction = 1;  // 0 = X, 1 = Y, 2 = Z of the object's frame
  static void Describe(TypeBuilder<CapsuleCollider>& t);
  void Shape(ColliderDesc& desc, Vec3 scale) const override;
};

// An endless ground plane through the object's position, facing the object's up. Static only.
class PlaneCollider : public Collider {
  RF_COMPONENT(PlaneCollider)
 public:
  static void Describe(TypeBuilder<PlaneCollider>& t);
  void Shape(ColliderDesc& desc, Vec3 scale) const override;
};

}  // namespace rf
