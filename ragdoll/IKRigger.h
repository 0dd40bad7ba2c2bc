#pragma once
// The procedural legs of an active-ragdoll fighter. Each leg is a leg solver (VelkinFabric) on a
// foot, reaching for a foot point of the target rig. Every frame the rigger casts a ray down
// ahead of each hip to find where that foot should stand, lets a foot step only when it has
// drifted past a threshold from that point while the other foot is planted, and carries the
// stepping foot's point over in an arc. Every fixed step it counts the feet on the ground.
//
// The two foot points leave the rig at creation and stay in the world: a planted foot keeps its
// place while the body moves over it. They still turn with the fighter, so the knee poles under
// them keep pointing ahead of the knees and the feet face where the fighter faces.
// Sits on the fighter's root next to RagdollSystem, after it.
#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class RagdollSystem;
class VelkinFabric;

// A set of physics layers, authored as a list of layer names (["Ground"]) or as a bit mask.
struct LayerSet {
  unsigned mask = 0;
};

template <>
struct Codec<LayerSet> {
  static void Read(const Json& v, LayerSet& out, LoadContext& ctx);
};

class IKRigger : public Component {
  RF_COMPONENT(IKRigger)
 public:
  static constexpr int kLegs = 2;  // index 0 the right leg, 1 the left

  bool legControl = false;       // attach the two leg solvers at creation
  bool physicsBased = false;     // the solvers move the legs through their rigid bodies
  bool freeRoam = false;         // lead the step toward "Indicator" instead of the root's forward
  LayerSet whatIsGround;         // layers that count as ground for the rays and the ground check
  float heightAboveGround = 0;   // m, the step threshold; 0: the right leg's chain length
  float currentSpeed = 1;        // scale of the lead vector
  float legSpeed = 10;           // 1/s: decay of a step's progress, and how fast a point closes in
  float stepHeight = 0;          // m, height of the step arc as a step begins
  float legsOnGround = 0;        // feet touching ground, recounted every fixed step
  float checkRadius = 0;         // m, radius of the ground check around each foot
  std::array<Ref<VelkinFabric>, kLegs> legs;       // the solvers; empty when a leg is off
  std::array<Ref<Object>, kLegs> legTargets;        // first frame: each chain's hip end
  std::array<Vec3, kLegs> targetPositions{};        // where each foot should stand now
  std::array<Vec3, kLegs> currentPositions{};       // the committed landing point of each foot
  Vec3 legTargetOffset{0};       // m, world axes, added to each hip before the ray
  Ref<Object> root;              // the topmost object of the fighter

  static void Describe(TypeBuilder<IKRigger>& t);

  // Switches both feet's solving off for good; the points go on stepping.
  void TurnOffIK();

  // Progress of a leg's current step: 1 as it is committed, decaying toward 0.
  float LegProgress(int leg) const { return legProgress[leg]; }
  // A leg counts as planted below 0.05 progress.
  bool Planted(int leg) const { return legProgress[leg] < 0.05f; }
  // The solver's target point of a leg (the rig's foot point), or null.
  Object* FootPoint(int leg) const;
  // The foot bone of a leg, or null when the leg has no solver.
  Object* Foot(int leg) const;
  // Each foot's position, ground point and committed point, and the feet on the ground.
  nlohmann::json Report() const;

  // Finds the body, the rig's leg points and the marker, and attaches the solvers.
  void OnCreate() override;
  // Finds the hip ends, the threshold, and commits both feet to the ground below them.
  void OnStart() override;
  // Ground points, then which leg commits, then the arcs.
  void OnFrame() override;
  void OnFixedStep() override;
  // The foot points live outside the fighter, so they go with it.
  void OnDestroy() override;

 private:
  void SetupTargets();
  void SetupIK();
  bool AttachLeg(int leg, int part, Object* point, Object* pole);
  void InitLegTargets();
  void UpdateLegTargets();
  void UpdateCurrentLegPositions();
  bool OppositeLegGrounded(int leg) const;
  float CheckDistanceFromTargetPoint(int leg) const;
  void UpdateCurrentLegPosition(int leg);
  void LerpLegs();
  void CheckOnGround();
  void DrawGuides() const;
  void Missing(const std::string& piece) const;
  std::string FighterName() const;

  float thresholdDistance = 0;
  std::array<float, kLegs> legProgress{};
  Ref<RagdollSystem> ragdoll;
  Ref<Object> ikTargets;
  Ref<Object> Leg_Target_L, Leg_Pole_L, Leg_Target_R, Leg_Pole_R;
  Ref<Object> indicator;
  std::array<Quat, kLegs> pointTurn_{Identity(), Identity()};  // each point's turn relative to the root
  bool started_ = false;
};

}  // namespace rf
