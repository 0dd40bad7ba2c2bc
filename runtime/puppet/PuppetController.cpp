#include "runtime/puppet/PuppetController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "runtime/core/Time.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {
namespace {

// The puppets alive in the process, so each keeps its parts off the others' animated bodies.
std::vector<Ref<PuppetController>>& LivePuppets() {
  static std::vector<Ref<PuppetController>> live;
  return live;
}

// Rotation vector (axis times angle, radians) of a unit quaternion, the short way round.
Vec3 RotationVector(Quat q) {
  if (q.w < 0) q = -q;
  const Vec3 v(q.x, q.y, q.z);
  const float s = glm::length(v);
  if (s < 1e-6f) return v * 2.0f;
  return v * (2.0f * std::atan2(s, q.w) / s);
}

// The joint frame in the body's frame, built the way the joint builds it: X along the axis,
// Y along the secondary axis made square to it.
Quat JointBasis(Vec3 axis, Vec3 secondary) {
  Vec3 x = glm::dot(axis, axis) < 1e-12f ? Vec3(1, 0, 0) : glm::normalize(axis);
  Vec3 y = secondary - x * glm::dot(x, secondary);
  if (glm::dot(y, y) < 1e-12f) {
    // Any square direction will do, as the joint picks one too.
    y = std::abs(x.x) < 0.9f ? glm::cross(x, Vec3(1, 0, 0)) : glm::cross(x, Vec3(0, 1, 0));
  }
  y = glm::normalize(y);
  const Vec3 z = glm::cross(x, y);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// Every collider below an object, inactive ones included (they may wake later).
std::vector<Collider*> CollidersBelow(const Object* o) {
  return o ? o->GetComponentsInChildren<Collider>(true) : std::vector<Collider*>{};
}

bool Contains(const std::vector<Collider*>& list, const Collider* c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

// A target that jumps (a teleport, a respawn) must not fling the part after it.
constexpr float kMaxGoalSpeed = 30;  // m/s

}  // namespace

void PuppetController::Describe(TypeBuilder<PuppetController>& t) {
  t.Field("muscleSpring", &PuppetController::muscleSpring).Field("muscleDamper", &PuppetController::muscleDamper);
  t.Field("pinWeight", &PuppetController::pinWeight).Field("muscleWeight", &PuppetController::muscleWeight);
  t.Field("mappingWeight", &PuppetController::mappingWeight);
  t.Field("state", &PuppetController::state).Field("targetRoot", &PuppetController::targetRoot);
  t.Field("muscles", &PuppetController::muscles);
  t.Field("pinSpring", &PuppetController::pinSpring).Field("pinDamper", &PuppetController::pinDamper);
  t.Field("limpDamper", &PuppetController::limpDamper).Field("selfCollision", &PuppetController::selfCollision);
}

PuppetController::PuppetController() = default;
PuppetController::~PuppetController() = default;

int PuppetController::GetMuscleIndex(HumanBone bone) const {
  for (size_t i = 0; i < muscles.size(); ++i)
    if (muscles[i].bone == bone) return static_cast<int>(i);
  return -1;
}

void PuppetController::SetMuscleWeights(int i, float muscle, float pin, float mapping, float damper) {
  if (i < 0 || i >= static_cast<int>(muscles.size())) return;
  Muscle& m = muscles[static_cast<size_t>(i)];
  m.muscleWeight = muscle;
  m.pinWeight = pin;
  m.mappingWeight = mapping;
  m.muscleDamper = damper;
}

Rigidbody* PuppetController::TargetRootBody() const {
  Object* root = targetRoot.Get();
  return root ? root->GetComponent<Rigidbody>() : nullptr;
}

float PuppetController::EffectivePin(int i) const {
  if (state != PuppetState::Alive || i < 0 || i >= static_cast<int>(muscles.size())) return 0;
  const Muscle& m = muscles[static_cast<size_t>(i)];
  return std::clamp(pinWeight * m.pinWeight * m.pinWeightMlp, 0.0f, 1.0f);
}

float PuppetController::EffectiveStrength(int i) const {
  if (state != PuppetState::Alive || i < 0 || i >= static_cast<int>(muscles.size())) return 0;
  return std::max(0.0f, muscleWeight * muscles[static_cast<size_t>(i)].muscleWeight);
}

// ---- binding --------------------------------------------------------------------------------

void PuppetController::Rebind() { Bind(); }

void PuppetController::Bind() {
  bindPending_ = false;
  // The colliders must be in the simulation for the centres of mass, and the joints for their
  // rest poses; both are made at the next step otherwise.
  if (PhysicsSystem* physics = PhysicsSystem::Current()) physics->Flush();

  bound_.assign(muscles.size(), Bound{});
  for (size_t i = 0; i < muscles.size(); ++i) {
    const Muscle& m = muscles[i];
    Bound& b = bound_[i];
    Object* part = m.part.Get();
    if (!part) continue;
    Rigidbody* body = part->GetComponent<Rigidbody>();
    b.body = body;
    b.joint = part->GetComponent<ConfigurableJoint>();
    const Transform& pt = part->transform();

    // Children that neither move by themselves nor collide only show the part.
    for (size_t c = 0; c < part->ChildCount(); ++c) {
      Object* child = part->GetChild(c);
      if (child->GetComponent<Rigidbody>() || child->GetComponent<Collider>()) continue;
      bool isPart = false;
      for (const Muscle& other : muscles) isPart = isPart || other.part.Get() == child;
      if (!isPart)
        b.skins.push_back({child, child->transform().localPosition, child->transform().localRotation});
    }

    if (Object* bone = m.target.Get()) {
      const Transform& bt = bone->transform();
      b.partInBone = glm::normalize(glm::inverse(bt.Rotation()) * pt.Rotation());
      b.originInBone = bt.InverseTransformPoint(pt.Position());
      // The centre of mass as the body holds it, carried onto the object's pose: the simulation
      // takes a moved object (a spawn turned after it was made) only at the next step.
      Vec3 com = pt.Position();
      if (body && body->Id())
        com += pt.Rotation() * (glm::inverse(body->rotation()) * (body->WorldCenterOfMass() - body->position()));
      b.comInBone = bt.InverseTransformPoint(com);
    }

    if (ConfigurableJoint* joint = b.joint.Get()) {
      Rigidbody* connected = joint->connectedBody.Get();
      Object* other = connected ? &connected->object() : nullptr;
      for (size_t k = 0; k < muscles.size() && other; ++k)
        if (k != i && muscles[k].part.Get() == other) b.parentMuscle = static_cast<int>(k);
      if (b.parentMuscle < 0) b.reference = other;
      b.jointBasis = JointBasis(joint->axis, joint->secondaryAxis);
      const Quat otherRot = other ? other->transform().Rotation() : Identity();
      const Quat relNow = glm::inverse(otherRot) * pt.Rotation();
      // The joint keeps the pose it was made in as its rest; ask it where it stands from there.
      Quat fromRest = Identity();
      PhysicsSystem* physics = PhysicsSystem::Current();
      if (physics && joint->Id()) fromRest = physics->world().JointRotation(joint->Id());
      b.restInverse = glm::normalize(b.jointBasis * fromRest * glm::inverse(b.jointBasis) * glm::inverse(relNow));
    }
  }
  // Bones read from the bone of an earlier muscle.
  for (size_t i = 0; i < muscles.size(); ++i) {
    const Object* bone = muscles[i].target.Get();
    const Object* up = bone ? bone->parent() : nullptr;
    for (size_t k = 0; k < i && up; ++k)
      if (muscles[k].target.Get() == up) bound_[i].boneParent = static_cast<int>(k);
  }
  // What each muscle carries: its part and, up the chain of joints, every part that hangs on it.
  for (size_t i = 0; i < bound_.size(); ++i) {
    const Rigidbody* body = bound_[i].body.Get();
    if (!body) continue;
    int k = static_cast<int>(i);
    for (size_t guard = 0; k >= 0 && guard <= bound_.size(); ++guard) {
      bound_[static_cast<size_t>(k)].carried += body->mass;
      k = bound_[static_cast<size_t>(k)].parentMuscle;
    }
  }
}

void PuppetController::KeepOffColliders() {
  const std::vector<Collider*> mine = CollidersBelow(&object());
  if (mine.empty()) return;
  // The rest of this fighter (the animated body, the anchor: what hangs on the puppet's parent
  // besides the puppet) is a stand-in the parts pass through. Another puppet kept there still
  // takes strikes.
  std::vector<Collider*> others = CollidersBelow(object().parent());
  std::erase_if(others, [&](Collider* c) {
    const PuppetController* owner = c->object().GetComponentInParent<PuppetController>();
    return Contains(mine, c) || (owner && owner != this);
  });
  for (Collider* c : CollidersBelow(targetRoot.Get()))
    if (!Contains(others, c) && !Contains(mine, c)) others.push_back(c);
  for (Collider* a : mine)
    for (Collider* b : others) Physics::IgnoreCollision(*a, *b);
  if (!selfCollision)
    for (size_t i = 0; i < mine.size(); ++i)
      for (size_t k = i + 1; k < mine.size(); ++k) Physics::IgnoreCollision(*mine[i], *mine[k]);

  // Other fighters' animated bodies are stand-ins too: strikes land on their puppets.
  auto& live = LivePuppets();
  std::erase_if(live, [](const Ref<PuppetController>& p) { return !p; });
  const std::vector<Collider*> myBody = CollidersBelow(targetRoot.Get());
  for (const Ref<PuppetController>& ref : live) {
    PuppetController* p = ref.Get();
    if (p == this) continue;
    for (Collider* a : mine)
      for (Collider* b : CollidersBelow(p->targetRoot.Get()))
        if (!Contains(mine, b)) Physics::IgnoreCollision(*a, *b);
    for (Collider* a : CollidersBelow(&p->object()))
      for (Collider* b : myBody)
        if (!Contains(mine, b)) Physics::IgnoreCollision(*a, *b);
  }
  if (std::find(live.begin(), live.end(), Ref<PuppetController>(this)) == live.end()) live.push_back(this);
}

void PuppetController::OnCreate() { madeAtScale_ = transform().LossyScale(); }

// Whoever spawns a fighter may turn, move or size it after its creation moments, while the
// simulation takes its bodies as they were made: bring the simulation to the fighter as it
// stands now, before the muscles learn their rest pose.
void PuppetController::Settle() {
  PhysicsSystem* physics = PhysicsSystem::Current();
  if (!physics) return;
  physics->Flush();
  PhysicsWorld& world = physics->world();
  Object* fighter = object().parent() ? object().parent() : &object();
  for (Rigidbody* rb : fighter->GetComponentsInChildren<Rigidbody>(true))
    if (rb->Id()) world.SetPose(rb->Id(), rb->transform().Position(), rb->transform().Rotation());

  const Vec3 scale = transform().LossyScale();
  if (glm::distance(scale, madeAtScale_) < 1e-5f) return;
  // Sized after it was made: the shapes and the joints' anchors follow the new size.
  madeAtScale_ = scale;
  for (Collider* c : fighter->GetComponentsInChildren<Collider>(true)) {
    if (!c->Id()) continue;
    const Transform& t = c->transform();
    ColliderDesc d;
    const Vec3 s = t.LossyScale();
    c->Shape(d, s);
    world.SetColliderSize(c->Id(), d.size, d.radius, d.height);
    const Vec3 at = t.Position() + t.Rotation() * (c->center * s);
    const Quat turn = t.Rotation() * d.rotation;
    if (const Rigidbody* body = c->attachedRigidbody()) {
      const Quat inv = glm::inverse(body->transform().Rotation());
      world.SetColliderPose(c->Id(), inv * (at - body->transform().Position()), inv * turn);
    } else {
      world.SetColliderPose(c->Id(), at, turn);
    }
  }
  for (ConfigurableJoint* j : fighter->GetComponentsInChildren<ConfigurableJoint>(true))
    if (j->Id()) j->SetConnectedBody(j->connectedBody.Get());
  physics->Flush();
}

void PuppetController::OnStart() {
  Settle();
  lastFrameTime_ = Time::TimeSinceStart();
  stepsThisFrame_ = 0;
  heldLow_ = 0;
  heldHigh_ = Time::FixedDeltaTime();
  Bind();
  KeepOffColliders();
}

void PuppetController::OnDestroy() {
  std::erase_if(LivePuppets(), [this](const Ref<PuppetController>& p) { return !p || p.Get() == this; });
}

// ---- the step -------------------------------------------------------------------------------

void PuppetController::ReadBones() {
  for (size_t i = 0; i < muscles.size(); ++i) {
    Bound& b = bound_[i];
    const Object* bone = muscles[i].target.Get();
    b.hasBone = bone != nullptr;
    if (!bone) continue;
    // The bone's world matrix gives both its turn and the point; a bone below an earlier
    // muscle's bone needs only its own step from there.
    const Transform& t = bone->transform();
    Mat4 m;
    if (b.boneParent >= 0 && bound_[static_cast<size_t>(b.boneParent)].hasBone) {
      m = bound_[static_cast<size_t>(b.boneParent)].boneWorld * glm::translate(Mat4(1), t.localPosition) *
          glm::toMat4(t.localRotation) * glm::scale(Mat4(1), t.localScale);
    } else {
      m = t.LocalToWorld();
    }
    b.boneWorld = m;
    const glm::mat3 turn(glm::normalize(Vec3(m[0])), glm::normalize(Vec3(m[1])), glm::normalize(Vec3(m[2])));
    b.wantedRotation = glm::normalize(glm::quat_cast(turn) * b.partInBone);
    b.wantedCom = Vec3(m * Vec4(b.comInBone, 1));
  }
}

void PuppetController::OnFixedStep() {
  if (bindPending_ || bound_.size() != muscles.size()) Bind();
  const float dt = Time::FixedDeltaTime();
  if (dt <= 0) return;
  const bool alive = state == PuppetState::Alive;
  const Vec3 gravity = Physics::Gravity();
  const RootFrame frame = StepFrame(dt);
  ++stepsThisFrame_;
  ReadBones();
  for (size_t i = 0; i < muscles.size(); ++i) {
    Bound& b = bound_[i];
    Rigidbody* body = b.body.Get();
    if (!body || body->isKinematic || !body->IsActiveAndEnabled()) continue;
    Drive(muscles[i], b, alive, dt);
    Pin(muscles[i], b, alive, dt, gravity, frame);
  }
}

PuppetController::RootFrame PuppetController::StepFrame(float dt) {
  RootFrame f;
  // The step ends this long after the last frame: the time held back then, caught up by the
  // steps of this frame.
  const double held = 0.5 * (heldLow_ + heldHigh_);
  f.poseTime = lastFrameTime_;
  f.lead = std::max(0.0, (stepsThisFrame_ + 1) * static_cast<double>(dt) - held);
  if (const Object* root = targetRoot.Get()) {
    const Mat4 now = root->transform().LocalToWorld();
    f.inverse = glm::inverse(now);
    if (const Rigidbody* body = root->GetComponent<Rigidbody>(); body && !body->isKinematic) f.velocity = body->velocity();
    f.ahead = glm::translate(Mat4(1), f.velocity * dt) * now;
  }
  return f;
}

void PuppetController::Drive(Muscle& m, Bound& b, bool alive, float dt) {
  const int i = static_cast<int>(&m - muscles.data());
  // Per kilogram carried; a dead body keeps only the give of its own joints, nothing that
  // ties it to the animated body.
  const float spring = alive ? std::max(0.0f, muscleSpring * EffectiveStrength(i)) : 0.0f;
  const float damper = alive ? std::max(0.0f, muscleDamper * m.muscleDamper)
                             : (b.parentMuscle >= 0 ? std::max(0.0f, limpDamper) : 0.0f);

  if (ConfigurableJoint* joint = b.joint.Get()) {
    const float jointSpring = spring * b.carried, jointDamper = damper * b.carried;
    if (jointSpring != b.lastSpring || jointDamper != b.lastDamper) {
      const JointDrive drive{jointSpring, jointDamper, std::numeric_limits<float>::infinity()};
      joint->angularXDrive = drive;
      joint->SetAngularYZDrive(drive);
      b.lastSpring = jointSpring;
      b.lastDamper = jointDamper;
    }
    if (jointSpring <= 0 || !b.hasBone) return;
    // The part's wanted rotation relative to what it hangs on: the connected part as its own
    // bone shows it, or the connected body (the animated body, for the hips) as it is.
    Quat reference = Identity();
    if (b.parentMuscle >= 0 && bound_[static_cast<size_t>(b.parentMuscle)].hasBone)
      reference = bound_[static_cast<size_t>(b.parentMuscle)].wantedRotation;
    else if (const Object* r = b.reference.Get())
      reference = r->transform().Rotation();
    const Quat relWanted = glm::inverse(reference) * b.wantedRotation;
    const Quat goal = glm::inverse(b.jointBasis) * b.restInverse * relWanted * b.jointBasis;
    joint->SetTargetRotation(glm::normalize(glm::inverse(goal)));
    return;
  }

  // No joint: turn the part in the world, spring and damper per unit of its inertia.
  if (!alive || !b.hasBone || (spring <= 0 && damper <= 0)) return;
  Rigidbody& body = *b.body.Get();
  const Vec3 error = RotationVector(b.wantedRotation * glm::inverse(body.rotation()));
  const Vec3 w = body.angularVelocity();
  const Vec3 alpha = (spring * (error - w * dt) - damper * w) / (1 + damper * dt + spring * dt * dt);
  body.AddTorque(alpha, ForceMode::Acceleration);
}

void PuppetController::Pin(const Muscle& m, Bound& b, bool alive, float dt, Vec3 gravity, const RootFrame& f) {
  if (!b.hasBone) return;
  // Where the bone carries the part, in the target root's frame: the animation moves it
  // there, the root's own motion (walking, pushes) is the simulation's and known exactly.
  const Vec3 local = Vec3(f.inverse * Vec4(b.wantedCom, 1));
  if (!b.hasLast) {
    b.localRate = Vec3(0);
  } else if (f.poseTime > b.lastPoseTime + 1e-6) {
    b.localRate = (local - b.lastLocal) / static_cast<float>(f.poseTime - b.lastPoseTime);
    const float speed = glm::length(b.localRate);
    if (speed > kMaxGoalSpeed) b.localRate *= kMaxGoalSpeed / speed;
  }
  b.lastLocal = local;
  b.lastPoseTime = f.poseTime;
  b.hasLast = true;

  const int i = static_cast<int>(&m - muscles.data());
  const float w = alive ? EffectivePin(i) : 0.0f;
  if (w <= 0) return;
  Rigidbody& body = *b.body.Get();
  // A spring-damper toward the goal as it will stand at the end of the step, solved for the
  // state at the end of the step, so no pin stiffness can overshoot.
  const float kp = w * std::max(0.0f, pinSpring), kd = w * std::max(0.0f, pinDamper);
  const Vec3 x = body.WorldCenterOfMass(), v = body.velocity();
  const Vec3 ahead = Vec3(f.ahead * Vec4(local + b.localRate * static_cast<float>(f.lead), 1));
  const Vec3 goalVelocity = f.velocity + Vec3(f.ahead * Vec4(b.localRate, 0));
  Vec3 a = (kp * (ahead - x - v * dt) + kd * (goalVelocity - v)) / (1 + kd * dt + kp * dt * dt);
  a -= w * gravity;
  body.AddForce(a, ForceMode::Acceleration);
}

// ---- the shown pose -------------------------------------------------------------------------

void PuppetController::OnFrame() {
  // Bracket the time the engine holds back: it ran this frame's steps because the time it
  // held plus the frame reached that many steps, and no more.
  const double now = Time::TimeSinceStart();
  const double dt = Time::FixedDeltaTime();
  const double frameTime = now - lastFrameTime_;
  const double steps = stepsThisFrame_ * dt;
  double low = std::max(heldLow_ + frameTime, steps) - steps;
  double high = std::min(heldHigh_ + frameTime, steps + dt) - steps;
  if (low > high + 1e-9) {
    low = 0;
    high = dt;
  }
  heldLow_ = low;
  heldHigh_ = high;
  lastFrameTime_ = now;
  stepsThisFrame_ = 0;

  if (bound_.size() != muscles.size()) return;
  // A dead body is shown as it lies, whatever the weights.
  const bool alive = state == PuppetState::Alive;
  for (size_t i = 0; i < muscles.size(); ++i) {
    Bound& b = bound_[i];
    if (b.skins.empty()) continue;
    const float w = alive ? std::clamp(mappingWeight * muscles[i].mappingWeight, 0.0f, 1.0f) : 1.0f;
    Show(muscles[i], b, w);
  }
}

void PuppetController::Show(const Muscle& m, Bound& b, float weight) {
  const Object* part = m.part.Get();
  const Object* bone = m.target.Get();
  if (weight >= 1 || !part || !bone || !b.body) {
    if (!b.skinsMoved) return;
    for (const Bound::Skin& s : b.skins)
      if (Object* o = s.object.Get()) {
        o->transform().localPosition = s.restPosition;
        o->transform().localRotation = s.restRotation;
      }
    b.skinsMoved = false;
    return;
  }
  const Transform& pt = part->transform();
  const Transform& bt = bone->transform();
  const Vec3 shownAt = glm::mix(bt.TransformPoint(b.originInBone), pt.Position(), weight);
  const Quat shownRot = glm::slerp(bt.Rotation() * b.partInBone, pt.Rotation(), weight);
  const Quat partRot = pt.Rotation();
  const Vec3 scale = pt.LossyScale();
  for (const Bound::Skin& s : b.skins) {
    Object* o = s.object.Get();
    if (!o) continue;
    o->transform().localPosition = pt.InverseTransformPoint(shownAt + shownRot * (scale * s.restPosition));
    o->transform().localRotation = glm::normalize(glm::inverse(partRot) * shownRot * s.restRotation);
  }
  b.skinsMoved = true;
}

}  // namespace rf
