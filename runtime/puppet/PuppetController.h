#pragma once
// The muscle-driven puppet ragdoll: a jointed ragdoll that follows an animated body. Each
// muscle drives its ragdoll part toward the rotation of its animated bone (strength from the
// muscle weight times the puppet's muscle spring, damping from the damper weight times the
// muscle damper) and pins it toward the bone's position (pin weight times the muscle's
// pin-weight multiplier). The mapping weight blends what is shown between the animated and
// the physical pose. Dead: no muscle strength and no pin, the ragdoll falls like a body.
//
// How it moves the ragdoll, at every fixed step before physics advances:
// - Rotation: the part's ConfigurableJoint (to its parent part, or to the animated body for
//   the hips) gets the drive spring and damper and, as its target, the rotation the animated
//   bone has relative to the bone of the connected part. The joint's drive is implicit, so a
//   stiff muscle stays stable. A part without a joint is turned by a torque instead.
//   Strength goes with the mass a muscle carries, so light and heavy limbs move alike.
// - Position: the part's centre of mass is pulled toward where the animated bone carries it,
//   by a spring-damper acceleration solved for the end of the step (stable at any pin), with
//   the pinned share of gravity taken off, so a fully pinned part hangs where it is shown.
// The animated body and the rest of the fighter never touch the puppet's parts: the puppet
// ignores contacts between its parts and every other puppet's animated body, and between its
// parts and the other colliders of its own fighter.
#include <string>
#include <vector>

#include "runtime/anim/HumanBone.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ConfigurableJoint;
class Rigidbody;

enum class PuppetState { Alive, Dead };

template <>
struct EnumNames<PuppetState> {
  static constexpr std::pair<const char*, PuppetState> values[] = {{"Alive", PuppetState::Alive},
                                                                  {"Dead", PuppetState::Dead}};
};

// One muscle: a ragdoll part (with its rigid body and joint) and the animated bone it follows.
struct Muscle {
  RF_TYPE(Muscle)
 public:
  Ref<Object> part;            // the ragdoll part, below the puppet's object
  Ref<Object> target;          // the animated bone it follows
  HumanBone bone = HumanBone::Count;  // Count: no humanoid bone
  float pinWeightMlp = 1;      // 0 unpins the muscle; hit reactions write it
  float muscleWeight = 1;      // strength weight, 0..1
  float pinWeight = 1;         // pin weight, 0..1 (times the multiplier and the puppet's)
  float mappingWeight = 1;     // 1 shows the physical pose, 0 the animated one
  float muscleDamper = 1;      // damper weight
  static void Describe(TypeBuilder<Muscle>& t) {
    t.Field("part", &Muscle::part).Field("target", &Muscle::target).Field("bone", &Muscle::bone);
    t.Field("pinWeightMlp", &Muscle::pinWeightMlp).Field("muscleWeight", &Muscle::muscleWeight);
    t.Field("pinWeight", &Muscle::pinWeight).Field("mappingWeight", &Muscle::mappingWeight);
    t.Field("muscleDamper", &Muscle::muscleDamper);
  }
};

class PuppetController : public Component {
  RF_COMPONENT(PuppetController)
 public:
  // Drive spring at muscle weight 1 and damper at damper weight 1, per kilogram the muscle
  // carries (its part and the parts beyond it): N*m per radian, and per rad/s, per kg. So
  // every joint answers alike, the wrist as the hip.
  float muscleSpring = 100;
  float muscleDamper = 0;
  float pinWeight = 1;       // puppet-wide pin weight, times each muscle's own
  float muscleWeight = 1;    // puppet-wide muscle weight, times each muscle's own
  float mappingWeight = 1;   // puppet-wide mapping weight, times each muscle's own
  PuppetState state = PuppetState::Alive;
  Ref<Object> targetRoot;    // the animated body: carries a Rigidbody and a BoxCollider
  std::vector<Muscle> muscles;
  // Pin stiffness and damping at pin weight 1: acceleration per metre (1/s^2) and per m/s
  // (1/s) of the gap between a part and where its bone carries it. Mass does not enter.
  float pinSpring = 2500;
  float pinDamper = 80;
  // Joint damping of a dead puppet (N*m per rad/s per kg carried): the give of a limp body
  // between its own parts, not a muscle.
  float limpDamper = 0.05f;
  // Whether the puppet's parts collide with each other (jointed neighbours never do).
  bool selfCollision = false;

  static void Describe(TypeBuilder<PuppetController>& t);
  PuppetController();
  ~PuppetController() override;

  // The muscle of a humanoid bone, or -1.
  int GetMuscleIndex(HumanBone bone) const;
  // Sets muscle i's weights in this order; an index out of range is ignored.
  void SetMuscleWeights(int i, float muscleWeight, float pinWeight, float mappingWeight, float muscleDamper);
  // The rigid body on the target root, or null.
  Rigidbody* TargetRootBody() const;

  // The effective weights of muscle i as the next step uses them (0 when dead or out of range).
  float EffectivePin(int i) const;
  float EffectiveStrength(int i) const;
  // Finds the muscles' bodies, joints and rest offsets again (after the muscle list or the
  // ragdoll changed). The poses at this moment are taken as the rest pose of part and bone.
  void Rebind();

  // Notes the size the fighter was made at.
  void OnCreate() override;
  // Fits the simulation to where and how big the fighter stands now, binds the muscles and
  // keeps the fighter's other colliders off the puppet.
  void OnStart() override;
  // Muscles and pins, before physics advances.
  void OnFixedStep() override;
  // The shown pose where the mapping weight is below 1.
  void OnFrame() override;
  void OnDestroy() override;

 private:
  // What a muscle needs between steps; rebuilt by Rebind.
  struct Bound {
    Ref<Rigidbody> body;
    Ref<ConfigurableJoint> joint;
    Ref<Object> reference;   // the connected body's object when it is no muscle's part
    int parentMuscle = -1;   // the muscle whose part the joint connects to
    float carried = 0;       // kg: the part and the parts beyond it
    Quat partInBone{1, 0, 0, 0};  // the part's rotation in its bone's frame
    Vec3 comInBone{0};            // the part's centre of mass in its bone's frame
    Vec3 originInBone{0};         // the part's origin in its bone's frame
    Quat restInverse{1, 0, 0, 0}; // inverse rest rotation of the part relative to the connected side
    Quat jointBasis{1, 0, 0, 0};  // the joint frame in the part's frame
    Vec3 lastLocal{0};            // the wanted centre of mass in the target root's frame
    Vec3 localRate{0};            // how fast the animation moves it there, per second
    double lastPoseTime = 0;      // the game time of the pose lastLocal was read from
    bool hasLast = false;
    float lastSpring = -1, lastDamper = -1;
    // This step's reading of the bone: its world matrix, the part's wanted rotation and
    // centre of mass. A bone whose parent is an earlier muscle's bone is read from that one.
    int boneParent = -1;
    Mat4 boneWorld{1};
    Quat wantedRotation{1, 0, 0, 0};
    Vec3 wantedCom{0};
    bool hasBone = false;
    struct Skin {
      Ref<Object> object;
      Vec3 restPosition{0};
      Quat restRotation{1, 0, 0, 0};
    };
    std::vector<Skin> skins;  // children that only show the part
    bool skinsMoved = false;
  };
  void Bind();
  void Settle();
  void KeepOffColliders();
  void Drive(Muscle& m, Bound& b, bool alive, float dt);
  // The target root's frame for one step: where it stands now and where the step takes it.
  struct RootFrame {
    Mat4 inverse{1};
    Mat4 ahead{1};
    Vec3 velocity{0};
    double poseTime = 0;  // when the bones were posed
    double lead = 0;      // seconds from that pose to the end of this step
  };
  RootFrame StepFrame(float dt);
  void Pin(const Muscle& m, Bound& b, bool alive, float dt, Vec3 gravity, const RootFrame& f);
  void Show(const Muscle& m, Bound& b, float weight);
  // Reads every muscle's bone once for the step.
  void ReadBones();

  std::vector<Bound> bound_;
  bool bindPending_ = true;
  // The animator poses the bones once a frame, while steps end at physics times the engine
  // keeps to itself: the time it holds back (less than a step) is bracketed from how many
  // steps each frame ran.
  double lastFrameTime_ = 0;
  int stepsThisFrame_ = 0;
  double heldLow_ = 0, heldHigh_ = 0;
  Vec3 madeAtScale_{1, 1, 1};
};

}  // namespace rf
