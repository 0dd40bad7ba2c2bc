#pragma once
// One entry of an active ragdoll's body-part list: a bone with its object, joint and body.
// References read as empty when the piece is missing from the fighter or has been destroyed.
#include <string>

#include "runtime/core/Object.h"

namespace rf {

class ConfigurableJoint;
class Rigidbody;

struct BodyPart {
  std::string n = "Unset";    // name of the bone's object
  Ref<Object> t;              // the bone itself: read its transform for position and rotation
  Ref<Object> g;              // the bone's object: where components are added and the tag is set
  Ref<ConfigurableJoint> j;   // the bone's configurable joint
  Ref<Rigidbody> r;           // the bone's rigid body
};

}  // namespace rf
