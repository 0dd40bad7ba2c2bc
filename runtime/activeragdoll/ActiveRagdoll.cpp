#include "runtime/activeragdoll/ActiveRagdoll.h"

#include "runtime/core/Log.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {

namespace {

// The first descendant (or the object itself) with this name, depth first.
Object* FindByName(Object* from, std::string_view name) {
  if (!from) return nullptr;
  if (from->name == name) return from;
  for (size_t i = 0; i < from->ChildCount(); ++i)
    if (Object* o = FindByName(from->GetChild(i), name)) return o;
  return nullptr;
}

}  // namespace

void ActiveRagdoll::Describe(TypeBuilder<ActiveRagdoll>& t) {
  t.Field("physicalRoot", &ActiveRagdoll::physicalRoot)
      .Field("animatedRoot", &ActiveRagdoll::animatedRoot)
      .Field("bodyPartGroups", &ActiveRagdoll::bodyPartGroups);
}

void ActiveRagdoll::OnStart() { Bind(); }

const std::vector<ActiveRagdoll::Part>& ActiveRagdoll::Parts() {
  if (!bound_) Bind();
  return parts_;
}

Rigidbody* ActiveRagdoll::Torso() {
  const auto& parts = Parts();
  return parts.empty() ? nullptr : parts.front().body.Get();
}

float ActiveRagdoll::TotalMass() {
  Parts();
  return totalMass_;
}

int ActiveRagdoll::GroupIndex(std::string_view name) const {
  for (size_t i = 0; i < bodyPartGroups.size(); ++i)
    if (bodyPartGroups[i].name == name) return static_cast<int>(i);
  return -1;
}

int ActiveRagdoll::PartIndex(const Object* part) {
  const auto& parts = Parts();
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i].object.Get() == part) return static_cast<int>(i);
  return -1;
}

Vec3 ActiveRagdoll::PartPosition(std::string_view name) {
  for (const Part& p : Parts())
    if (p.object && p.object->name == name && p.body) return p.body->WorldCenterOfMass();
  Rigidbody* torso = Torso();
  return torso ? torso->WorldCenterOfMass() : transform().Position();
}

void ActiveRagdoll::Bind() {
  bound_ = true;
  parts_.clear();
  totalMass_ = 0;
  Object* root = physicalRoot.Get();
  if (!root || !root->GetComponent<Rigidbody>()) {
    Log("ActiveRagdoll on '" + object().name + "': physicalRoot has no rigid body; the character has no parts");
    return;
  }
  // The joints come alive at the next physics step; make them now so their rest pose is known.
  PhysicsSystem* physics = PhysicsSystem::Current();
  if (physics) physics->Flush();

  root->Walk([&](Object& o) {
    auto* body = o.GetComponent<Rigidbody>();
    if (!body) return;
    Part p;
    p.object = &o;
    p.body = body;
    for (ConfigurableJoint* j : o.GetComponents<ConfigurableJoint>())
      if (j->connectedBody) p.joint = j;
    p.bone = FindByName(animatedRoot.Get(), o.name);
    parts_.push_back(p);
  });
  for (Part& p : parts_) {
    if (ConfigurableJoint* j = p.joint.Get()) {
      const Object* other = &j->connectedBody->object();
      for (size_t k = 0; k < parts_.size(); ++k)
        if (parts_[k].object.Get() == other) p.parent = static_cast<int>(k);
    }
    for (size_t g = 0; g < bodyPartGroups.size(); ++g)
      for (const Ref<Object>& member : bodyPartGroups[g].parts)
        if (member.Get() == p.object.Get()) p.group = static_cast<int>(g);
    if (!p.bone) Log("ActiveRagdoll on '" + object().name + "': no animated bone named '" + p.object->name + "'");
  }
  // Mass carried: each part adds itself to every part up its chain, once. Joints that tie parts
  // to each other in a loop (a modded character) would make the chain endless.
  std::vector<size_t> lastVisit(parts_.size(), parts_.size());
  bool looped = false;
  for (size_t i = 0; i < parts_.size(); ++i) {
    const float m = parts_[i].body->mass;
    totalMass_ += m;
    for (int k = static_cast<int>(i); k >= 0; k = parts_[static_cast<size_t>(k)].parent) {
      if (lastVisit[static_cast<size_t>(k)] == i) {
        looped = true;
        break;
      }
      lastVisit[static_cast<size_t>(k)] = i;
      parts_[static_cast<size_t>(k)].carried += m;
    }
  }
  if (looped) Log("ActiveRagdoll on '" + object().name + "': the joints of its parts form a loop");
  // The joint's drives aim at a rotation measured from the pose it was made in: remember how
  // that pose stands relative to the parent now, so a target can be given relative to the parent.
  for (Part& p : parts_) {
    ConfigurableJoint* j = p.joint.Get();
    if (!j || p.parent < 0) continue;
    const Quat parentRot = parts_[static_cast<size_t>(p.parent)].object->transform().Rotation();
    const Quat relNow = glm::inverse(parentRot) * p.object->transform().Rotation();
    Quat fromRest = Identity();
    if (physics && j->Id()) fromRest = physics->world().JointRotation(j->Id());
    p.restInverse = glm::normalize(fromRest * glm::inverse(relNow));
  }
}

}  // namespace rf
