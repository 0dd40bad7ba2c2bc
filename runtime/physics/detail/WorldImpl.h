#pragma once
// The inside of PhysicsWorld (internal: it includes the physics library).
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/detail/DriveJoint.h"

namespace rf {

namespace detail {

constexpr uint32_t kNone = 0xffffffffu;

// Broadphase groups: which kinds of object may ever meet.
enum Group : int {
  kGroupStatic = 1,
  kGroupKinematic = 2,
  kGroupDynamic = 4,
  kGroupTrigger = 8,        // a trigger riding on a body
  kGroupStaticTrigger = 16,
};

// userIndex of a collision object: what it is; userIndex2: the slot.
enum ObjectKind : int { kKindBody = 1, kKindCollider = 2 };

inline btVector3 ToBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

struct BodySlot {
  uint32_t generation = 1;
  bool live = false;
  bool enabled = true;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;  // when it has several solid colliders
  // The rigid body's frame (centre of mass, principal axes) in the body's origin frame.
  btTransform com = btTransform::getIdentity();
  bool comIsIdentity = true;
  bool continuous = false;  // swept through fast moves
  // The shape, centre of mass and inertia wait for a rebuild (colliders came or went); shapes
  // of colliders that went are kept until then, since the old shape may still point at them.
  bool shapeDirty = false;
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
  btVector3 unitInertia{1, 1, 1};  // of the compound, for a mass of 1 kg
  float mass = 1, drag = 0, angularDrag = 0.05f;
  bool useGravity = true, kinematic = false;
  Axes freezePosition = Axes::None, freezeRotation = Axes::None;
  int solverIterations = 6, velocityIterations = 1;
  // Solid colliders, in creation order. Destroyed ones leave stale handles that the next
  // rebuild drops, so taking many colliders off a body costs no search.
  std::vector<ColliderId> colliders;
  std::vector<uint32_t> triggers;   // triggers riding on the body
  std::vector<uint32_t> joints;     // joints on either side
  // A move requested for the next step.
  bool movePosition = false, moveRotation = false;
  btVector3 moveTarget;
  btQuaternion moveRotationTarget;
  btVector3 moveVelocity{0, 0, 0}, moveAngular{0, 0, 0};  // added for the step (dynamic)
  btTransform moveStart;                                  // kinematic interpolation
  // Continuous pushes for the next step, re-applied at each sub-step.
  btVector3 force{0, 0, 0}, torque{0, 0, 0};
  bool pushed = false;
  // The state after the last good step.
  btTransform goodTransform = btTransform::getIdentity();
  btVector3 goodVelocity{0, 0, 0}, goodAngular{0, 0, 0};
  // The step of the last restore from a non-finite state (0: none yet), and whether the body
  // went non-finite again soon after one and is frozen.
  uint64_t restoredAt = 0;
  bool frozen = false;
};

struct ColliderSlot {
  uint32_t generation = 1;
  bool live = false;
  ColliderDesc desc;  // mesh data kept only in the shape's own storage
  uint32_t body = kNone;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::vector<btVector3> meshVertices;
  std::vector<int> meshIndices;
  // Its own collision object: static colliders and triggers.
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  uint64_t userData = 0;
  bool forgotten = false;  // its touching pairs are to be dropped before the next scan
};

struct JointSlot {
  uint32_t generation = 1;
  bool live = false;
  JointDesc desc;
  uint32_t bodyA = kNone, bodyB = kNone;
  // The joint frame in each body's origin frame (B: world when there is no connected body).
  btTransform localA, localB;
  std::unique_ptr<DriveJoint> constraint;
};

// The library's dynamics world, but a body leaves its list of moving bodies without a search
// (a scene unloading removes them one by one): each body keeps its place in the list in its
// third user index. The list ends in the same order as with the library's own removal.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  using btDiscreteDynamicsWorld::addRigidBody;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
  // The library's predictive contacts only serve bodies with continuous collision, yet its pass
  // predicts every body's motion each step to find them: a world without such a body (and
  // without predictive contacts left from one) skips it.
  void createPredictiveContacts(btScalar timeStep) override;
};

// Rejects pairs that must never meet: one body's own parts, jointed bodies, ignored pairs.
struct PairFilter final : btOverlapFilterCallback {
  PhysicsWorld::Impl* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

DriveJoint::Settings ToSettings(const JointDesc& d);

}  // namespace detail

struct PhysicsWorld::Impl {
  explicit Impl(const PhysicsSettings& settings);
  ~Impl();

  // Slots, or null for an empty or stale handle. A body's shape is brought up to date first.
  detail::BodySlot* Body(BodyId id);
  const detail::BodySlot* Body(BodyId id) const;
  // The body's slot as it stands, its shape perhaps waiting for a rebuild.
  detail::BodySlot* LiveBody(BodyId id);
  // The same as Body, but null for a frozen body too: for the calls that move or push it.
  detail::BodySlot* Movable(BodyId id);
  detail::ColliderSlot* Collider(ColliderId id);
  const detail::ColliderSlot* Collider(ColliderId id) const;
  detail::JointSlot* Joint(JointId id);
  const detail::JointSlot* Joint(JointId id) const;
  BodyId BodyHandle(uint32_t index) const {
    return index == detail::kNone ? BodyId{} : BodyId{index, bodies[index].generation};
  }
  ColliderId ColliderHandle(uint32_t index) const { return {index, colliders[index].generation}; }

  // The collider behind a collision object (child: the compound part, when it is one).
  uint32_t ColliderOf(const btCollisionObject* o, int child) const;
  uint32_t BodyOfObject(const btCollisionObject* o) const;
  bool ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const;
  bool Ignored(uint32_t colliderA, uint32_t colliderB) const {
    return !ignored.empty() && ignored.count(detail::PairKey(colliderA, colliderB)) != 0;
  }

  // Body pose of the origin from the rigid body's transform, and back.
  btTransform OriginPose(const detail::BodySlot& b) const;
  void PlaceBody(detail::BodySlot& b, const btTransform& origin, bool teleport);
  // Rebuilds a body's shape, centre of mass and inertia from its enabled solid colliders.
  void RebuildBody(uint32_t index);
  // Marks a body's shape for a rebuild, which happens once however many colliders change
  // before the next step, query or call on that body.
  void MarkShapeDirty(uint32_t index);
  void RebuildDirty();
  void ApplyMassProps(detail::BodySlot& b);
  void ApplyDamping(detail::BodySlot& b);
  void ApplyFactors(detail::BodySlot& b);
  void ChangeKinematic(detail::BodySlot& b, bool on);
  void AddBodyToWorld(detail::BodySlot& b);
  void RemoveBodyFromWorld(detail::BodySlot& b);
  void UpdateJointFrames(uint32_t bodyIndex);
  void RefreshPairs(btCollisionObject* o);
  void RefreshBodyPairs(uint32_t bodyIndex);
  void AddColliderObject(uint32_t index);
  void RemoveColliderObject(uint32_t index);
  void PlaceTrigger(detail::ColliderSlot& c);
  void RecountIterations();
  // The collider's touching pairs are dropped before the next scan, so it reports its
  // contacts anew; DropForgotten does that in one pass for all of them.
  void ForgetTouching(uint32_t colliderIndex);
  void DropForgotten();

  // Stepping.
  void BeforeSubStep(int subStep, int subSteps);
  // A manifold got its first point / lost its last: the velocities before the contact is
  // resolved are kept for the report, and the manifold's m_companionIdA holds their place in
  // `starts` plus one (0: none).
  void ManifoldStarted(btPersistentManifold* m);
  void ManifoldEnded(btPersistentManifold* m);
  void ScanContacts();
  void AfterStep();
  // Puts a body that went non-finite back to its last good state; freezes it on a relapse.
  void Restore(uint32_t index);
  void Project(detail::JointSlot& j);

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<detail::DynamicsWorld> world;
  btEmptyShape emptyShape;
  detail::PairFilter filter;

  std::vector<detail::BodySlot> bodies;
  std::vector<uint32_t> freeBodies;
  size_t liveBodies = 0;
  std::vector<detail::ColliderSlot> colliders;
  std::vector<uint32_t> freeColliders;
  std::vector<detail::JointSlot> joints;
  std::vector<uint32_t> freeJoints;

  std::unordered_set<uint64_t> ignored;                 // collider pairs
  std::unordered_map<uint64_t, int> jointedPairs;       // body pairs without mutual contacts
  std::vector<uint32_t> ridingTriggers;                 // triggers on bodies, to place each sub-step
  std::vector<uint32_t> pushedBodies;                   // bodies with continuous pushes or moves
  std::vector<uint32_t> projectedJoints;
  std::vector<uint32_t> dirtyBodies;                    // bodies whose shape waits for a rebuild
  std::vector<uint32_t> forgotten;                      // colliders whose pairs are to be dropped

  // Touching pairs: sorted keys of the previous step and the current scan.
  struct Touch {
    uint64_t key;
    uint32_t a, b;  // colliders as the manifold has them
    const btPersistentManifold* manifold;
    int point;
  };
  std::vector<Touch> touching, scratchTouching;
  std::vector<uint64_t> previousKeys;
  struct Start {
    btPersistentManifold* manifold;
    btVector3 v0, w0, v1, w1;
  };
  std::vector<Start> starts;
  std::vector<ContactEvent> contactEvents;
  std::vector<TriggerEvent> triggerEvents;

  float lastSubStep = 0;  // damping is converted for this sub-step length
  bool iterationsDirty = true;
  mutable bool aabbsStale = false;
  uint64_t stepCount = 0;
  uint32_t firstGeneration = 1;  // of slots made from now on
};

}  // namespace rf
