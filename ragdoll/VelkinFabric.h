#pragma once
// The leg solver: bends a chain of bones (the foot and its ancestors) toward a target with
// forward-and-backward reaching passes, keeps the middle joints bent toward an optional pole and
// writes the result back, either placing the bones or, in physics mode, moving their rigid bodies
// so the step carries them there with collisions. Solving happens in the space of the chain's
// root, the parent of its first bone. Runs every fixed step while `isActive` is set.
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Rigidbody;

class VelkinFabric : public Component {
  RF_COMPONENT(VelkinFabric)
 public:
  int ChainLength = 2;          // bones above this one that belong to the chain
  bool isPhysics = false;       // write through the bones' rigid bodies
  bool isActive = true;         // solve only while set; the legs clear it to switch a leg off
  Ref<Object> Target;           // what the chain's end reaches for (position and rotation)
  Ref<Object> Pole;             // optional: the middle joints bend toward it
  float force = 200;            // authored, read by nothing
  int Iterations = 10;          // most reaching passes per solve
  float Delta = 0.001f;         // m: iterating stops once the end is this close to the target
  float SnapBackStrength = 1;   // 0..1: pull toward the rest pose before iterating

  // Built by Init; the rest pose is kept until ChainLength changes.
  std::vector<float> BonesLength;             // entry i: joint i to joint i + 1, m
  float CompleteLength = 0;                   // sum of BonesLength, m
  std::vector<Ref<Object>> Bones;             // joint 0 is the hip end, the last is this object
  std::vector<Ref<Rigidbody>> Rbs;            // the rigid body on each joint, where there is one
  std::vector<Vec3> Positions;                // scratch: joint positions in root space
  std::vector<Vec3> StartDirectionSucc;       // rest vector to the next joint (last: to the target)
  std::vector<Quat> StartRotationBone;        // rest rotation of each joint in root space
  Quat StartRotationTarget{1, 0, 0, 0};       // rest rotation of the target in root space
  Ref<Object> Root;                           // the parent of joint 0

  static void Describe(TypeBuilder<VelkinFabric>& t);

  // Builds the chain and captures its rest pose; creates a target at the foot when there is
  // none. Returns false, with a log line, when the chain is longer than the object's ancestry.
  bool Init();
  void OnFixedStep() override;
  // One solve; allocates nothing once the chain is built.
  void ResolveIK();

  // Root space: a position p reads as Inverse(R) × (p − r); a rotation Q reads as
  // Inverse(Q) × R and is written as R × rotation. The two rotation calls are deliberately not
  // inverses: the solve is built on exactly this pair. Without a root, the world frame.
  Vec3 GetPositionRootSpace(const Object& current) const;
  void SetPositionRootSpace(Object& current, Vec3 position);
  Quat GetRotationRootSpace(const Object& current) const;
  void SetRotationRootSpace(Object& current, Quat rotation);

 private:
  // The root's pose in the world, read once per solve: a read walks the whole ancestry, and the
  // solve moves only the root's descendants, so the pose holds throughout.
  struct RootPose {
    const Object* root = nullptr;  // null: the world frame
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
  };
  RootPose ReadRoot() const;
  Vec3 PositionIn(const RootPose& r, const Object& current) const;
  void SetPositionIn(const RootPose& r, Object& current, Vec3 position);
  Quat RotationIn(const RootPose& r, const Object& current) const;
  void SetRotationIn(const RootPose& r, Object& current, Quat rotation);
  bool Built() const;
  void BendTowardPole(Vec3 pole);
  // True for the chain's first joint, the one hung on the root.
  bool Attached(const Object& bone) const;
  // How the root's rigid body (if it has one) carries a world point this step, m/s.
  Vec3 RootBodyVelocityAt(Vec3 point) const;
  int failedChainLength_ = -1;  // the ChainLength whose Init failed, so it is told only once
};

}  // namespace rf
