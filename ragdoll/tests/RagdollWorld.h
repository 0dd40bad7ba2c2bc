#pragma once
// A headless world for the active-ragdoll tests: the real engine with tweens and physics at a
// fixed frame time, a ground plane, and fighters built in code the way a template builds them:
// a root carrier with the animation controller and the body, fifteen capsule bones below
// "Armature" tied by driven joints (the hips to the carrier), a target rig with its three
// groups, and followers on the hands and head aimed at the rig's targets.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "data/BoneJoint.h"
#include "data/DataTypes.h"
#include "ragdoll/JointFollowAnimRot.h"
#include "ragdoll/RagdollSystem.h"
#include "ragdoll/RagdollTypes.h"
#include "runtime/anim/AnimTypes.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/tests/RagdollScene.h"
#include "runtime/tween/TweenSystem.h"

namespace rf::test {

inline constexpr float kFixedStep = 1.0f / 50;

// What a fighter's template leaves out, to stand for a faulty mod.
struct Omit {
  int boneOf = -1;      // this part's bone is missing from the bone map
  int jointOf = -1;     // this part has no joint
  int bodyOf = -1;      // this part has no rigid body
  int rigGroup = -1;    // the last child of this rig group is missing
  bool noLegGroup = false;  // the rig has no third group
  bool noRig = false;       // the body is given no rig
  int followerOf = -1;  // this part has no target follower
  int recordOf = -1;    // this drive record (0 hips ... 6 foot) is not given
};

struct Fighter {
  Object* root = nullptr;
  RagdollSystem* body = nullptr;
  Rigidbody* carrier = nullptr;
  Object* rig = nullptr;
  std::array<Object*, RagdollSystem::kPartCount> bones{};

  Object* RigPoint(int group, int child) const { return rig->GetChild(group)->GetChild(child); }
};

class RagdollWorld {
 public:
  RagdollWorld() : engine(Options()) {
    physics = &InstallPhysics(engine);
    engine.AddSystem(std::make_unique<TweenSystem>());
    Object* ground = Object::Create("Ground");
    ground->AddComponent<PlaneCollider>();
    // Seven drive records whose values tell them apart.
    const char* names[] = {"hips", "chest", "uArm", "lArm", "uLeg", "lLeg", "foot"};
    for (int i = 0; i < 7; ++i) {
      auto r = std::make_shared<BoneJoint>();
      r->assetName = names[i];
      r->rbMass = 1.0f + i;
      r->xSpring = 300.0f + 10 * i;
      r->xDamper = 20.0f + i;
      r->yzSpring = 400.0f + 10 * i;
      r->yzDamper = 30.0f + i;
      records[i] = r;
    }
  }
  ~RagdollWorld() { Time::SetTimeScale(1); }

  static EngineOptions Options() {
    SetLogToStderr(false);
    RegisterAnimTypes();
    RegisterPhysicsTypes();
    RegisterDataTypes();
    RegisterRagdollTypes();
    EngineOptions o;
    o.contentRoot = RAGFIGHT_RAGDOLL_TEST_CONTENT;
    o.fixedStep = kFixedStep;
    o.seed = 7;
    return o;
  }

  // Frames of one fixed step each.
  void Steps(int n) { engine.RunFrames(n, kFixedStep); }
  void RunFor(double seconds) {
    const double end = Time::TimeSinceStart() + seconds - 1e-9;
    while (Time::TimeSinceStart() < end) engine.Frame(kFixedStep);
  }

  // A standing fighter at x, facing +z, built in one go so the body's creation sees it whole.
  Fighter MakeFighter(const std::string& name, float x = 0, Omit omit = {}, float hp = 100) {
    Fighter f;
    auto rootTree = Object::CreateDetached(name);
    Object* root = rootTree.get();
    root->transform().localPosition = {x, 0, 0};
    Object* armature = Object::Create("Armature", root);
    auto* carrier = root->AddComponent<Rigidbody>();
    carrier->mass = 20;
    carrier->useGravity = false;
    carrier->freezePositionY = true;
    carrier->freezeRotationX = carrier->freezeRotationY = carrier->freezeRotationZ = true;

    auto map = std::make_shared<BoneMap>();
    const auto& table = rf::testing::RagdollBones();
    for (int i = 0; i < RagdollSystem::kPartCount; ++i) {
      const auto& b = table[i];
      Object* bone = Object::Create(b.name, armature);
      bone->transform().localPosition = b.start;
      bone->transform().localRotation = rf::testing::BoneRotation(b);
      f.bones[i] = bone;
      if (i != omit.boneOf)
        map->bones.paths[static_cast<int>(RagdollSystem::kPartBones[i])] = std::string("Armature/") + b.name;
      if (i != omit.bodyOf) bone->AddComponent<Rigidbody>()->mass = b.mass;
      auto* capsule = bone->AddComponent<CapsuleCollider>();
      const float length = glm::length(b.end - b.start);
      capsule->radius = b.radius;
      capsule->height = length + 2 * b.radius;
      capsule->center = {0, length / 2, 0};
    }
    for (int i = 0; i < RagdollSystem::kPartCount; ++i) {
      if (i == omit.jointOf) continue;
      auto* joint = f.bones[i]->AddComponent<ConfigurableJoint>();
      const int parent = table[i].parent;
      joint->connectedBody = parent < 0 ? carrier : f.bones[parent]->GetComponent<Rigidbody>();  // may be none
      joint->xMotion = joint->yMotion = joint->zMotion = JointMotion::Locked;
      joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = JointMotion::Limited;
      joint->lowAngularXLimit = -60;
      joint->highAngularXLimit = 60;
      joint->angularYLimit = joint->angularZLimit = 60;
    }

    // The rig: head group (head, hIdle, hHit), hands group (leftHand, rightHand, lIdle,
    // rIdle, lPunch, rPunch, lBlock, rBlock) and legs group (leftLeg, rightLeg).
    f.rig = Object::Create("Stabilizer", root);
    const glm::vec3 headAt = table[RagdollSystem::kHead].end;
    const glm::vec3 lHand = table[RagdollSystem::kLeftHand].end, rHand = table[RagdollSystem::kRightHand].end;
    const std::vector<std::vector<glm::vec3>> groups = {
        {headAt, headAt, headAt + glm::vec3(0, 0, -0.3f)},
        {lHand, rHand, lHand, rHand, lHand + glm::vec3(0, 0, 0.5f), rHand + glm::vec3(0, 0, 0.5f),
         lHand + glm::vec3(0.3f, 0, 0.2f), rHand + glm::vec3(-0.3f, 0, 0.2f)},
        {{-0.1f, 0, 0}, {0.1f, 0, 0}},
    };
    for (size_t g = 0; g < groups.size() - (omit.noLegGroup ? 1 : 0); ++g) {
      Object* group = Object::Create("Group" + std::to_string(g), f.rig);
      size_t count = groups[g].size() - (int(g) == omit.rigGroup ? 1 : 0);
      for (size_t c = 0; c < count; ++c)
        Object::Create("Point" + std::to_string(c), group)->transform().localPosition = groups[g][c];
    }
    const std::pair<int, Object*> followed[] = {{RagdollSystem::kRightHand, f.RigPoint(1, 1)},
                                                {RagdollSystem::kLeftHand, f.RigPoint(1, 0)},
                                                {RagdollSystem::kHead, f.RigPoint(0, 0)}};
    for (auto [part, target] : followed) {
      if (part == omit.followerOf) continue;
      auto* follower = f.bones[part]->AddComponent<JointFollowAnimRot>();
      follower->isRB = true;
      follower->theForce = 50;
      follower->target = target;
    }

    root->AddComponent<Animator>()->boneMap = map;
    auto* body = root->AddComponent<RagdollSystem>();
    body->HP = hp;
    body->maxHP = 100;
    body->stamina = 3;
    body->maxStamina = 40;
    body->staminaConsum = 10;
    body->attackForce = 500;
    if (!omit.noRig) body->stabilizer = f.rig;
    std::shared_ptr<const BoneJoint>* classes[] = {&body->hips, &body->chest, &body->uArm, &body->lArm,
                                                   &body->uLeg, &body->lLeg, &body->foot};
    for (int i = 0; i < 7; ++i)
      if (i != omit.recordOf) *classes[i] = records[i];

    // Copied into the scene as a template would be, so every creation moment runs on the whole.
    f.root = Object::Instantiate(*root, root->transform().localPosition, Quat(1, 0, 0, 0));
    f.body = f.root->GetComponent<RagdollSystem>();
    f.carrier = f.root->GetComponent<Rigidbody>();
    f.rig = f.root->FindChild("Stabilizer");
    for (int i = 0; i < RagdollSystem::kPartCount; ++i)
      f.bones[i] = f.root->FindChild(std::string("Armature/") + table[i].name);
    return f;
  }

  Engine engine;
  PhysicsSystem* physics = nullptr;
  std::array<std::shared_ptr<BoneJoint>, 7> records;
};

}  // namespace rf::test
