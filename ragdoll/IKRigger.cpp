/*
 * Walks a fighter by moving the points its leg solvers reach for. Creation gathers the points and
 * attaches the solvers, the first frame releases the points into the world and commits both feet,
 * and OnFrame then finds ground, picks the leg to commit and moves the points, in that order.
 * targetPositions is where a foot ought to stand, currentPositions where it has agreed to land,
 * and legProgress keeps one foot down while the other steps. A leg without a solver has an empty
 * entry in legs, which the stepping code skips.
 */
#include "ragdoll/IKRigger.h"

#include <algorithm>
#include <cmath>

#include "ragdoll/RagdollSystem.h"
#include "ragdoll/VelkinFabric.h"
#include "runtime/core/Layers.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/Physics.h"
#include "runtime/render/Guides.h"

namespace rf {

namespace {

constexpr float kRayLength = 50;       // m, how far below a hip the ground is looked for
constexpr float kPlanted = 0.05f;      // progress below which a leg counts as planted
const char* const kSide[IKRigger::kLegs] = {"right", "left"};

bool FinitePoint(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

nlohmann::json JsonPoint(Vec3 p) { return nlohmann::json::array({p.x, p.y, p.z}); }

}  // namespace

void Codec<LayerSet>::Read(const Json& v, LayerSet& out, LoadContext& ctx) {
  // Only a non-negative whole number is taken as a mask; a negative one falls through to the type
  // failure.
  if (v.is_number_unsigned()) {
    out.mask = v.get<unsigned>();
    return;
  }
  if (!v.is_array()) detail::TypeFail(ctx, "a list of layer names", v);
  out.mask = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    ctx.Push(i);
    if (!v[i].is_string()) detail::TypeFail(ctx, "a layer name", v[i]);
    const int layer = LayerFromName(v[i].get<std::string>());
    if (layer < 0) ctx.Fail("unknown layer \"" + v[i].get<std::string>() + "\"");
    // Names combine by OR, so layers 3 and 5 give 8 + 32 = 40, and a repeated name changes
    // nothing.
    out.mask |= 1u << layer;
    ctx.Pop();
  }
}

void IKRigger::Describe(TypeBuilder<IKRigger>& t) {
  t.Field("legControl", &IKRigger::legControl)
      .Field("physicsBased", &IKRigger::physicsBased)
      .Field("freeRoam", &IKRigger::freeRoam)
      .Field("whatIsGround", &IKRigger::whatIsGround)
      .Field("heightAboveGround", &IKRigger::heightAboveGround, Range{.min = 0})
      .Field("currentSpeed", &IKRigger::currentSpeed)
      .Field("legSpeed", &IKRigger::legSpeed, Range{.min = 0})
      .Field("stepHeight", &IKRigger::stepHeight)
      .Field("checkRadius", &IKRigger::checkRadius, Range{.min = 0})
      .Field("legTargetOffset", &IKRigger::legTargetOffset)
      .Method("TurnOffIK", &IKRigger::TurnOffIK);
}

// Falls back to the component's own object while root is empty, so messages still carry a name.
std::string IKRigger::FighterName() const {
  const Object* r = root.Get();
  return r ? r->name : object().name;
}

void IKRigger::Missing(const std::string& piece) const {
  Log(FighterName() + ": IKRigger has no " + piece + "; that leg is left alone");
}

Object* IKRigger::FootPoint(int leg) const { return (leg == 0 ? Leg_Target_R : Leg_Target_L).Get(); }

Object* IKRigger::Foot(int leg) const {
  const VelkinFabric* s = legs[leg].Get();
  return s ? &s->object() : nullptr;
}

void IKRigger::OnCreate() {
  root = object().Root();
  ragdoll = object().GetComponent<RagdollSystem>();
  const RagdollSystem* body = ragdoll.Get();
  if (!body) {
    Log(FighterName() + ": IKRigger has no RagdollSystem beside it; the legs are left alone");
    return;
  }
  ikTargets = body->stabilizer;
  // The search does not stop at a match, so with several children of this name the last one is
  // used.
  for (size_t i = 0; i < object().ChildCount(); ++i)
    if (object().GetChild(i)->name == "Indicator") indicator = object().GetChild(i);
  if (freeRoam && !indicator) Missing("child \"Indicator\" to lead its steps");
  // Targets come first because attaching a solver needs the foot points found there.
  SetupTargets();
  SetupIK();
}

void IKRigger::SetupTargets() {
  Object* rig = ikTargets.Get();
  // The leg group is taken by position, as the rig's third child, so the order of the rig's
  // children matters.
  Object* group = rig && rig->ChildCount() > 2 ? rig->GetChild(2) : nullptr;
  if (!group) {
    Missing("leg group in its target rig");
    return;
  }
  auto find = [&](const char* name, Ref<Object>& into) {
    into = group->FindChild(name);
    if (!into) Missing(std::string("rig point \"") + name + "\"");
  };
  find("LLegPole", Leg_Pole_L);
  find("RLegPole", Leg_Pole_R);
  find("LLegPoint", Leg_Target_L);
  find("RLegPoint", Leg_Target_R);
  // The poles go under their points on the first frame, when the points leave the rig.
}

void IKRigger::SetupIK() {
  legs = {};
  if (!legControl) {
    Log(FighterName() + ": IKRigger legControl is off; the legs are left alone");
    return;
  }
  AttachLeg(0, RagdollSystem::kRightFoot, Leg_Target_R.Get(), Leg_Pole_R.Get());
  AttachLeg(1, RagdollSystem::kLeftFoot, Leg_Target_L.Get(), Leg_Pole_L.Get());
}

// A leg needs its foot bone and its point, while a null pole is passed on to the solver. On
// failure legs keeps its empty entry and the other leg is still attached.
bool IKRigger::AttachLeg(int leg, int part, Object* point, Object* pole) {
  const RagdollSystem& body = *ragdoll;
  Object* foot = size_t(part) < body.bodyParts.size() ? body.bodyParts[part].g.Get() : nullptr;
  if (!foot || !point) {
    // Only the bone is reported here; a missing point was already logged by SetupTargets.
    if (!foot) Missing(std::string(kSide[leg]) + " foot bone");
    return false;
  }
  auto* solver = foot->AddComponent<VelkinFabric>();
  solver->Target = point;
  solver->Pole = pole;
  solver->isPhysics = physicsBased;
  // Init runs last, once the target, pole and physics choice are set.
  if (!solver->Init()) {
    // Logged once by the solver; it stays off and the leg does not step.
    solver->isActive = false;
    return false;
  }
  legs[leg] = solver;
  return true;
}

void IKRigger::OnStart() {
  // Set before the early return, so the ground count also runs for a fighter without solvers and
  // gives 0.
  started_ = true;
  if (!legs[0] && !legs[1]) return;
  const Object* top = root.Get();
  const Quat rootTurn = top ? top->transform().Rotation() : Identity();
  // The foot points leave the rig for the world, so a planted foot stays where it stands.
  const std::array<std::pair<Object*, Object*>, kLegs> sides = {
      std::pair{Leg_Target_R.Get(), Leg_Pole_R.Get()}, std::pair{Leg_Target_L.Get(), Leg_Pole_L.Get()}};
  for (int i = 0; i < kLegs; ++i) {
    auto [point, pole] = sides[i];
    if (!point) continue;
    // The pole goes under its point before the point is detached, so both leave the rig together.
    if (pole) pole->SetParent(point);
    point->SetParent(nullptr);
    // Stores the turn relative to the root; LerpLegs multiplies the root's current rotation back
    // in, so the point keeps its angle to the fighter.
    pointTurn_[i] = glm::inverse(rootTurn) * point->transform().Rotation();
  }

  // The hip ends must be known before UpdateLegTargets below can cast its rays.
  InitLegTargets();
  if (heightAboveGround == 0) {
    // The right leg's solver is preferred; the left one supplies the length when the right is
    // absent.
    const VelkinFabric* first = legs[0] ? legs[0].Get() : legs[1].Get();
    if (first) heightAboveGround = first->CompleteLength;
  }
  thresholdDistance = heightAboveGround;
  // Until a ray finds ground, each foot stands where it is.
  for (int i = 0; i < kLegs; ++i)
    if (const Object* foot = Foot(i)) targetPositions[i] = currentPositions[i] = foot->transform().Position();
  UpdateLegTargets();
  // The first commit skips both the distance and the planted test. It sets progress to 1 for each
  // solved leg, so with two of them neither can step again until that has decayed.
  for (int i = 0; i < kLegs; ++i)
    if (legs[i]) UpdateCurrentLegPosition(i);
}

void IKRigger::InitLegTargets() {
  for (int i = 0; i < kLegs; ++i) {
    const VelkinFabric* s = legs[i].Get();
    if (!s) continue;
    Object* hip = &s->object();
    // Climbs one parent per link: a ChainLength of 2 ends at the foot's grandparent. A hierarchy
    // that is too short leaves the hip null, and that leg casts no ray.
    for (int up = 0; hip && up < s->ChainLength; ++up) hip = hip->parent();
    legTargets[i] = hip;
  }
}

void IKRigger::OnFrame() {
  if (!started_ || (!legs[0] && !legs[1])) return;
  UpdateLegTargets();
  UpdateCurrentLegPositions();
  LerpLegs();
  if (Guides::Enabled()) DrawGuides();
}

void IKRigger::UpdateLegTargets() {
  Vec3 lead(0);
  if (freeRoam) {
    // The offset is not normalised, so a farther marker leads further: 0.5 m away with
    // currentSpeed 2 gives a lead of 1 m.
    if (const Object* marker = indicator.Get()) lead = (marker->transform().Position() - transform().Position()) * currentSpeed;
  } else if (const Object* top = root.Get()) {
    lead = top->transform().Forward() * currentSpeed;
  }
  for (int i = 0; i < kLegs; ++i) {
    const Object* hip = legTargets[i].Get();
    if (!hip || !legs[i]) continue;
    const Vec3 origin = hip->transform().Position() + legTargetOffset + lead;
    if (!FinitePoint(origin)) continue;
    RaycastHit hit;
    // A ray that hits nothing leaves the previous target in place, so the foot keeps its last
    // known ground.
    if (Physics::Raycast(origin, Vec3(0, -1, 0), hit, kRayLength, whatIsGround.mask)) targetPositions[i] = hit.point;
  }
}

// With two legs, (leg + 1) % 2 swaps 0 and 1. A leg without a solver stays at progress 0, counts
// as planted and does not block the other.
bool IKRigger::OppositeLegGrounded(int leg) const { return legProgress[(leg + 1) % kLegs] < kPlanted; }

float IKRigger::CheckDistanceFromTargetPoint(int leg) const {
  return glm::distance(currentPositions[leg], targetPositions[leg]);
}

// The right leg is tried first. When it commits, its progress becomes 1 and the left leg fails the
// planted test in the same pass, so both feet cannot set off together.
void IKRigger::UpdateCurrentLegPositions() {
  for (int i = 0; i < kLegs; ++i) {
    if (!OppositeLegGrounded(i)) break;  // this leg and the later ones wait for the next frame
    if (legs[i] && CheckDistanceFromTargetPoint(i) > thresholdDistance) UpdateCurrentLegPosition(i);
  }
}

void IKRigger::UpdateCurrentLegPosition(int leg) {
  currentPositions[leg] = targetPositions[leg];
  legProgress[leg] = 1;
  if (Trace::Enabled())
    Trace::Emit("legStep", {{"fighter", FighterName()},
                            {"leg", leg},
                            {"side", kSide[leg]},
                            {"point", JsonPoint(currentPositions[leg])}});
}

void IKRigger::LerpLegs() {
  float f = Time::DeltaTime() * legSpeed;
  // Capping at 1 keeps a long frame from carrying a point past its goal or turning progress
  // negative. NaN fails the comparison and gives 0.
  f = f > 0 ? std::min(f, 1.0f) : 0;  // also a non-finite product
  const Object* top = root.Get();
  for (int i = 0; i < kLegs; ++i) {
    // At 60 frames a second and legSpeed 10, f is 1/6, so progress shrinks to 5/6 each frame and
    // drops below 0.05 on the 17th.
    legProgress[i] *= 1 - f;
    Object* point = FootPoint(i);
    if (!point || !legs[i]) continue;
    // The lift shrinks with progress: a stepHeight of 0.3 m at progress 0.5 aims 0.15 m above the
    // landing point, and the aim sinks onto it as the step ends.
    const Vec3 desired = currentPositions[i] + Vec3(0, 1, 0) * stepHeight * legProgress[i];
    const Vec3 old = point->transform().Position();
    point->transform().SetPosition(old + (desired - old) * f);
    // The point keeps its place but turns with the fighter, and its knee pole with it.
    if (top) point->transform().SetRotation(top->transform().Rotation() * pointTurn_[i]);
  }
}

void IKRigger::OnFixedStep() {
  if (started_) CheckOnGround();
}

void IKRigger::CheckOnGround() {
  // Counted afresh each step, giving 0 to 2; a leg without a solver adds nothing even if its foot
  // touches the ground.
  legsOnGround = 0;
  for (int i = 0; i < kLegs; ++i) {
    const Object* foot = Foot(i);
    if (foot && Physics::CheckSphere(foot->transform().Position(), checkRadius, whatIsGround.mask)) legsOnGround += 1;
  }
}

void IKRigger::TurnOffIK() {
  for (const Ref<VelkinFabric>& leg : legs)
    if (VelkinFabric* s = leg.Get()) s->isActive = false;
}

void IKRigger::OnDestroy() {
  // A point that still has a parent never left the rig, as when the fighter is destroyed before
  // its first frame, and is not destroyed separately.
  for (Object* point : {Leg_Target_R.Get(), Leg_Target_L.Get()})
    if (point && !point->parent() && !point->IsDestroying()) Object::Destroy(point);
}

void IKRigger::DrawGuides() const {
  const RagdollSystem* body = ragdoll.Get();
  const Object* pelvis = body && !body->bodyParts.empty() ? body->bodyParts[RagdollSystem::kHips].t.Get() : nullptr;
  for (int i = 0; i < kLegs; ++i) {
    if (!legs[i]) continue;
    Guides::WireSphere(targetPositions[i], 0.15f, Guides::kGreen);
    Guides::Line(currentPositions[i], targetPositions[i], Guides::kRed);
    if (pelvis) Guides::Arrow(transform().Position(), pelvis->transform().Forward(), Guides::kRed, 0.25f, 20);
  }
}

nlohmann::json IKRigger::Report() const {
  nlohmann::json feet = nlohmann::json::array();
  for (int i = 0; i < kLegs; ++i) {
    nlohmann::json foot = {{"side", kSide[i]},
                           {"target", JsonPoint(targetPositions[i])},
                           {"committed", JsonPoint(currentPositions[i])},
                           {"planted", Planted(i)}};
    // The position is left out for a leg without a solver, so readers must treat it as optional.
    if (const Object* bone = Foot(i)) foot["position"] = JsonPoint(bone->transform().Position());
    feet.push_back(std::move(foot));
  }
  return {{"fighter", FighterName()}, {"legsOnGround", legsOnGround}, {"feet", std::move(feet)}};
}

}  // namespace rf
