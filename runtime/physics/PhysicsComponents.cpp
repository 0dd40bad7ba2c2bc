// The physics components: rigid body, colliders, configurable joint, and the game's queries.
#include <algorithm>
#include <cmath>

#include "runtime/core/Object.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {

void JointDrive::Describe(TypeBuilder<JointDrive>& t) {
  t.Field("positionSpring", &JointDrive::positionSpring)
      .Field("positionDamper", &JointDrive::positionDamper)
      .Field("maximumForce", &JointDrive::maximumForce);
}

// ---- Rigidbody ------------------------------------------------------------------------------

namespace {
// Shapes of at least some size, and not past a hundred kilometres.
constexpr Range kLengthRange{.min = 0, .max = 1e5, .aboveMin = true};
// More iterations converge better; past a few hundred a step would take seconds.
constexpr Range kIterationRange{.min = 1, .max = 255};
}  // namespace

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass, kMassRange).Field("drag", &Rigidbody::drag).Field("angularDrag", &Rigidbody::angularDrag);
  t.Field("useGravity", &Rigidbody::useGravity).Field("isKinematic", &Rigidbody::isKinematic);
  t.Field("freezePositionX", &Rigidbody::freezePositionX)
      .Field("freezePositionY", &Rigidbody::freezePositionY)
      .Field("freezePositionZ", &Rigidbody::freezePositionZ);
  t.Field("freezeRotationX", &Rigidbody::freezeRotationX)
      .Field("freezeRotationY", &Rigidbody::freezeRotationY)
      .Field("freezeRotationZ", &Rigidbody::freezeRotationZ);
  t.Field("solverIterations", &Rigidbody::solverIterations, kIterationRange)
      .Field("solverVelocityIterations", &Rigidbody::solverVelocityIterations, kIterationRange)
      .Field("continuous", &Rigidbody::continuous);
}

// OnEnable handed this component to the system by reference, so the system has to let go of it
// before the memory is gone. A null system_ means there is nothing to leave.
Rigidbody::~Rigidbody() {
  if (system_) system_->RemoveBody(*this);
}

// Packs the three switches into one mask, X as 1, Y as 2 and Z as 4, so X and Z frozen give 5.
// SetFreeze unpacks the same bits by number, 0 to 2, and the two must keep the same order.
Axes Rigidbody::FrozenPosition() const {
  return Axes((freezePositionX ? 1 : 0) | (freezePositionY ? 2 : 0) | (freezePositionZ ? 4 : 0));
}
Axes Rigidbody::FrozenRotation() const {
  return Axes((freezeRotationX ? 1 : 0) | (freezeRotationY ? 2 : 0) | (freezeRotationZ ? 4 : 0));
}

// Gathers the fields into the form the physics world takes. The pose is read straight from the
// transform, because position() and rotation() answer from the simulated body once there is one.
BodyDesc Rigidbody::Desc() const {
  BodyDesc d;
  d.position = transform().Position();
  d.rotation = transform().Rotation();
  d.mass = mass;
  d.drag = drag;
  d.angularDrag = angularDrag;
  d.useGravity = useGravity;
  d.kinematic = isKinematic;
  d.freezePosition = FrozenPosition();
  d.freezeRotation = FrozenRotation();
  d.solverIterations = solverIterations;
  d.velocitySolverIterations = solverVelocityIterations;
  d.continuous = continuous;
  return d;
}

// With no current system the component simply stays unregistered: pushes are dropped, and the
// property setters change only the fields.
void Rigidbody::OnEnable() {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->AddBody(*this);
}
void Rigidbody::OnDisable() {
  if (system_) system_->RemoveBody(*this);
}

namespace {
// Turns a missing system into a missing world, so that the callers below have a single pointer to
// test.
PhysicsWorld* WorldOf(PhysicsSystem* s) { return s ? &s->world() : nullptr; }
}  // namespace

// A push on a body outside the system is lost, not queued, since no field of the component keeps
// it. The same holds for torques, moves and velocities below.
void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (auto* w = WorldOf(system_)) w->AddForce(body_, force, mode);
}
void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (auto* w = WorldOf(system_)) w->AddTorque(body_, torque, mode);
}
void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 point, ForceMode mode) {
  if (auto* w = WorldOf(system_)) w->AddForceAtPosition(body_, force, point, mode);
}
// PhysicsWorld::Step carries out pending moves: a kinematic body is placed along its way sub-step
// by sub-step, a dynamic one gets a velocity that would bring it there by the end of the step.
void Rigidbody::MovePosition(Vec3 position) {
  if (auto* w = WorldOf(system_)) w->MovePosition(body_, position);
}
void Rigidbody::MoveRotation(Quat rotation) {
  if (auto* w = WorldOf(system_)) w->MoveRotation(body_, rotation);
}
// No field keeps the velocity, so a body outside the system reads as being at rest.
Vec3 Rigidbody::velocity() const { return system_ ? system_->world().Velocity(body_) : Vec3(0); }
void Rigidbody::SetVelocity(Vec3 v) {
  if (auto* w = WorldOf(system_)) w->SetVelocity(body_, v);
}
Vec3 Rigidbody::angularVelocity() const { return system_ ? system_->world().AngularVelocity(body_) : Vec3(0); }
void Rigidbody::SetAngularVelocity(Vec3 v) {
  if (auto* w = WorldOf(system_)) w->SetAngularVelocity(body_, v);
}
// Needs both the system and a body id. Until both are there the transform is the only pose known,
// so callers get a usable answer at any time.
Vec3 Rigidbody::position() const {
  return system_ && body_ ? system_->world().Position(body_) : transform().Position();
}
Quat Rigidbody::rotation() const {
  return system_ && body_ ? system_->world().Rotation(body_) : transform().Rotation();
}
// The fallback is the object's origin, so an offset centre of mass shows only once the world has
// the body.
Vec3 Rigidbody::WorldCenterOfMass() const {
  return system_ && body_ ? system_->world().WorldCenterOfMass(body_) : transform().Position();
}
// The field is written even without a world, because Desc() reads it. A mass set while the
// component is disabled is therefore still in the next description. The setters below that have a
// field work the same way.
void Rigidbody::SetMass(float kg) {
  mass = kg;
  if (auto* w = WorldOf(system_)) w->SetMass(body_, kg);
}
void Rigidbody::SetDrag(float value) {
  drag = value;
  if (auto* w = WorldOf(system_)) w->SetDrag(body_, value);
}
void Rigidbody::SetAngularDrag(float value) {
  angularDrag = value;
  if (auto* w = WorldOf(system_)) w->SetAngularDrag(body_, value);
}
void Rigidbody::SetUseGravity(bool on) {
  useGravity = on;
  if (auto* w = WorldOf(system_)) w->SetUseGravity(body_, on);
}
void Rigidbody::SetKinematic(bool on) {
  isKinematic = on;
  if (auto* w = WorldOf(system_)) w->SetKinematic(body_, on);
}
// Replaces both masks whole. Passing only rotation bits also releases any frozen position axis, so
// a caller that wants to add one axis must pass the others again.
void Rigidbody::SetFreeze(Axes position, Axes rotation) {
  freezePositionX = Has(position, 0), freezePositionY = Has(position, 1), freezePositionZ = Has(position, 2);
  freezeRotationX = Has(rotation, 0), freezeRotationY = Has(rotation, 1), freezeRotationZ = Has(rotation, 2);
  if (auto* w = WorldOf(system_)) w->SetFreeze(body_, position, rotation);
}
void Rigidbody::SetSolverIterations(int iterations) {
  solverIterations = iterations;
  // The world takes both counts in one call, so the one that did not change is sent along from its
  // field.
  if (auto* w = WorldOf(system_)) w->SetSolverIterations(body_, solverIterations, solverVelocityIterations);
}
void Rigidbody::SetSolverVelocityIterations(int iterations) {
  solverVelocityIterations = iterations;
  if (auto* w = WorldOf(system_)) w->SetSolverIterations(body_, solverIterations, solverVelocityIterations);
}

// ---- colliders ------------------------------------------------------------------------------

void Collider::Describe(TypeBuilder<Collider>& t) { DescribeCommon(t); }

Collider::~Collider() {
  if (system_) system_->RemoveCollider(*this);
}
Rigidbody* Collider::attachedRigidbody() const { return body_; }
void Collider::OnEnable() {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->AddCollider(*this);
}
// Disabling goes through a call of its own, while OnDestroy and the destructor remove the
// collider. Rigidbody and ConfigurableJoint differ here: they are removed as soon as they are
// disabled.
void Collider::OnDisable() {
  if (system_) system_->DisableCollider(*this);
}
// The destructor makes the same call behind the same test, so a collider still registered at that
// point is taken out there.
void Collider::OnDestroy() {
  if (system_) system_->RemoveCollider(*this);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  DescribeCommon(t);
  t.Field("size", &BoxCollider::size, kLengthRange);
}
// The absolute value keeps a mirrored object from giving a negative size: size (1, 1, 1) under
// scale (-2, 1, 1) becomes (2, 1, 1).
void BoxCollider::Shape(ColliderDesc& d, Vec3 scale) const {
  d.shape = ShapeType::Box;
  d.size = glm::abs(size * scale);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
  DescribeCommon(t);
  t.Field("radius", &SphereCollider::radius, kLengthRange);
}
// A sphere cannot be stretched along one axis, so the largest scale applies to all of it: radius
// 0.5 under scale (1, -3, 2) becomes 1.5.
void SphereCollider::Shape(ColliderDesc& d, Vec3 scale) const {
  const Vec3 s = glm::abs(scale);
  d.shape = ShapeType::Sphere;
  d.radius = radius * std::max(s.x, std::max(s.y, s.z));
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
  DescribeCommon(t);
  // Height, unlike radius, may be zero, because Shape() raises it to at least twice the scaled
  // radius.
  t.Field("radius", &CapsuleCollider::radius, kLengthRange)
      .Field("height", &CapsuleCollider::height, Range{.min = 0, .max = kLengthRange.max});
  t.Field("direction", &CapsuleCollider::direction, Range{.min = 0, .max = 2});
}
void CapsuleCollider::Shape(ColliderDesc& d, Vec3 scale) const {
  const Vec3 s = glm::abs(scale);
  // The described range covers 0 to 2, but the field can also be set from code. The clamp keeps
  // the index into the scale vector within its three components.
  const int axis = std::clamp(direction, 0, 2);
  // The radius grows with the larger of the two scales across the capsule's axis, the height with
  // the scale along it.
  const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  d.shape = ShapeType::Capsule;
  d.capsuleAxis = axis;
  d.radius = radius * across;
  // The height includes the round caps, so it cannot be less than the diameter. With direction 1,
  // radius 0.5, height 2 and scale (3, 1, 1) the radius becomes 1.5 and the height max(2, 3) = 3,
  // which is a plain sphere.
  d.height = std::max(height * s[axis], 2 * d.radius);
}

void PlaneCollider::Describe(TypeBuilder<PlaneCollider>& t) { DescribeCommon(t); }
// Scale is ignored, and the shape type is the only thing filled in.
void PlaneCollider::Shape(ColliderDesc& d, Vec3) const { d.shape = ShapeType::Plane; }

// ---- ConfigurableJoint ----------------------------------------------------------------------

void ConfigurableJoint::Describe(TypeBuilder<ConfigurableJoint>& t) {
  // The two axes must not be zero vectors, since a vector without length gives no direction to
  // build the joint's frame from.
  t.Field("connectedBody", &ConfigurableJoint::connectedBody)
      .Field("anchor", &ConfigurableJoint::anchor)
      .Field("connectedAnchor", &ConfigurableJoint::connectedAnchor)
      .Field("autoConfigureConnectedAnchor", &ConfigurableJoint::autoConfigureConnectedAnchor)
      .Field("axis", &ConfigurableJoint::axis, Range{.nonZeroVector = true})
      .Field("secondaryAxis", &ConfigurableJoint::secondaryAxis, Range{.nonZeroVector = true});
  t.Field("xMotion", &ConfigurableJoint::xMotion)
      .Field("yMotion", &ConfigurableJoint::yMotion)
      .Field("zMotion", &ConfigurableJoint::zMotion)
      .Field("angularXMotion", &ConfigurableJoint::angularXMotion)
      .Field("angularYMotion", &ConfigurableJoint::angularYMotion)
      .Field("angularZMotion", &ConfigurableJoint::angularZMotion);
  t.Field("linearLimit", &ConfigurableJoint::linearLimit)
      .Field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit)
      .Field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit)
      .Field("angularYLimit", &ConfigurableJoint::angularYLimit)
      .Field("angularZLimit", &ConfigurableJoint::angularZLimit);
  t.Field("angularXDrive", &ConfigurableJoint::angularXDrive)
      .Field("angularYZDrive", &ConfigurableJoint::angularYZDrive)
      .Field("targetRotation", &ConfigurableJoint::targetRotation)
      .Field("projectionMode", &ConfigurableJoint::projectionMode)
      .Field("projectionDistance", &ConfigurableJoint::projectionDistance)
      .Field("projectionAngle", &ConfigurableJoint::projectionAngle)
      .Field("enableCollision", &ConfigurableJoint::enableCollision);
}

// As with the rigid body, the system must not be left holding a joint that no longer exists.
ConfigurableJoint::~ConfigurableJoint() {
  if (system_) system_->RemoveJoint(*this);
}

// Body ids are looked up at the moment of the call, so the bodies should be in the world before
// the joint is described. A missing connected body gives an empty id; joint projection measures a
// joint with no second body against the world's own frame.
JointDesc ConfigurableJoint::Desc() const {
  JointDesc d;
  const Rigidbody* own = object().GetComponent<Rigidbody>();
  d.body = own ? own->Id() : BodyId{};
  const Rigidbody* other = connectedBody.Get();
  d.connectedBody = other ? other->Id() : BodyId{};
  d.anchor = anchor;
  d.connectedAnchor = connectedAnchor;
  d.autoConfigureConnectedAnchor = autoConfigureConnectedAnchor;
  d.axis = axis;
  d.secondaryAxis = secondaryAxis;
  d.xMotion = xMotion;
  d.yMotion = yMotion;
  d.zMotion = zMotion;
  d.angularXMotion = angularXMotion;
  d.angularYMotion = angularYMotion;
  d.angularZMotion = angularZMotion;
  d.linearLimit = linearLimit;
  d.lowAngularXLimit = lowAngularXLimit;
  d.highAngularXLimit = highAngularXLimit;
  d.angularYLimit = angularYLimit;
  d.angularZLimit = angularZLimit;
  d.angularXDrive = angularXDrive;
  d.angularYZDrive = angularYZDrive;
  d.targetRotation = targetRotation;
  d.projectionMode = projectionMode;
  d.projectionDistance = projectionDistance;
  d.projectionAngle = projectionAngle;
  d.enableCollision = enableCollision;
  return d;
}

void ConfigurableJoint::OnEnable() {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->AddJoint(*this);
}
void ConfigurableJoint::OnDisable() {
  if (system_) system_->RemoveJoint(*this);
}
// Both drives travel in one call, so the other one is sent from its field. The id is tested as
// well as the system, and without either the new drive is only stored for Desc().
void ConfigurableJoint::SetAngularXDrive(const JointDrive& drive) {
  angularXDrive = drive;
  if (system_ && id_) system_->world().SetJointDrives(id_, angularXDrive, angularYZDrive);
}
void ConfigurableJoint::SetAngularYZDrive(const JointDrive& drive) {
  angularYZDrive = drive;
  if (system_ && id_) system_->world().SetJointDrives(id_, angularXDrive, angularYZDrive);
}
void ConfigurableJoint::SetTargetRotation(Quat target) {
  targetRotation = target;
  if (system_ && id_) system_->world().SetTargetRotation(id_, target);
}
// The distance and the angle are sent along from their fields, so values written to them
// beforehand take effect with this call.
void ConfigurableJoint::SetProjectionMode(JointProjection mode) {
  projectionMode = mode;
  if (system_ && id_) system_->world().SetProjection(id_, mode, projectionDistance, projectionAngle);
}
// Changing the body means building the joint anew: it is taken out and added again, so that the
// new pair of bodies is described from scratch.
void ConfigurableJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody = body;
  // A joint that is not registered needs nothing more, as Desc() will read the new body when it is
  // added.
  if (!system_) return;
  // Kept in a local because the joint is about to leave the system, and system_ should not be
  // relied on after that.
  PhysicsSystem* s = system_;
  s->RemoveJoint(*this);
  // A joint that is no longer active stays out, and OnEnable adds it when its turn comes.
  if (IsActiveAndEnabled()) s->AddJoint(*this);
}

// ---- queries --------------------------------------------------------------------------------

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, unsigned mask) {
  // Without a system nothing can be hit. The caller's hit is written only on success, so after a
  // false result it still holds whatever it held before.
  PhysicsSystem* s = PhysicsSystem::Current();
  if (!s) return false;
  // The flush has to come before the world is asked, so that the system's pending work is part of
  // the answer. The sphere queries do the same.
  s->Flush();
  const auto h = s->world().Raycast(origin, direction, maxDistance, mask);
  if (!h) return false;
  hit.point = h->point;
  hit.normal = h->normal;
  hit.distance = h->distance;
  hit.collider = s->ColliderOf(h->collider);
  hit.rigidbody = s->RigidbodyOf(h->body);
  return true;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned mask) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, mask);
}

bool Physics::CheckSphere(Vec3 center, float radius, unsigned mask) {
  PhysicsSystem* s = PhysicsSystem::Current();
  if (!s) return false;
  s->Flush();
  return s->world().CheckSphere(center, radius, mask);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, unsigned mask) {
  std::vector<Collider*> out;
  PhysicsSystem* s = PhysicsSystem::Current();
  if (!s) return out;
  s->Flush();
  std::vector<ColliderId> ids;
  // The world returns the ids sorted by slot index and without repeats, so the order of the result
  // does not depend on the order in which overlaps were found.
  s->world().OverlapSphere(center, radius, ids, mask);
  // An id may have no component behind it; skipping those keeps null pointers out of the result.
  for (ColliderId id : ids)
    if (Collider* c = s->ColliderOf(id)) out.push_back(c);
  return out;
}

// Without a current system the request is dropped and not remembered for a later one.
void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->Ignore(a, b, ignore);
}

// Without a system the answer is ordinary downward gravity, not zero. SetGravity has no effect
// then, so a value set too early does not show here.
Vec3 Physics::Gravity() {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? s->world().Gravity() : Vec3(0, -9.81f, 0);
}
void Physics::SetGravity(Vec3 g) {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->world().SetGravity(g);
}

}  // namespace rf
