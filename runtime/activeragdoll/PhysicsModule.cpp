#include "runtime/activeragdoll/PhysicsModule.h"

#include <cmath>
#include <limits>

#include "runtime/activeragdoll/ActiveRagdoll.h"
#include "runtime/activeragdoll/AnimationModule.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Layers.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The rotation that stands upright facing a horizontal direction.
Quat Facing(Vec3 direction) {
  return glm::angleAxis(std::atan2(direction.x, direction.z), Vec3(0, 1, 0));
}

}  // namespace

const char* BalanceModeName(BalanceMode mode) {
  return mode == BalanceMode::StabilizerJoint ? "stabilizer joint" : "manual torque";
}

void PhysicsModule::Describe(TypeBuilder<PhysicsModule>& t) {
  t.Field("balanceMode", &PhysicsModule::balanceMode)
      .Field("strength", &PhysicsModule::strength, Range{0, 1000})
      .Field("jointSpring", &PhysicsModule::jointSpring, Range{0, 1e6})
      .Field("jointDamper", &PhysicsModule::jointDamper, Range{0, 1e6})
      .Field("balanceSpring", &PhysicsModule::balanceSpring, Range{0, 1e6})
      .Field("balanceDamper", &PhysicsModule::balanceDamper, Range{0, 1e6})
      .Field("balanceMaxTorque", &PhysicsModule::balanceMaxTorque, Range{0, 1e6})
      .Field("standHeight", &PhysicsModule::standHeight, Range{0, 100})
      .Field("standSpring", &PhysicsModule::standSpring, Range{0, 1e6})
      .Field("standDamper", &PhysicsModule::standDamper, Range{0, 1e6})
      .Field("characterLayer", &PhysicsModule::characterLayer)
      .Field("uprightTorque", &PhysicsModule::uprightTorque, Range{0, 1e6})
      .Field("uprightDamper", &PhysicsModule::uprightDamper, Range{0, 1e6})
      .Field("walkSpeed", &PhysicsModule::walkSpeed, Range{0, 100})
      .Field("walkAcceleration", &PhysicsModule::walkAcceleration, Range{0, 1000})
      .Field("movingParameter", &PhysicsModule::movingParameter)
      .Field("speedParameter", &PhysicsModule::speedParameter);
}

void PhysicsModule::OnCreate() {
  ragdoll_ = object().GetComponent<ActiveRagdoll>();
  animation_ = object().GetComponent<AnimationModule>();
}

void PhysicsModule::OnStart() {
  // The character faces where its torso faces until told otherwise.
  if (ragdoll_ && ragdoll_->physicalRoot) {
    Vec3 f = ragdoll_->physicalRoot->transform().Forward();
    f.y = 0;
    if (glm::dot(f, f) > 1e-6f) targetDirection_ = glm::normalize(f);
  }
  Bind();
}

void PhysicsModule::Bind() {
  bound_ = true;
  const int layer = LayerFromName(characterLayer);
  floorMask_ = layer < 0 ? kAllLayers : ~(1u << layer);
  if (!ragdoll_) {
    Log("PhysicsModule on '" + object().name + "': no ActiveRagdoll on the object");
    return;
  }
  const auto& parts = ragdoll_->Parts();
  groupScales_.assign(ragdoll_->bodyPartGroups.size(), 1.0f);
  lastSpring_.assign(parts.size(), -1.0f);
  Rigidbody* torso = ragdoll_->Torso();
  if (!torso) return;
  // The stabilizer: free to move, turned by its drive alone.
  auto* j = torso->object().AddComponent<ConfigurableJoint>();
  j->xMotion = j->yMotion = j->zMotion = JointMotion::Free;
  j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Free;
  stabilizer_ = j;
  if (PhysicsSystem* physics = PhysicsSystem::Current()) {
    physics->Flush();
    Quat fromRest = Identity();
    if (j->Id()) fromRest = physics->world().JointRotation(j->Id());
    stabilizerRestInverse_ = glm::normalize(fromRest * glm::inverse(torso->transform().Rotation()));
  }
  Trace::Emit("balanceMode", {{"object", object().name}, {"mode", BalanceModeName(balanceMode)}});
}

void PhysicsModule::SetBalanceMode(BalanceMode mode) {
  if (mode == balanceMode) return;
  balanceMode = mode;
  Trace::Emit("balanceMode", {{"object", object().name}, {"mode", BalanceModeName(mode)}});
}

void PhysicsModule::SetTargetDirection(Vec3 direction) {
  direction.y = 0;
  if (!Finite(direction) || glm::dot(direction, direction) < 1e-10f) return;
  targetDirection_ = glm::normalize(direction);
}

bool PhysicsModule::SetStrengthScale(std::string_view group, float scale) {
  const int g = ragdoll_ ? ragdoll_->GroupIndex(group) : -1;
  if (g < 0 || !std::isfinite(scale)) return false;
  if (groupScales_.size() < ragdoll_->bodyPartGroups.size()) groupScales_.resize(ragdoll_->bodyPartGroups.size(), 1.0f);
  groupScales_[static_cast<size_t>(g)] = std::max(scale, 0.0f);
  return true;
}

float PhysicsModule::StrengthScale(std::string_view group) const {
  const int g = ragdoll_ ? ragdoll_->GroupIndex(group) : -1;
  return g < 0 || static_cast<size_t>(g) >= groupScales_.size() ? 1.0f : groupScales_[static_cast<size_t>(g)];
}

void PhysicsModule::OnFixedStep() {
  if (!bound_) Bind();
  if (!ragdoll_) return;
  const auto& parts = ragdoll_->Parts();
  Rigidbody* torso = ragdoll_->Torso();
  if (!torso) return;

  // Joint strengths, written only when they change.
  for (size_t i = 0; i < parts.size(); ++i) {
    ConfigurableJoint* j = parts[i].joint.Get();
    if (!j) continue;
    const float group = parts[i].group >= 0 && static_cast<size_t>(parts[i].group) < groupScales_.size()
                            ? groupScales_[static_cast<size_t>(parts[i].group)]
                            : 1.0f;
    const float k = strength * group * parts[i].carried;
    if (k == lastSpring_[i]) continue;
    lastSpring_[i] = k;
    const JointDrive drive{jointSpring * k, jointDamper * k, kInf};
    j->angularXDrive = drive;
    j->SetAngularYZDrive(drive);
  }

  const float mass = ragdoll_->TotalMass();
  const bool stabilized = balanceMode == BalanceMode::StabilizerJoint;
  if (ConfigurableJoint* j = stabilizer_.Get()) {
    const float k = stabilized ? strength * mass : 0.0f;
    if (k != lastBalance_) {
      lastBalance_ = k;
      const JointDrive drive{balanceSpring * k, balanceDamper * k, balanceMaxTorque * k};
      j->angularXDrive = drive;
      j->SetAngularYZDrive(drive);
    }
    if (stabilized) {
      const Quat goal = stabilizerRestInverse_ * Facing(targetDirection_);
      j->SetTargetRotation(glm::normalize(glm::inverse(goal)));
    }
  }

  if (!stabilized) {
    // Only the lean is corrected, weakly: the character is free to tumble.
    const Quat q = torso->rotation();
    const Vec3 up = q * Vec3(0, 1, 0);
    Vec3 axis = glm::cross(up, Vec3(0, 1, 0));
    const float s = glm::length(axis);
    const float lean = std::atan2(s, up.y);
    axis = s > 1e-6f ? axis / s : Vec3(0);
    const Vec3 alpha = uprightTorque * lean * axis - uprightDamper * torso->angularVelocity();
    torso->AddTorque(alpha, ForceMode::Acceleration);
    return;
  }

  // Held up over the floor: pushed only, never pulled down, and never beyond 1.5 times its
  // weight, so a fallen character gets up without leaping.
  if (standSpring > 0 || standDamper > 0) {
    const Vec3 at = torso->position();
    RaycastHit hit;
    if (Physics::Raycast(at, Vec3(0, -1, 0), hit, standHeight * 1.5f, floorMask_)) {
      const float sink = standHeight - hit.distance;
      const float vy = torso->velocity().y;
      const float g = -Physics::Gravity().y;
      const float a = std::clamp(standSpring * sink - standDamper * vy, 0.0f, 1.5f * g);
      if (sink > 0 && std::isfinite(a)) torso->AddForce(Vec3(0, a * mass, 0));
    }
  }

  // The pace: every part is accelerated alike, so the push turns nothing over.
  float pace = 0;
  if (Animator* a = animation_ ? animation_->GetAnimator() : nullptr; a && a->controller) {
    if (a->GetBool(movingParameter)) pace = walkSpeed * std::clamp(a->GetFloat(speedParameter), 0.0f, 1.0f);
  }
  // Standing still is the feet's business: a push or a hit is met by the body alone.
  if (pace <= 0) return;
  Vec3 v = torso->velocity();
  v.y = 0;
  Vec3 dv = targetDirection_ * pace - v;
  Vec3 accel = walkAcceleration * dv;
  const float cap = walkAcceleration * walkSpeed;
  if (const float l = glm::length(accel); l > cap) accel *= cap / l;
  if (!Finite(accel)) return;
  for (const auto& p : parts)
    if (Rigidbody* b = p.body.Get()) b->AddForce(accel, ForceMode::Acceleration);
}

}  // namespace rf
