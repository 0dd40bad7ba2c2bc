#pragma once
// The controller of a duel fighter: its statistics, walking forces, stamina, strikes that arm
// the limbs' striking markers, and its floating health and stamina bar. The player's fighter
// carries it on its root; the enemy carries an EnemyControl, which derives from it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Animator;
class AttackingBody;
class PuppetController;
class Rigidbody;
class SkillData;
class Slider;

class ActorControl : public Component {
  RF_COMPONENT(ActorControl)
 public:
  Ref<Animator> _animatedAnimator;   // the animated body's controller: movement bools, strike triggers
  Ref<Rigidbody> rbody;              // the body the walking forces and strike pushes act on
  Ref<PuppetController> marionette;  // the fighter's puppet ragdoll (read by MusclesControl)
  float curStamina = 0;              // a strike costs 1; may go below 0 (a dodge)
  float mvSpeed = 0;                 // walking force along x, newtons, each physics step
  float maxHP = 0;                   // maximum health
  float maxSTM = 0;                  // maximum stamina
  float regenSTM = 1;                // stamina regained per second of game time
  float attackDamage = 0;            // health one normal hit of this fighter takes
  float counterRate = 0;             // player: chance that a hit on the enemy is critical
  float evasionRate = 0;             // player: chance of dodging an enemy hit
  float blockRate = 0;               // player: chance of blocking a hit not dodged
  bool _moving = false;              // walking forward is requested
  bool _backing = false;             // walking backward is requested
  bool _idle = false;                // standing is requested
  Ref<AttackingBody> abHandR;        // striking marker of the right hand (found on the first frame)
  Ref<AttackingBody> abHandL;        // striking marker of the left hand
  Ref<AttackingBody> abLegR;         // striking marker of the right foot
  Ref<AttackingBody> abLegL;         // striking marker of the left foot
  bool isEnemy = false;              // true for an enemy; mirrors the animation pushes
  bool isDead = false;               // the enemy was beaten: it stops acting
  Ref<Object> healthBar;             // the floating bar, made on the first frame
  Ref<Slider> HPbar;                 // its health slider
  Ref<Slider> STMbar;                // its stamina slider
  std::vector<std::shared_ptr<const SkillData>> skills;  // the enemy's moves (shared records)
  Ref<Object> bodyPos;               // the "Animated" child: popup anchor and camera target

  static void Describe(TypeBuilder<ActorControl>& t);
  // Reflects the controller's fields and operations on a derived component's type too.
  template <class T>
  static void DescribeActor(TypeBuilder<T>& t);

  // A left or right punch (bound to taps and buttons).
  void TapLeft();
  void TapRight();
  // A punch with the named trigger; refused without 1 stamina.
  void Punch(std::string_view str);
  // A kick with the named trigger ("kickLeft" or "kickRight"); refused without 1 stamina.
  void Kick(std::string_view str);
  // Movement requests; the next physics step applies them.
  void MoveForward();
  void MoveBackward();
  void Idle();
  // Disarms the four striking markers.
  void ResetAB();
  // Disarms the markers and resets the four strike triggers.
  void ClearTrigger();
  // Plays one swing sound.
  void Whoosh();

  // The player's set-up: ladder start, health, camera, bar and markers.
  void OnStart() override;
  // Stamina regeneration, the no-finger rule and the animation bools.
  void OnFrame() override;
  // The walking force.
  void OnFixedStep() override;

 protected:
  // Finds the four striking markers on their limb paths below the root.
  void SetupAttackingBody();
  // Makes the floating bar under "Animated" and takes its two sliders.
  void BuildHealthBar();
  // Writes "moving", "backing" and "idle" from the flags.
  void WriteMovementBools();
  // A velocity change of the fighter's body, in m/s.
  void PushBody(Vec3 velocityChange);
};

}  // namespace rf
