#pragma once
// Mounts the weapon on its object at the scene's "WeaponPos" point and ties it, with the
// weapon's own configurable joint, to the rigid body two levels above that point (the mount
// sits below a ragdoll body part).
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ConfigurableJoint;
class Rigidbody;

class WeaponSetup : public Component {
  RF_COMPONENT(WeaponSetup)
 public:
  static void Describe(TypeBuilder<WeaponSetup>&) {}

  // Moves onto the mount, becomes its child and connects the joint. A missing mount, body or
  // joint is logged once and the weapon stays where it is authored.
  void OnStart() override;

 private:
  Ref<Object> pos;
  Ref<ConfigurableJoint> thisJoint;
  Ref<Rigidbody> parentJoint;
};

}  // namespace rf
