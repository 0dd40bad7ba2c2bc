// Ragdolls standing on the ground: N fighters of fifteen capsules joined by driven joints,
// stepped at 60 steps per simulated second. The same scene runs through our physics layer and
// written directly on Bullet, with three joint formulations on the direct side:
//   Direct      our constraint (implicit spring-damper rows toward a quaternion target)
//   Spring6Dof  Bullet's generic six-DoF spring constraint (springs on the three angles)
//   ConeTwist   Bullet's cone-twist joints, hinges at elbows and knees, with their motors
//   Baseline    the drive joint and solver as they were before the block solver (one scalar
//               row per axis, cold started, eigen axes per step), with the library's default
//               gyroscopic forces and predictive contacts: the path our layer took then
// LayerOverBaseline steps our layer and the baseline in turns in one run and gives the ratio.
// Counters: seconds per ragdoll-step (time of one step / N), heap allocations per step (our
// operator new and Bullet's allocator both counted), and the pose error, the mean angle in
// degrees between each part's rotation and its standing rotation after the run, which shows
// whether the joints hold the pose at all.
// Beside them, through the engine and the components: many colliders on one object, and the
// unloading of many bodies, whose times must grow in step with the counts.
#include "bench/common/AllocationCount.h"
#include "bench/common/StepTimer.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/core/Engine.h"
#include "runtime/core/Object.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/detail/DriveJoint.h"
#include "bench/physics/BaselineJoint.h"
#include "bench/physics/WorldCopy.h"
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include "runtime/physics/tests/RagdollScene.h"

namespace {
void* CountedAlloc(size_t n) {
  rf::bench::CountAllocation();
  return std::malloc(n);
}
void CountedFree(void* p) { std::free(p); }
// Bullet allocates through its own hook: route it through the counter before anything runs.
const bool kHooked = [] {
  btAlignedAllocSetCustom(CountedAlloc, CountedFree);
  return true;
}();
}  // namespace

namespace {

using rf::testing::RagdollBone;
using rf::testing::RagdollBones;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmSteps = 120;

glm::vec3 Spot(int i) { return {float(i % 16) * 2.0f, 0, float(i / 16) * 2.0f}; }

float PoseError(const std::vector<glm::quat>& now, const std::vector<glm::quat>& rest) {
  double sum = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    const float d = std::fabs(glm::dot(glm::normalize(now[i]), rest[i]));
    sum += glm::degrees(2 * std::acos(std::min(1.0f, d)));
  }
  return float(sum / double(now.size()));
}

template <class Scene>
void RunScene(benchmark::State& state) {
  (void)kHooked;
  const int n = int(state.range(0));
  Scene scene(n);
  for (int i = 0; i < kWarmSteps; ++i) scene.Step();
  const long long before = rf::bench::Allocations();
  for (auto _ : state) scene.Step();
  const double steps = double(state.iterations());
  state.counters["allocs/step"] = benchmark::Counter(double(rf::bench::Allocations() - before) / steps);
  state.counters["s/ragdoll-step"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["poseErrorDeg"] = benchmark::Counter(scene.PoseError());
}

// ---- our layer ------------------------------------------------------------------------------

struct LayerScene {
  rf::PhysicsWorld world;
  std::vector<rf::testing::Ragdoll> dolls;
  std::vector<glm::quat> rest;
  explicit LayerScene(int n) {
    rf::testing::BuildGround(world);
    for (int i = 0; i < n; ++i) dolls.push_back(rf::testing::BuildRagdoll(world, Spot(i)));
    for (auto& d : dolls)
      for (rf::BodyId b : d.bodies) rest.push_back(world.Rotation(b));
  }
  void Step() { world.Step(kDt); }
  float PoseError() const {
    std::vector<glm::quat> now;
    for (const auto& d : dolls)
      for (rf::BodyId b : d.bodies) now.push_back(world.Rotation(b));
    return ::PoseError(now, rest);
  }
};

// ---- the same scene on Bullet directly ------------------------------------------------------

enum class Joints { Drive, Spring6Dof, ConeTwist, Baseline };

btVector3 Bt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }

template <Joints kind>
struct DirectScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
  std::unique_ptr<btCollisionObject> ground;
  std::vector<std::unique_ptr<btCapsuleShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  std::vector<btTransform> com;  // capsule centre in the bone's frame
  std::vector<glm::quat> rest;

  explicit DirectScene(int n) {
    if (kind == Joints::Drive)
      solver = std::make_unique<rf::detail::DriveSolver>();
    else if (kind == Joints::Baseline)
      solver = std::make_unique<rf::bench::baseline::DriveSolver>();
    else
      solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(), &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    // The layer's world settings: static boxes refreshed on move only, one solver group.
    world->setForceUpdateAllAabbs(false);
    if (!std::getenv("RAGFIGHT_BENCH_SPLIT_ISLANDS"))
      world->getSimulationIslandManager()->setSplitIslands(false);
    world->getSolverInfo().m_numIterations = 6;
    ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(&groundShape);
    ground->setActivationState(ISLAND_SLEEPING);
    world->addCollisionObject(ground.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    for (int i = 0; i < n; ++i) AddRagdoll(Spot(i));
  }
  ~DirectScene() {
    for (auto& j : joints) world->removeConstraint(j.get());
    for (auto& b : bodies) world->removeRigidBody(b.get());
    world->removeCollisionObject(ground.get());
  }

  void AddRagdoll(glm::vec3 offset) {
    const auto& bones = RagdollBones();
    const size_t first = bodies.size();
    // Drag 0.05 on the angle at 60 Hz, as the layer converts it.
    const float angularDamping = 1.0f - std::pow(1.0f + kDt * 0.05f, -1.0f / kDt);
    for (const RagdollBone& b : bones) {
      const float len = glm::length(b.end - b.start);
      const float height = std::max(len, 2 * b.radius);
      shapes.push_back(std::make_unique<btCapsuleShape>(b.radius, std::max(height - 2 * b.radius, 0.0f)));
      const btTransform origin(Bt(rf::testing::BoneRotation(b)), Bt(b.start + offset));
      const btTransform centre(btQuaternion::getIdentity(), btVector3(0, len * 0.5f, 0));
      com.push_back(centre);
      btVector3 inertia;
      shapes.back()->calculateLocalInertia(b.mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shapes.back().get(), inertia);
      info.m_startWorldTransform = origin * centre;
      info.m_angularDamping = angularDamping;
      auto body = std::make_unique<btRigidBody>(info);
      body->setActivationState(DISABLE_DEACTIVATION);
      world->addRigidBody(body.get());
      rest.push_back(rf::testing::BoneRotation(b));
      bodies.push_back(std::move(body));
    }
    for (size_t i = 0; i < bones.size(); ++i) {
      const RagdollBone& b = bones[i];
      btRigidBody& a = *bodies[first + i];
      const btTransform originA = a.getWorldTransform() * com[first + i].inverse();
      // The joint frame: the bone's own frame at its start.
      const btTransform frameA = com[first + i].inverse();
      btRigidBody* parent = b.parent >= 0 ? bodies[first + size_t(b.parent)].get() : nullptr;
      const btTransform frameB =
          parent ? parent->getWorldTransform().inverse() * originA : originA;
      btRigidBody& rbB = parent ? *parent : btTypedConstraint::getFixedBody();
      const bool root = b.parent < 0;
      const float k = root ? 4000.0f : rf::testing::kRagdollSpring;
      const float d = root ? 400.0f : rf::testing::kRagdollDamper;
      std::unique_ptr<btTypedConstraint> joint;
      if constexpr (kind == Joints::Drive || kind == Joints::Baseline) {
        using Joint = std::conditional_t<kind == Joints::Drive, rf::detail::DriveJoint,
                                         rf::bench::baseline::DriveJoint>;
        typename Joint::Settings s;
        for (auto& m : s.angular) m = Joint::kLimited;
        s.lowTwist = btRadians(-60);
        s.highTwist = btRadians(60);
        s.swingY = s.swingZ = btRadians(40);
        s.twistDrive = {k, d, SIMD_INFINITY};
        s.swingDrive = s.twistDrive;
        joint = std::make_unique<Joint>(a, rbB, frameA, frameB, s);
      } else if constexpr (kind == Joints::Spring6Dof) {
        auto j = std::make_unique<btGeneric6DofSpring2Constraint>(a, rbB, frameA, frameB);
        j->setLinearLowerLimit(btVector3(0, 0, 0));
        j->setLinearUpperLimit(btVector3(0, 0, 0));
        j->setAngularLowerLimit(btVector3(btRadians(-60), btRadians(-40), btRadians(-40)));
        j->setAngularUpperLimit(btVector3(btRadians(60), btRadians(40), btRadians(40)));
        for (int axis = 3; axis < 6; ++axis) {
          j->enableSpring(axis, true);
          j->setStiffness(axis, k);
          j->setDamping(axis, d);
          j->setEquilibriumPoint(axis, 0);
        }
        joint = std::move(j);
      } else {
        const bool hinge = i == 4 || i == 5 || i == 9 || i == 12;  // elbows and knees
        if (hinge) {
          auto j = std::make_unique<btHingeConstraint>(a, rbB, frameA, frameB);
          j->setLimit(btRadians(-60), btRadians(60));
          j->enableAngularMotor(true, 0, k * kDt * 0.1f);
          joint = std::move(j);
        } else {
          auto j = std::make_unique<btConeTwistConstraint>(a, rbB, frameA, frameB);
          j->setLimit(btRadians(40), btRadians(40), btRadians(60));
          j->setMaxMotorImpulse(k * kDt * 0.1f);
          j->setMotorTarget(btQuaternion::getIdentity());
          j->enableMotor(true);
          j->setDamping(d * 0.01f);
          joint = std::move(j);
        }
      }
      world->addConstraint(joint.get(), true);
      joints.push_back(std::move(joint));
    }
  }

  void Step() { world->stepSimulation(kDt, 0, kDt); }

  float PoseError() const {
    std::vector<glm::quat> now;
    for (size_t i = 0; i < bodies.size(); ++i) {
      const btQuaternion q = (bodies[i]->getWorldTransform() * com[i].inverse()).getRotation();
      now.push_back(glm::quat(q.w(), q.x(), q.y(), q.z()));
    }
    return ::PoseError(now, rest);
  }
};

void BM_Layer(benchmark::State& s) { RunScene<LayerScene>(s); }
void BM_Direct(benchmark::State& s) { RunScene<DirectScene<Joints::Drive>>(s); }
void BM_Spring6Dof(benchmark::State& s) { RunScene<DirectScene<Joints::Spring6Dof>>(s); }
void BM_ConeTwist(benchmark::State& s) { RunScene<DirectScene<Joints::ConeTwist>>(s); }
void BM_Baseline(benchmark::State& s) { RunScene<DirectScene<Joints::Baseline>>(s); }

// Our layer and another scene stepped in turns within one run, so that the machine's load
// weighs on both alike. Against the direct scene the ratio is the layer's overhead; against
// the baseline, what the block solver and the world settings gained.
template <class Other>
void LayerOver(benchmark::State& state, const char* name) {
  const int n = int(state.range(0));
  LayerScene layer(n);
  Other direct(n);
  for (int i = 0; i < kWarmSteps; ++i) {
    layer.Step();
    direct.Step();
  }
  const rf::bench::InTurns t = rf::bench::TimeInTurns(state, [&] { layer.Step(); }, [&] { direct.Step(); });
  const double layerSeconds = t.first, directSeconds = t.second;
  const double steps = double(state.iterations());
  state.counters[std::string("layer/") + name] = benchmark::Counter(layerSeconds / directSeconds);
  state.counters["layer us/ragdoll-step"] = benchmark::Counter(1e6 * layerSeconds / steps / n);
  state.counters[std::string(name) + " us/ragdoll-step"] =
      benchmark::Counter(1e6 * directSeconds / steps / n);
  state.counters["layer poseErrorDeg"] = benchmark::Counter(layer.PoseError());
  state.counters[std::string(name) + " poseErrorDeg"] = benchmark::Counter(direct.PoseError());
}
// Our layer's world with its joints put on the baseline, as the game-scene benchmarks do it:
// it should read as the direct baseline scene does.
struct LayerOnBaselineScene : LayerScene {
  rf::bench::BaselineJoints swap{world};
  using LayerScene::LayerScene;
};
void BM_LayerOnBaseline(benchmark::State& s) { RunScene<LayerOnBaselineScene>(s); }

void BM_LayerOverDirect(benchmark::State& s) { LayerOver<DirectScene<Joints::Drive>>(s, "direct"); }
void BM_LayerOverBaseline(benchmark::State& s) {
  LayerOver<DirectScene<Joints::Baseline>>(s, "baseline");
}

// An engine with physics over a content folder of its own, holding one empty scene.
struct PhysicsEngine {
  std::filesystem::path root = MakeContent();
  rf::Engine engine;
  static std::filesystem::path MakeContent() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "ragfight_bench_physics_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    const fs::path root = pattern;
    fs::create_directories(root / "scenes");
    std::ofstream(root / "build.json") << R"({"scenes": ["Empty"]})";
    std::ofstream(root / "scenes/Empty.json") << R"({"objects": []})";
    return root;
  }
  static rf::EngineOptions Options(const std::filesystem::path& root) {
    rf::RegisterPhysicsTypes();
    rf::EngineOptions o;
    o.contentRoot = root.string();
    o.fixedStep = 1.0f / 50;
    return o;
  }
  PhysicsEngine() : engine(Options(root)) { rf::InstallPhysics(engine); }
  ~PhysicsEngine() {
    namespace fs = std::filesystem;
    for (const fs::path& p : {root / "scenes/Empty.json", root / "build.json", root / "scenes", root}) fs::remove(p);
  }
};

// One object carrying N box colliders on one rigid body, resting on a ground plane: the body
// is built, steps five frames with every part touching the ground, and is unloaded.
void BM_CollidersOnOneObject(benchmark::State& state) {
  const int n = int(state.range(0));
  PhysicsEngine e;
  const int side = int(std::ceil(std::sqrt(double(n))));
  for (auto _ : state) {
    e.engine.LoadSceneNow("Empty");
    rf::Object::Create("Ground")->AddComponent<rf::PlaneCollider>();
    rf::Object* heap = rf::Object::Create("Heap");
    heap->transform().localPosition = {0, 0.05f, 0};
    heap->AddComponent<rf::Rigidbody>();
    for (int i = 0; i < n; ++i) {
      auto* box = heap->AddComponent<rf::BoxCollider>();
      box->size = rf::Vec3(0.1f);
      box->center = {float(i % side) * 0.1f, 0, float(i / side) * 0.1f};
    }
    e.engine.RunFrames(5, 1.0 / 50);
  }
  e.engine.LoadSceneNow("Empty");
  state.SetLabel(std::to_string(n) + " colliders");
}
BENCHMARK(BM_CollidersOnOneObject)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Unloading N top-level balls, each a rigid body with a sphere, after a step.
void BM_UnloadBodies(benchmark::State& state) {
  const int n = int(state.range(0));
  PhysicsEngine e;
  for (auto _ : state) {
    state.PauseTiming();
    e.engine.LoadSceneNow("Empty");
    for (int i = 0; i < n; ++i) {
      rf::Object* ball = rf::Object::Create("Ball");
      ball->transform().localPosition = {float(i % 100) * 2.0f, 1, float(i / 100) * 2.0f};
      ball->AddComponent<rf::Rigidbody>();
      ball->AddComponent<rf::SphereCollider>();
    }
    e.engine.RunFrames(1, 1.0 / 50);
    state.ResumeTiming();
    e.engine.LoadSceneNow("Empty");
  }
  state.SetLabel(std::to_string(n) + " bodies");
}
BENCHMARK(BM_UnloadBodies)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

#define RAGDOLL_ARGS ->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Layer) RAGDOLL_ARGS;
BENCHMARK(BM_Direct) RAGDOLL_ARGS;
BENCHMARK(BM_Spring6Dof) RAGDOLL_ARGS;
BENCHMARK(BM_ConeTwist) RAGDOLL_ARGS;
BENCHMARK(BM_Baseline) RAGDOLL_ARGS;
BENCHMARK(BM_LayerOnBaseline) RAGDOLL_ARGS;
BENCHMARK(BM_LayerOverDirect) RAGDOLL_ARGS;
BENCHMARK(BM_LayerOverBaseline) RAGDOLL_ARGS;

}  // namespace

BENCHMARK_MAIN();
