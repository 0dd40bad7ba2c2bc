#pragma once
// The root of an active-ragdoll character: a physical body of rigid parts tied by driven joints
// (below `physicalRoot`, the torso) and an animated copy of it without physics (below
// `animatedRoot`), whose bones carry the parts' names. The modules on the same object read the
// parts from here: the physics module sets how strongly each joint holds and balances the
// torso, the animation module turns the copy's pose into joint targets.
//
// A part is a descendant of the torso (or the torso) with a rigid body; its joint is the
// ConfigurableJoint on it whose connected body is another part. Parts and bones share their
// rest pose when the character is made. Body-part groups name sets of parts ("Left Leg") so a
// behaviour can weaken or strengthen them together.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ConfigurableJoint;
class Rigidbody;

// A named set of body parts.
struct BodyPartGroup {
  RF_TYPE(BodyPartGroup)
 public:
  std::string name;              // "Head Neck", "Torso", "Left Arm", ...
  std::vector<Ref<Object>> parts;  // physical parts of the character
  static void Describe(TypeBuilder<BodyPartGroup>& t) {
    t.Field("name", &BodyPartGroup::name).Field("parts", &BodyPartGroup::parts);
  }
};

class ActiveRagdoll : public Component {
  RF_COMPONENT(ActiveRagdoll)
 public:
  Ref<Object> physicalRoot;  // the torso part
  Ref<Object> animatedRoot;  // the animated copy's top bone, the torso's twin
  std::vector<BodyPartGroup> bodyPartGroups;

  static void Describe(TypeBuilder<ActiveRagdoll>& t);

  // One part as the modules use it.
  struct Part {
    Ref<Object> object;
    Ref<Rigidbody> body;
    Ref<ConfigurableJoint> joint;  // to the parent part; none for the torso
    Ref<Object> bone;              // its twin in the animated copy, or none
    int parent = -1;               // index of the parent part, -1 for the torso
    int group = -1;                // index in bodyPartGroups, or -1
    float carried = 0;             // kg: the part and the parts beyond it
    Quat restInverse{1, 0, 0, 0};  // undoes the joint's rest pose (see the animation module)
  };

  // The parts, torso first then depth first. Bound on first use after the scene started
  // (the joints must exist to read their rest pose); empty when there is no physical root.
  const std::vector<Part>& Parts();
  // The torso's rigid body, or null.
  Rigidbody* Torso();
  // The mass of all parts, kg.
  float TotalMass();
  // The group with this name, or -1.
  int GroupIndex(std::string_view name) const;
  // The part on this object, or -1.
  int PartIndex(const Object* part);
  // The world position of the part named `name` (its centre of mass), or of the torso.
  Vec3 PartPosition(std::string_view name);

  void OnStart() override;

 private:
  void Bind();
  std::vector<Part> parts_;
  float totalMass_ = 0;
  bool bound_ = false;
};

}  // namespace rf
