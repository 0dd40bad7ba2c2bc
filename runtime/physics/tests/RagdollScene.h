#pragma once
// A standing ragdoll of fifteen capsules joined by driven joints, the scene that the physics
// tests and benchmarks share. The hips hang on a driven joint to the world, the feet stand on
// the ground plane at y = 0.
#include <array>
#include <cmath>

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/glm.hpp>
#include <glm/gtx/quaternion.hpp>

#include "runtime/physics/PhysicsWorld.h"

namespace rf::testing {

struct RagdollBone {
  const char* name;
  int parent;            // -1: the world
  glm::vec3 start, end;  // the joint point and the far end, standing at the origin
  float radius;
  float mass;
};

// Hips, spine, arms, legs and head, in the order of the humanoid body-part list.
inline const std::array<RagdollBone, 15>& RagdollBones() {
  static const std::array<RagdollBone, 15> bones = {{
      {"hips", -1, {0, 0.95f, 0}, {0, 1.12f, 0}, 0.12f, 10},
      {"spine", 0, {0, 1.12f, 0}, {0, 1.45f, 0}, 0.12f, 10},
      {"rightUpperArm", 1, {0.2f, 1.42f, 0}, {0.48f, 1.42f, 0}, 0.05f, 2},
      {"leftUpperArm", 1, {-0.2f, 1.42f, 0}, {-0.48f, 1.42f, 0}, 0.05f, 2},
      {"rightLowerArm", 2, {0.48f, 1.42f, 0}, {0.74f, 1.42f, 0}, 0.045f, 1.5f},
      {"leftLowerArm", 3, {-0.48f, 1.42f, 0}, {-0.74f, 1.42f, 0}, 0.045f, 1.5f},
      {"rightHand", 4, {0.74f, 1.42f, 0}, {0.86f, 1.42f, 0}, 0.04f, 0.5f},
      {"leftHand", 5, {-0.74f, 1.42f, 0}, {-0.86f, 1.42f, 0}, 0.04f, 0.5f},
      {"rightUpperLeg", 0, {0.1f, 0.95f, 0}, {0.1f, 0.53f, 0}, 0.07f, 7},
      {"rightLowerLeg", 8, {0.1f, 0.53f, 0}, {0.1f, 0.1f, 0}, 0.05f, 4},
      {"rightFoot", 9, {0.1f, 0.05f, -0.04f}, {0.1f, 0.05f, 0.18f}, 0.05f, 1},
      {"leftUpperLeg", 0, {-0.1f, 0.95f, 0}, {-0.1f, 0.53f, 0}, 0.07f, 7},
      {"leftLowerLeg", 11, {-0.1f, 0.53f, 0}, {-0.1f, 0.1f, 0}, 0.05f, 4},
      {"leftFoot", 12, {-0.1f, 0.05f, -0.04f}, {-0.1f, 0.05f, 0.18f}, 0.05f, 1},
      {"head", 1, {0, 1.47f, 0}, {0, 1.72f, 0}, 0.1f, 5},
  }};
  return bones;
}

constexpr float kRagdollSpring = 400;
constexpr float kRagdollDamper = 40;

// The bone's rest rotation: its local +Y along the bone.
inline glm::quat BoneRotation(const RagdollBone& b) {
  return glm::rotation(glm::vec3(0, 1, 0), glm::normalize(b.end - b.start));
}

struct Ragdoll {
  std::array<BodyId, 15> bodies;
  std::array<JointId, 15> joints;
};

// Builds one ragdoll standing at `offset` (on the ground plane y = 0).
inline Ragdoll BuildRagdoll(PhysicsWorld& world, glm::vec3 offset) {
  Ragdoll r;
  const auto& bones = RagdollBones();
  for (size_t i = 0; i < bones.size(); ++i) {
    const RagdollBone& b = bones[i];
    BodyDesc bd;
    bd.position = b.start + offset;
    bd.rotation = BoneRotation(b);
    bd.mass = b.mass;
    bd.angularDrag = 0.05f;
    r.bodies[i] = world.CreateBody(bd);
    ColliderDesc cd;
    cd.shape = ShapeType::Capsule;
    cd.body = r.bodies[i];
    const float len = glm::length(b.end - b.start);
    cd.radius = b.radius;
    cd.height = std::max(len, 2 * b.radius);
    cd.position = glm::vec3(0, len * 0.5f, 0);
    world.CreateCollider(cd);
  }
  for (size_t i = 0; i < bones.size(); ++i) {
    const RagdollBone& b = bones[i];
    JointDesc jd;
    jd.body = r.bodies[i];
    if (b.parent >= 0) jd.connectedBody = r.bodies[size_t(b.parent)];
    jd.angularXMotion = JointMotion::Limited;
    jd.angularYMotion = JointMotion::Limited;
    jd.angularZMotion = JointMotion::Limited;
    jd.lowAngularXLimit = -60;
    jd.highAngularXLimit = 60;
    jd.angularYLimit = 40;
    jd.angularZLimit = 40;
    jd.angularXDrive = {kRagdollSpring, kRagdollDamper, std::numeric_limits<float>::infinity()};
    jd.angularYZDrive = jd.angularXDrive;
    // The hips hang on the world as a carrier would hold them.
    if (b.parent < 0) {
      jd.angularXDrive = {4000, 400, std::numeric_limits<float>::infinity()};
      jd.angularYZDrive = jd.angularXDrive;
    }
    r.joints[i] = world.CreateJoint(jd);
  }
  return r;
}

inline ColliderId BuildGround(PhysicsWorld& world, int layer = 0) {
  ColliderDesc g;
  g.shape = ShapeType::Plane;
  g.layer = layer;
  return world.CreateCollider(g);
}

}  // namespace rf::testing
