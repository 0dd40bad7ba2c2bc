/*
 * Works in two stages, mounting first and then connecting the joint; a missing piece ends the work
 * there and keeps what was already done.
 */
#include "ragdoll/WeaponSetup.h"

#include <string>

#include "runtime/core/Log.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {

void WeaponSetup::OnStart() {
  Object* mount = Object::Find("WeaponPos");
  pos = mount;
  if (!mount) {
    Log(object().name + ": weapon has no \"WeaponPos\" to mount on");
    return;
  }
  Transform& t = transform();
  t.SetPosition(mount->transform().Position());
  t.SetRotation(mount->transform().Rotation());
  object().SetParent(mount);

  // For WeaponPos under a hand under a forearm, this is the forearm.
  Object* holder = mount->parent() ? mount->parent()->parent() : nullptr;
  Rigidbody* body = holder ? holder->GetComponent<Rigidbody>() : nullptr;
  parentJoint = body;
  ConfigurableJoint* joint = object().GetComponent<ConfigurableJoint>();
  thisJoint = joint;
  // By now the weapon is already mounted, so a missing body or joint leaves it on the mount with
  // the joint unconnected.
  if (!body) {
    Log(object().name + ": weapon has no rigid body two levels above \"WeaponPos\" to tie to");
    return;
  }
  if (!joint) {
    Log(object().name + ": weapon has no configurable joint");
    return;
  }
  joint->SetConnectedBody(body);
}

}  // namespace rf
