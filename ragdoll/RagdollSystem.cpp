/*
 * Builds an active ragdoll and makes it fight. OnCreate lists the bones and then finds the target
 * rig's points; after that a strike moves a hand target by tween, and the JointFollowAnimRot on
 * the hand bone pulls the real hand after it. Meanwhile Rush pushes the carrier, TurnTorso turns
 * the hips joint, and the Effector's flag marks when a hand is striking. HeadHit takes health and
 * may end in TurnOffAll, which leaves the body limp. Pieces missing at creation are logged and
 * leave empty references, which the later steps test and skip.
 */
#include "ragdoll/RagdollSystem.h"

#include <limits>
#include <string>

#include "data/BoneJoint.h"
#include "ragdoll/Effector.h"
#include "ragdoll/JointFollowAnimRot.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Log.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/tween/Tween.h"
#include "services/AudioManager.h"

namespace rf {

// The order is a contract: kHips, kRightHand, kLeftHand, kRightFoot, kLeftFoot and kHead are
// places in this list, and the records in PopulateBones run parallel to it. Arms alternate right
// and left, but the whole right leg comes before the left one.
const std::array<HumanBone, RagdollSystem::kPartCount> RagdollSystem::kPartBones = {
    HumanBone::Hips,          HumanBone::Spine,         HumanBone::RightUpperArm, HumanBone::LeftUpperArm,
    HumanBone::RightLowerArm, HumanBone::LeftLowerArm,  HumanBone::RightHand,     HumanBone::LeftHand,
    HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot,     HumanBone::LeftUpperLeg,
    HumanBone::LeftLowerLeg,  HumanBone::LeftFoot,      HumanBone::Head,
};

// The rig points and bodyParts are not listed, as OnCreate finds them; stamina is listed, but
// OnCreate sets it to maxStamina.
void RagdollSystem::Describe(TypeBuilder<RagdollSystem>& t) {
  t.Field("attackForce", &RagdollSystem::attackForce)
      .Field("HP", &RagdollSystem::HP)
      .Field("maxHP", &RagdollSystem::maxHP)
      .Field("HPRecovery", &RagdollSystem::HPRecovery)
      .Field("stamina", &RagdollSystem::stamina)
      .Field("maxStamina", &RagdollSystem::maxStamina)
      .Field("staminaRecovery", &RagdollSystem::staminaRecovery)
      .Field("staminaConsum", &RagdollSystem::staminaConsum)
      .Field("ignoreCollision", &RagdollSystem::ignoreCollision)
      .Field("isDead", &RagdollSystem::isDead)
      .Field("isOnGround", &RagdollSystem::isOnGround)
      .Field("stabilizer", &RagdollSystem::stabilizer)
      .Field("hips", &RagdollSystem::hips)
      .Field("chest", &RagdollSystem::chest)
      .Field("uArm", &RagdollSystem::uArm)
      .Field("lArm", &RagdollSystem::lArm)
      .Field("uLeg", &RagdollSystem::uLeg)
      .Field("lLeg", &RagdollSystem::lLeg)
      .Field("foot", &RagdollSystem::foot);
  t.Method("HeadHit", &RagdollSystem::HeadHit)
      .Method("LeftPunch", &RagdollSystem::LeftPunch)
      .Method("RightPunch", &RagdollSystem::RightPunch)
      .Method("BigLeftPunch", &RagdollSystem::BigLeftPunch)
      .Method("BigRightPunch", &RagdollSystem::BigRightPunch)
      .Method("WindLeft", &RagdollSystem::WindLeft)
      .Method("WindRight", &RagdollSystem::WindRight)
      .Method("BeginBlock", &RagdollSystem::BeginBlock)
      .Method("EndBlock", &RagdollSystem::EndBlock);
}

void RagdollSystem::Missing(const std::string& piece) const { Log(object().name + ": ragdoll has no " + piece); }

void RagdollSystem::OnCreate() {
  rb = object().GetComponent<Rigidbody>();
  animator = object().GetComponent<Animator>();
  if (!rb) Missing("rigid body on its root (the carrier)");
  if (!animator) Missing("animation controller on its root");
  // PopulateBones needs the animator found above, and FindRig reads bodyParts to check the
  // followers, so this order must hold.
  PopulateBones();
  FindRig();
  stamina = maxStamina;
}

void RagdollSystem::PopulateBones() {
  // Emptied first, because PrepareBone appends: leftover entries would shift every new part away
  // from its index.
  bodyParts.clear();
  _initialJointsRotation.clear();
  const std::pair<const std::shared_ptr<const BoneJoint>*, const char*> classes[] = {
      {&hips, "hips"}, {&chest, "chest"}, {&uArm, "uArm"}, {&lArm, "lArm"},
      {&uLeg, "uLeg"}, {&lLeg, "lLeg"},   {&foot, "foot"}};
  for (auto [record, name] : classes)
    if (!*record) Missing("drive record " + std::string(name));
  // One record for each entry of kPartBones, in the same order. There is no class for hands or
  // head: parts 6 and 7 use the upper arm's record and part 14 the chest's.
  const std::shared_ptr<const BoneJoint>* records[kPartCount] = {
      &hips, &chest, &uArm, &uArm, &lArm, &lArm, &uArm, &uArm, &uLeg, &lLeg, &foot, &uLeg, &lLeg, &foot, &chest};
  for (int i = 0; i < kPartCount; ++i) PrepareBone(kPartBones[i], *records[i]);
}

void RagdollSystem::PrepareBone(HumanBone tipe, const std::shared_ptr<const BoneJoint>& joint) {
  // The entry is appended whatever is missing, so every part keeps its index; its empty
  // references tell the rest of the fighter that the piece is not there.
  BodyPart& part = bodyParts.emplace_back();
  const std::string bone = HumanBoneName(tipe);
  Object* o = animator ? animator->BoneObject(tipe) : nullptr;
  if (!o) {
    if (animator) Missing("bone " + bone);
    // A filler that keeps this list in step with bodyParts, entry for entry.
    _initialJointsRotation.push_back(Quat(1, 0, 0, 0));
    return;
  }
  part.n = o->name;
  part.t = o;
  part.g = o;
  part.j = o->GetComponent<ConfigurableJoint>();
  part.r = o->GetComponent<Rigidbody>();
  _initialJointsRotation.push_back(o->transform().localRotation);
  if (!part.r) Missing("rigid body on bone " + bone + " (" + o->name + ")");
  if (!part.j) Missing("configurable joint on bone " + bone + " (" + o->name + ")");
  if (!joint) return;  // told once for its bone class
  if (Rigidbody* r = part.r.Get()) r->SetMass(joint->rbMass);
  if (ConfigurableJoint* j = part.j.Get()) {
    // With no force limit, the spring and damper alone decide how hard the joint drives toward its
    // target.
    constexpr float kUnlimited = std::numeric_limits<float>::infinity();
    j->SetAngularXDrive({joint->xSpring, joint->xDamper, kUnlimited});
    j->SetAngularYZDrive({joint->yzSpring, joint->yzDamper, kUnlimited});
    j->SetProjectionMode(JointProjection::PositionAndRotation);
  }
}

Object* RagdollSystem::RigPoint(Object* rig, int group, int child, const char* field) {
  // The cast turns a negative index into a huge one, so the single comparison rejects both ends of
  // the range.
  Object* g = rig && size_t(group) < rig->ChildCount() ? rig->GetChild(group) : nullptr;
  Object* point = g && size_t(child) < g->ChildCount() ? g->GetChild(child) : nullptr;
  // A missing rig or group is told once by FindRig, not once per point.
  if (g && !point)
    Missing("target rig point " + std::string(field) + " (group " + std::to_string(group) + ", child " +
            std::to_string(child) + ")");
  return point;
}

void RagdollSystem::FindRig() {
  Object* rig = stabilizer.Get();
  if (!rig) Missing("target rig (stabilizer)");
  // Without a rig the count starts at 3 and the loop is skipped, so only the rig itself is
  // reported; a rig with one group reports groups 1 and 2.
  for (size_t group = rig ? rig->ChildCount() : 3; group < 3; ++group)
    Missing("target rig group " + std::to_string(group));
  // The rig's groups (head, hands, legs) and their children, by position.
  const struct {
    Ref<Object>* field;
    int group, child;
    const char* name;
  } points[] = {
      {&head, 0, 0, "head"},         {&hIdle, 0, 1, "hIdle"},       {&hHit, 0, 2, "hHit"},
      {&leftHand, 1, 0, "leftHand"}, {&rightHand, 1, 1, "rightHand"}, {&lIdle, 1, 2, "lIdle"},
      {&rIdle, 1, 3, "rIdle"},       {&lPunch, 1, 4, "lPunch"},     {&rPunch, 1, 5, "rPunch"},
      {&lBlock, 1, 6, "lBlock"},     {&rBlock, 1, 7, "rBlock"},     {&leftLeg, 2, 0, "leftLeg"},
      {&rightLeg, 2, 1, "rightLeg"},
  };
  // A point that is not there stores null, which strikes, guard and recoil test before they move
  // anything.
  for (const auto& p : points) *p.field = RigPoint(rig, p.group, p.child, p.name);
  for (int i : {kRightHand, kLeftHand, kHead})
    if (Object* g = bodyParts[i].g.Get(); g && !g->GetComponent<JointFollowAnimRot>())
      Missing("target follower on " + g->name);
}

int RagdollSystem::IgnoreInternalCollision(bool ignoring) {
  int pairs = 0;
  for (int i = 0; i < kPartCount; ++i) {
    // Starts at i, not i + 1, because one bone may carry several colliders that must also ignore
    // each other. That makes 15 + 14 + ... + 1 = 120 pairs, counted before the check for missing
    // bones, so the result does not show how many bones were found.
    for (int j = i; j < kPartCount; ++j) {
      ++pairs;
      const Object* a = bodyParts[i].g.Get();
      const Object* b = bodyParts[j].g.Get();
      if (!a || !b) continue;
      for (Collider* ca : a->GetComponents<Collider>())
        for (Collider* cb : b->GetComponents<Collider>()) Physics::IgnoreCollision(*ca, *cb, ignoring);
    }
  }
  return pairs;
}

void RagdollSystem::IgnoreCollision(Collider& other) {
  for (const BodyPart& part : bodyParts)
    if (const Object* g = part.g.Get())
      for (Collider* c : g->GetComponents<Collider>()) Physics::IgnoreCollision(*c, other, true);
}

void RagdollSystem::TurnOffAll() {
  IgnoreInternalCollision(false);
  // The reference is dropped at once: the joint itself goes at the frame's safe point, and a
  // strike in the meantime must not drive it.
  Object::Destroy(bodyParts[kHips].j.Get());
  bodyParts[kHips].j.Reset();
  // A zero spring no longer holds any pose, while the damper of 1 still resists the swing of the
  // limbs.
  const JointDrive slack{0, 1, std::numeric_limits<float>::infinity()};
  for (BodyPart& part : bodyParts) {
    if (Rigidbody* r = part.r.Get()) {
      r->SetAngularDrag(0.05f);
      r->SetDrag(1);
    }
    if (ConfigurableJoint* j = part.j.Get()) {
      j->SetAngularXDrive(slack);
      j->SetAngularYZDrive(slack);
    }
  }
  // The followers pull on their own every fixed step while isRB is set; left on, they would keep
  // dragging the limp hands and head toward the rig.
  for (int i : {kRightHand, kLeftHand, kHead})
    if (Object* g = bodyParts[i].g.Get())
      if (auto* follower = g->GetComponent<JointFollowAnimRot>()) follower->isRB = false;
}

// The force acts for one physics step, so its effect depends on mass and step length: 200 N on a
// 10 kg carrier over 0.02 s changes its speed by 0.4 m/s.
void RagdollSystem::Rush(float f) {
  if (Rigidbody* carrier = rb.Get()) carrier->AddForce(transform().Forward() * f, ForceMode::Force);
}

// Adds no sign of its own; callers pass a negative f to go backward, -200 after a punch and -700
// for a head hit.
void RagdollSystem::Knockback(float f) { Rush(f); }

namespace {

// Torso turns as the hips joint's target rotation, (x, y, z, w) as authored; the turned ones are
// not of unit length and the joint normalises them.
const Quat kRest(1, 0, 0, 0);
const Quat kLeftPunchTurn(1, 0, -0.3f, 0);
const Quat kRightPunchTurn(1, 0, 0.3f, 0);
// Opposite in sign to the same side's punch turn, so a held touch twists the torso one way and the
// punch swings it through to the other.
const Quat kLeftWindTurn(1, 0, 0.5f, 0);
const Quat kRightWindTurn(1, 0, -0.5f, 0);
// Where a wind-up draws each hand target, in the hands group of the rig.
const Vec3 kLeftWindPoint(-0.175f, 0.2f, 0.65f);
const Vec3 kRightWindPoint(0.175f, 0.2f, 0.65f);
constexpr float kPunchBack = -200;

const char* HandName(bool left) { return left ? "left" : "right"; }

}  // namespace

void RagdollSystem::Punch(float mult) {
  // The test uses the plain cost and mult scales only what is spent: with a cost of 10, a strong
  // punch needs 10 and takes 15. Having exactly the cost is enough.
  if (stamina - staminaConsum < 0) return;
  if (AudioManager* audio = AudioManager::audioManager) audio->PlayWhoosh();
  stamina -= staminaConsum * mult;
}

void RagdollSystem::LeftPunch() { StraightPunch(true); }
void RagdollSystem::RightPunch() { StraightPunch(false); }
void RagdollSystem::BigLeftPunch() { StrongPunch(true); }
void RagdollSystem::BigRightPunch() { StrongPunch(false); }
void RagdollSystem::WindLeft() { Wind(true); }
void RagdollSystem::WindRight() { Wind(false); }

void RagdollSystem::StraightPunch(bool left) {
  Punch(1);
  Rush(attackForce);
  TurnTorso(left ? kLeftPunchTurn : kRightPunchTurn);
  const int own = left ? kLeftHand : kRightHand;
  SetAttacking(own, true);
  SetAttacking(left ? kRightHand : kLeftHand, false);
  if (Trace::Enabled()) Trace::Emit("ragdollPunch", {{"who", object().name}, {"hand", HandName(left)}, {"kind", "straight"}});
  // Runs when the outward move ends, 0.1 s after the start. It looks the targets up again instead
  // of keeping pointers, so one that has gone by then is skipped while the flags, push and torso
  // are still reset.
  auto back = [this, left, own] {
    Object* hand = (left ? leftHand : rightHand).Get();
    if (Object* idle = (left ? lIdle : rIdle).Get(); hand && idle)
      Tween::Move(hand, idle->transform().Position(), 0.2f).SetLink(&object());
    // Disarmed as the return begins, so the 0.2 s way back is not part of the strike.
    SetAttacking(own, false);
    Knockback(kPunchBack);
    TurnTorso(kRest);
    (left ? windLeft : windRight) = false;
  };
  Object* hand = (left ? leftHand : rightHand).Get();
  Object* end = (left ? lPunch : rPunch).Get();
  // A modded rig without the points still runs the punch's timing.
  if (hand && end)
    Tween::Move(hand, end->transform().Position(), 0.1f).OnComplete(back).SetLink(&object());
  else
    Tween::Delay(0.1f, back).SetLink(&object());
}

// Laid out as one sequence: out until 0.1 s, then the push back and the torso to rest, then home
// until 0.3 s, and only then the hand is disarmed.
void RagdollSystem::StrongPunch(bool left) {
  Punch(1.5f);
  const int own = left ? kLeftHand : kRightHand;
  SetAttacking(own, true);
  TurnTorso(left ? kLeftPunchTurn : kRightPunchTurn);
  Rush(attackForce * 2);
  if (Trace::Enabled()) Trace::Emit("ragdollPunch", {{"who", object().name}, {"hand", HandName(left)}, {"kind", "strong"}});
  Object* hand = (left ? leftHand : rightHand).Get();
  // Local positions work because the hand target and its points are children of the same rig
  // group, so the path moves along with the rig. A missing point becomes a wait of equal length,
  // which keeps the callbacks after it on time.
  auto leg = [hand](TweenSequence& s, Object* to, float seconds) {
    if (hand && to)
      s.Append(Tween::MoveLocal(hand, to->transform().localPosition, seconds));
    else
      s.AppendInterval(seconds);
  };
  TweenSequence s = Tween::Sequence();
  leg(s, (left ? lPunch : rPunch).Get(), 0.1f);
  // Clearing the wind flag here lets the next held touch on this side wind up again.
  s.AppendCallback([this, left] {
    Knockback(kPunchBack);
    TurnTorso(kRest);
    (left ? windLeft : windRight) = false;
  });
  leg(s, (left ? lIdle : rIdle).Get(), 0.2f);
  s.AppendCallback([this, own] { SetAttacking(own, false); });
  s.SetLink(&object());
}

void RagdollSystem::Wind(bool left) {
  bool& wound = left ? windLeft : windRight;
  // A held finger calls this on every update; without the early return the tween would restart
  // each time and the hand's flag would be cleared over and over.
  if (wound) return;
  wound = true;
  TurnTorso(left ? kLeftWindTurn : kRightWindTurn);
  // Both flags are cleared because a hand may still be armed on its way back from a strong punch.
  SetAttacking(kLeftHand, false);
  SetAttacking(kRightHand, false);
  if (Trace::Enabled()) Trace::Emit("ragdollWindUp", {{"who", object().name}, {"hand", HandName(left)}});
  if (Object* hand = (left ? leftHand : rightHand).Get())
    Tween::Sequence()
        .Append(Tween::MoveLocal(hand, left ? kLeftWindPoint : kRightWindPoint, 0.1f))
        .SetLink(&object());
}

// Moves only the targets, costing no stamina and leaving the striking flags alone. A side without
// its hand target or guard point is skipped while the other still moves.
void RagdollSystem::BeginBlock() {
  for (auto [hand, to] : {std::pair{leftHand.Get(), lBlock.Get()}, std::pair{rightHand.Get(), rBlock.Get()}})
    if (hand && to) Tween::Move(hand, to->transform().Position(), 0.1f).SetLink(&object());
}

void RagdollSystem::EndBlock() {
  for (auto [hand, to] : {std::pair{leftHand.Get(), lIdle.Get()}, std::pair{rightHand.Get(), rIdle.Get()}})
    if (hand && to) Tween::Move(hand, to->transform().Position(), 0.2f).SetLink(&object());
}

void RagdollSystem::SetAttacking(int p, bool on) {
  if (Object* g = bodyParts[p].g.Get())
    if (auto* hand = g->GetComponent<Effector>()) hand->attacking = on;
}

void RagdollSystem::TurnTorso(Quat turn) {
  if (ConfigurableJoint* j = bodyParts[kHips].j.Get()) j->SetTargetRotation(turn);
}

void RagdollSystem::HeadHit() {
  // Health falls at once, but death is decided in `done` 0.1 s later. From 40, the first hit
  // leaves 15 and the head returns; a second leaves -10 and the body dies.
  HP -= 25;
  if (Trace::Enabled()) Trace::Emit("ragdollHeadHit", {{"who", object().name}, {"hp", HP}});
  Knockback(-700);
  Object* target = head.Get();
  auto done = [this] {
    // Two blows within 0.1 s both reach this test with no health left; isDead lets only the first
    // call TurnOffAll.
    if (!isDead && HP <= 0) {
      isDead = true;
      if (Trace::Enabled()) Trace::Emit("ragdollDeath", {{"who", object().name}});
      TurnOffAll();
    } else if (Object* h = head.Get(); h && hIdle) {
      Tween::Move(h, hIdle->transform().Position(), 0.2f);
    }
  };
  if (!target || !hHit) {
    // Without its head target the recoil has nothing to move; the blow still counts.
    Tween::Delay(0.1f, done).SetLink(&object());
    return;
  }
  // Linked to the fighter, so the completion never runs on a fighter already gone.
  Tween::Move(target, hHit->transform().Position(), 0.1f).OnComplete(done).SetLink(&object());
}

}  // namespace rf
