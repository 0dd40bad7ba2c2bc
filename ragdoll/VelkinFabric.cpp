#include "ragdoll/VelkinFabric.h"

#include <cmath>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {

namespace {

constexpr float kTiny = 1e-12f;  // squared length below which a direction is not trusted

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) { return std::isfinite(q.w) && Finite(Vec3(q.x, q.y, q.z)); }

// The unit vector along v, or along `fallback` when v is too short to have a direction (two
// joints on top of each other), or zero when neither has one.
Vec3 UnitOr(Vec3 v, Vec3 fallback) {
  const float l2 = glm::dot(v, v);
  // A zero v with fallback (0, -2, 0) gives (0, -1, 0); dividing by the zero length would put NaN
  // into the joint positions.
  if (l2 > kTiny) return v / std::sqrt(l2);
  const float f2 = glm::dot(fallback, fallback);
  return f2 > kTiny ? fallback / std::sqrt(f2) : Vec3(0);
}

// The shortest rotation turning `from` onto `to`; none when either has no direction.
Quat FromTo(Vec3 from, Vec3 to) {
  const float f2 = glm::dot(from, from), t2 = glm::dot(to, to);
  if (f2 <= kTiny || t2 <= kTiny) return Identity();
  // glm::rotation expects unit vectors, hence the divisions.
  return glm::rotation(from / std::sqrt(f2), to / std::sqrt(t2));
}

}  // namespace

void VelkinFabric::Describe(TypeBuilder<VelkinFabric>& t) {
  t.Field("ChainLength", &VelkinFabric::ChainLength, Range{.min = 0, .max = 64})
      .Field("isPhysics", &VelkinFabric::isPhysics)
      .Field("isActive", &VelkinFabric::isActive)
      .Field("Target", &VelkinFabric::Target)
      .Field("Pole", &VelkinFabric::Pole)
      .Field("force", &VelkinFabric::force)
      .Field("Iterations", &VelkinFabric::Iterations, Range{.min = 0, .max = 1000})
      .Field("Delta", &VelkinFabric::Delta, Range{.min = 0})
      .Field("SnapBackStrength", &VelkinFabric::SnapBackStrength);
}

// Everything is emptied first, so a failed call leaves Built false and no old chain in use. A
// repeated call takes the pose of that moment as the new rest pose.
bool VelkinFabric::Init() {
  Bones.clear();
  Rbs.clear();
  Positions.clear();
  StartDirectionSucc.clear();
  StartRotationBone.clear();
  BonesLength.clear();
  CompleteLength = 0;
  Root = Ref<Object>();

  // The loop climbs ChainLength + 1 parents: with 2, from this object past joints 1 and 0 to the
  // parent of joint 0. That parent must exist too, so a chain starting at a top-level object
  // fails, as does a negative length.
  Object* root = ChainLength >= 0 ? &object() : nullptr;
  for (int i = 0; root && i <= ChainLength; ++i) root = root->parent();
  if (!root) {
    Log("The chain value is longer than the ancestor chain!");
    failedChainLength_ = ChainLength;
    return false;
  }
  failedChainLength_ = -1;
  Root = root;

  const size_t joints = size_t(ChainLength) + 1;
  Bones.resize(joints);
  Rbs.resize(joints);
  Positions.resize(joints);
  StartDirectionSucc.resize(joints);
  StartRotationBone.resize(joints);
  BonesLength.resize(joints - 1);

  if (!Target) {
    Object* target = Object::Create(object().name + " Target");
    target->transform().SetPosition(transform().Position());
    Target = target;
  }
  // Only the turn the target makes after this capture reaches the end bone, so the target's rest
  // rotation need not match the bone's.
  StartRotationTarget = GetRotationRootSpace(*Target);

  Object* current = &object();
  // Filled from the end upward, so joint i + 1 is already known when the vector from joint i is
  // taken. Joints at heights 1.0, 0.6 and 0.2 give two lengths of 0.4 and a CompleteLength of 0.8.
  for (int i = ChainLength; i >= 0; --i) {
    Bones[i] = current;
    Rbs[i] = current->GetComponent<Rigidbody>();
    if (isPhysics && !Rbs[i])
      Log(object().name + ": VelkinFabric joint " + current->name +
          " has no rigid body, so physics mode cannot move it");
    StartRotationBone[i] = GetRotationRootSpace(*current);
    if (i == ChainLength) {
      StartDirectionSucc[i] = GetPositionRootSpace(*Target) - GetPositionRootSpace(*current);
    } else {
      StartDirectionSucc[i] = GetPositionRootSpace(*Bones[i + 1]) - GetPositionRootSpace(*current);
      BonesLength[i] = glm::length(StartDirectionSucc[i]);
      CompleteLength += BonesLength[i];
    }
    current = current->parent();
  }
  return true;
}

bool VelkinFabric::Built() const {
  // Changing ChainLength from 2 to 3 makes the sizes disagree, which triggers a rebuild. The
  // second test matters for length 0, where BonesLength is empty even before Init.
  return BonesLength.size() == size_t(ChainLength) && Bones.size() == size_t(ChainLength) + 1;
}

void VelkinFabric::OnFixedStep() {
  if (isActive) ResolveIK();
}

void VelkinFabric::ResolveIK() {
  const Object* target = Target.Get();
  if (!target) return;
  if (!Built()) {
    // A chain that did not fit stays off until its length is changed.
    if (failedChainLength_ == ChainLength || !Init()) return;
  }

  const int last = ChainLength;
  const RootPose root = ReadRoot();
  for (int i = 0; i <= last; ++i) {
    const Object* bone = Bones[i].Get();
    if (!bone) return;  // a bone of the chain is gone: nothing sensible to solve
    Positions[i] = PositionIn(root, *bone);
  }
  const Vec3 goal = PositionIn(root, *target);
  const Quat goalRotation = RotationIn(root, *target);
  if (!Finite(goal) || !Finite(goalRotation)) return;
  for (int i = 0; i <= last; ++i)
    if (!Finite(Positions[i])) return;

  const Vec3 toGoal = goal - Positions[0];
  if (glm::dot(toGoal, toGoal) >= CompleteLength * CompleteLength) {
    // Out of reach (exactly at full length included): a straight chain pointing at the goal.
    const Vec3 d = UnitOr(toGoal, StartDirectionSucc[0]);
    for (int i = 1; i <= last; ++i) Positions[i] = Positions[i - 1] + d * BonesLength[i - 1];
  } else {
    const float snap = std::clamp(SnapBackStrength, 0.0f, 1.0f);
    for (int i = 0; i < last; ++i)
      Positions[i + 1] = glm::mix(Positions[i + 1], Positions[i] + StartDirectionSucc[i], snap);

    for (int pass = 0; pass < Iterations; ++pass) {
      for (int i = last; i > 0; --i) {
        if (i == last)
          Positions[i] = goal;
        else
          Positions[i] = Positions[i + 1] +
                         UnitOr(Positions[i] - Positions[i + 1], -StartDirectionSucc[i]) * BonesLength[i];
      }
      for (int i = 1; i <= last; ++i)
        Positions[i] = Positions[i - 1] +
                       UnitOr(Positions[i] - Positions[i - 1], StartDirectionSucc[i - 1]) * BonesLength[i - 1];
      const Vec3 miss = Positions[last] - goal;
      if (glm::dot(miss, miss) < Delta * Delta) break;
    }
  }

  if (const Object* pole = Pole.Get()) BendTowardPole(PositionIn(root, *pole));

  for (int i = 0; i <= last; ++i) {
    Object& bone = *Bones[i];
    const Quat rotation =
        i == last ? glm::inverse(goalRotation) * StartRotationTarget * glm::inverse(StartRotationBone[i])
                  : FromTo(StartDirectionSucc[i], Positions[i + 1] - Positions[i]) *
                        glm::inverse(StartRotationBone[i]);
    SetRotationIn(root, bone, rotation);
    SetPositionIn(root, bone, Positions[i]);
  }
}

// Swings each middle joint about the line between its two neighbours until it lies on the pole's
// side. The neighbours stay put and the distances to them are kept. Joints are handled in order,
// so a later one sees the earlier ones already moved.
void VelkinFabric::BendTowardPole(Vec3 pole) {
  if (!Finite(pole)) return;
  for (int i = 1; i < ChainLength; ++i) {
    const Vec3 origin = Positions[i - 1];
    const Vec3 axis = Positions[i + 1] - origin;
    const float a2 = glm::dot(axis, axis);
    if (a2 <= kTiny) continue;  // the neighbours meet: no plane to turn in
    const Vec3 n = axis / std::sqrt(a2);
    const Vec3 joint = Positions[i] - origin, toPole = pole - origin;
    const Vec3 j = joint - n * glm::dot(joint, n);
    const Vec3 p = toPole - n * glm::dot(toPole, n);
    if (glm::dot(j, j) <= kTiny || glm::dot(p, p) <= kTiny) continue;  // on the axis: no side
    // j and p are the parts across the axis, and atan2 gives the signed angle between them without
    // normalising. For n = (0, -1, 0), j = (1, 0, 0) and p = (0, 0, 1) it is +90 degrees, which
    // turns j onto p.
    const float angle = std::atan2(glm::dot(glm::cross(j, p), n), glm::dot(j, p));
    Positions[i] = origin + glm::angleAxis(angle, n) * joint;
  }
}

VelkinFabric::RootPose VelkinFabric::ReadRoot() const {
  RootPose r;
  r.root = Root.Get();
  if (r.root) {
    r.position = r.root->transform().Position();
    r.rotation = r.root->transform().Rotation();
  }
  return r;
}

Vec3 VelkinFabric::GetPositionRootSpace(const Object& current) const { return PositionIn(ReadRoot(), current); }

void VelkinFabric::SetPositionRootSpace(Object& current, Vec3 position) { SetPositionIn(ReadRoot(), current, position); }

Quat VelkinFabric::GetRotationRootSpace(const Object& current) const { return RotationIn(ReadRoot(), current); }

void VelkinFabric::SetRotationRootSpace(Object& current, Quat rotation) { SetRotationIn(ReadRoot(), current, rotation); }

Vec3 VelkinFabric::PositionIn(const RootPose& r, const Object& current) const {
  const Vec3 p = current.transform().Position();
  if (!r.root) return p;
  return glm::inverse(r.rotation) * (p - r.position);
}

void VelkinFabric::SetPositionIn(const RootPose& r, Object& current, Vec3 position) {
  const Vec3 world = r.root ? r.rotation * position + r.position : position;
  if (!Finite(world)) return;
  if (!isPhysics) {
    current.transform().SetPosition(world);
  } else if (Rigidbody* body = current.GetComponent<Rigidbody>()) {
    // The move alone carries the body to the solved point: what it was doing on its own (a
    // fall, a shove) would otherwise be added on top and leave it short of or past it, and
    // gravity's pull over the step is cancelled in advance for the same reason. The chain's
    // first joint hangs on the root and never moves in the solve: it goes with the root, or a
    // walking body would be pinned by its hips to where it was.
    Vec3 own = Attached(current) ? RootBodyVelocityAt(body->position()) : Vec3(0);
    if (body->useGravity) own -= Physics::Gravity() * Time::FixedDeltaTime();
    body->SetVelocity(own);
    body->MovePosition(world);  // travels there during this step, colliding on the way
  }
}

bool VelkinFabric::Attached(const Object& bone) const { return !Bones.empty() && Bones[0].Get() == &bone; }

Vec3 VelkinFabric::RootBodyVelocityAt(Vec3 point) const {
  const Object* root = Root.Get();
  const Rigidbody* body = root ? root->GetComponent<Rigidbody>() : nullptr;
  if (!body) return Vec3(0);
  return body->velocity() + glm::cross(body->angularVelocity(), point - body->WorldCenterOfMass());
}

Quat VelkinFabric::RotationIn(const RootPose& r, const Object& current) const {
  // Without a root the frame is the world's, so the pair below keeps its meaning.
  const Quat turn = r.root ? r.rotation : Identity();
  return glm::inverse(current.transform().Rotation()) * turn;
}

void VelkinFabric::SetRotationIn(const RootPose& r, Object& current, Quat rotation) {
  const Quat world = r.root ? r.rotation * rotation : rotation;
  if (!Finite(world)) return;
  if (!isPhysics) {
    current.transform().SetRotation(glm::normalize(world));
  } else if (Rigidbody* body = current.GetComponent<Rigidbody>()) {
    const Rigidbody* rootBody = Attached(current) && Root ? Root->GetComponent<Rigidbody>() : nullptr;
    body->SetAngularVelocity(rootBody ? rootBody->angularVelocity() : Vec3(0));
    body->MoveRotation(glm::normalize(world));
  }
}

}  // namespace rf
