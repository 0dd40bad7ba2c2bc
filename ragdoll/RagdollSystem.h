#pragma once
// The body of a rumble fighter: an active ragdoll made of the model's own humanoid skeleton.
// On creation it lists fifteen bones (the body-part list, addressed by index everywhere else),
// gives each the mass and joint drives of its bone class, and finds the points of its target
// rig. It holds health and stamina, strikes with its hands, keeps a guard and goes limp when
// the fighter dies. It sits on the fighter's root, beside the root's rigid body (the carrier)
// and animation controller, and must come before the fighter's other components so its
// creation runs first.
#include <array>
#include <memory>
#include <vector>

#include "ragdoll/BodyPart.h"
#include "ragdoll/IHealth.h"
#include "runtime/anim/HumanBone.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Animator;
class BoneJoint;
class Collider;
class Rigidbody;

class RagdollSystem : public Component, public IHealth {
  RF_COMPONENT(RagdollSystem)
 public:
  // Body-part indices that other components rely on.
  static constexpr int kHips = 0;
  static constexpr int kRightHand = 6;
  static constexpr int kLeftHand = 7;
  static constexpr int kLeftFoot = 13;
  static constexpr int kRightFoot = 10;
  static constexpr int kHead = 14;
  static constexpr int kPartCount = 15;
  // The humanoid bone of each body part, in list order.
  static const std::array<HumanBone, kPartCount> kPartBones;

  float attackForce = 0;      // newtons of a punch's forward push
  float HP = 0;               // current health; kept as authored on creation
  float maxHP = 0;            // health ceiling
  float HPRecovery = 0;       // percent of maxHP regained per second
  float stamina = 0;          // current stamina; maxStamina on creation
  float maxStamina = 0;       // stamina ceiling
  float staminaRecovery = 0;  // percent of maxStamina regained per second
  float staminaConsum = 0;    // stamina cost of one punch
  bool ignoreCollision = false;  // authored; nothing reads it
  bool isDead = false;        // set once when the body dies; never cleared
  bool isOnGround = false;    // authored; nothing reads it
  std::vector<BodyPart> bodyParts;  // the fifteen parts, rebuilt on creation
  Ref<Object> stabilizer;     // the target rig
  Ref<Object> leftLeg, rightLeg;  // the first two points of the rig's leg group
  Ref<Object> head;           // the head target, which the head follower pulls toward
  Ref<Object> hIdle, hHit;    // rest and recoil points of the head target
  // Drive settings of the seven bone classes.
  std::shared_ptr<const BoneJoint> hips, chest, uArm, lArm, uLeg, lLeg, foot;

  static void Describe(TypeBuilder<RagdollSystem>& t);

  void SubstractHealth(float point) override { HP -= point; }
  void AddHealth(float point) override { HP += point; }
  // Sets whether contacts between the colliders of every pair of body parts (each part also
  // paired with itself) are ignored. Returns the number of part pairs visited (120).
  int IgnoreInternalCollision(bool ignoring);
  // Contacts between every body part's colliders and `other` are ignored from now on.
  void IgnoreCollision(Collider& other);

  // The cost of a punch: with at least `staminaConsum` stamina left, the whoosh plays and
  // staminaConsum x mult is spent; otherwise nothing happens.
  void Punch(float mult);
  // Straight punches: the hand to its punch point and back, 0.1 s out and 0.2 s back, armed on
  // the way out; the other hand is disarmed.
  void LeftPunch();
  void RightPunch();
  // Strong punches: twice the push and 1.5 times the cost, armed until the hand is back at rest
  // (0.3 s); the other hand's flag is left as it is.
  void BigLeftPunch();
  void BigRightPunch();
  // Wind-ups shown while a touch is held: torso turned back, hand drawn in, both hands disarmed;
  // a second call before the side's punch does nothing.
  void WindLeft();
  void WindRight();
  // The guard: both hands to their guard points over 0.1 s, and back to rest over 0.2 s.
  void BeginBlock();
  void EndBlock();

  // A blow on the head: 25 health off, a push backward and a recoil of the head target; 0.1 s
  // later the body dies if it is alive with no health left, else the head target returns.
  void HeadHit();

  // Finds the carrier, the animation controller, the bones and the rig; stamina to maximum.
  void OnCreate() override;

 private:
  void PopulateBones();
  void PrepareBone(HumanBone tipe, const std::shared_ptr<const BoneJoint>& joint);
  void FindRig();
  // The death of the body: internal contacts back on, the hips joint gone, every drive slack
  // and the hand and head followers off.
  void TurnOffAll();
  // One side's strikes; `left` picks the hand, its targets and its turns.
  void StraightPunch(bool left);
  void StrongPunch(bool left);
  void Wind(bool left);
  // Sets the striking flag of the hand of body part p, when it has one.
  void SetAttacking(int p, bool on);
  // The hips joint's target rotation, the torso turn; a dead body has no hips joint to turn.
  void TurnTorso(Quat turn);
  // Pushes the carrier along the root's forward direction for one step (f > 0 forward).
  void Rush(float f);
  void Knockback(float f);
  // The rig point at group / child, logged once by name when a modded rig lacks it.
  Object* RigPoint(Object* rig, int group, int child, const char* field);
  void Missing(const std::string& piece) const;

  Ref<Object> leftHand, rightHand;  // the hand targets, which the hand followers pull toward
  Ref<Object> lIdle, rIdle;         // rest points of the hands
  Ref<Object> lPunch, rPunch;       // end points of a punch
  Ref<Object> lBlock, rBlock;       // guard points
  bool windLeft = false, windRight = false;  // a wind-up is held on that side
  Ref<Animator> animator;
  Ref<Rigidbody> rb;
  std::vector<Quat> _initialJointsRotation;  // local rotations on creation; nothing reads them
};

}  // namespace rf
