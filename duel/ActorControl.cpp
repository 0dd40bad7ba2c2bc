/*
 * Turns taps, movement requests and the frame and physics callbacks into a fighter's strikes,
 * walking and stamina. A strike spends stamina, clears what the previous strike left, sets an
 * animation trigger and arms a limb marker, and most strikes also push the body. Movement requests
 * only set flags: the physics step turns them into force, and the frame step cancels them once no
 * finger is down, then passes them to the animator. The start-up step finds the markers and builds
 * the bar, so strikes before it arm nothing. References are tested before use, so a fighter
 * lacking an animator, body or slider loses only that effect.
 */
#include "duel/ActorControl.h"

#include "data/SkillData.h"
#include "duel/AttackingBody.h"
#include "duel/EnemyControl.h"
#include "match/GameManager.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Content.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/puppet/PuppetController.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "services/AudioManager.h"
#include "services/CameraFollow.h"

namespace rf {

namespace {
// Strikes both send these names to the animator and compare against them to choose the limb, and
// ClearTrigger resets the same four, so they must match the controller's trigger names.
constexpr std::string_view kPunchLeft = "punchLeft";
constexpr std::string_view kPunchRight = "punchRight";
constexpr std::string_view kKickLeft = "kickLeft";
constexpr std::string_view kKickRight = "kickRight";
}  // namespace

// A pointer to an inherited member has the base class's type, for example float ActorControl::*.
// The spelled-out field types and the static_casts convert it to a member pointer of T.
template <class T>
void ActorControl::DescribeActor(TypeBuilder<T>& t) {
  // Fields of the base class: the member pointers are named with the derived type so that a
  // derived component reflects them as its own.
  t.template Field<Ref<Animator>>("_animatedAnimator", &T::_animatedAnimator);
  t.template Field<Ref<Rigidbody>>("rbody", &T::rbody);
  t.template Field<Ref<PuppetController>>("marionette", &T::marionette);
  t.template Field<float>("curStamina", &T::curStamina);
  t.template Field<float>("mvSpeed", &T::mvSpeed);
  t.template Field<float>("maxHP", &T::maxHP);
  t.template Field<float>("maxSTM", &T::maxSTM);
  t.template Field<float>("regenSTM", &T::regenSTM);
  t.template Field<float>("attackDamage", &T::attackDamage);
  t.template Field<float>("counterRate", &T::counterRate);
  t.template Field<float>("evasionRate", &T::evasionRate);
  t.template Field<float>("blockRate", &T::blockRate);
  t.template Field<bool>("_moving", &T::_moving);
  t.template Field<bool>("_backing", &T::_backing);
  t.template Field<bool>("_idle", &T::_idle);
  t.template Field<Ref<AttackingBody>>("abHandR", &T::abHandR);
  t.template Field<Ref<AttackingBody>>("abHandL", &T::abHandL);
  t.template Field<Ref<AttackingBody>>("abLegR", &T::abLegR);
  t.template Field<Ref<AttackingBody>>("abLegL", &T::abLegL);
  t.template Field<bool>("isEnemy", &T::isEnemy);
  t.template Field<bool>("isDead", &T::isDead);
  t.template Field<Ref<Object>>("healthBar", &T::healthBar);
  t.template Field<Ref<Slider>>("HPbar", &T::HPbar);
  t.template Field<Ref<Slider>>("STMbar", &T::STMbar);
  t.template Field<std::vector<std::shared_ptr<const SkillData>>>("skills", &T::skills);
  t.template Field<Ref<Object>>("bodyPos", &T::bodyPos);
  // Operations that controls and animation events may call.
  t.Method("TapLeft", static_cast<void (T::*)()>(&T::TapLeft));
  t.Method("TapRight", static_cast<void (T::*)()>(&T::TapRight));
  t.Method("MoveForward", static_cast<void (T::*)()>(&T::MoveForward));
  t.Method("MoveBackward", static_cast<void (T::*)()>(&T::MoveBackward));
  t.Method("ResetAB", static_cast<void (T::*)()>(&T::ResetAB));
  t.Method("ClearTrigger", static_cast<void (T::*)()>(&T::ClearTrigger));
  t.Method("Whoosh", static_cast<void (T::*)()>(&T::Whoosh));
}

// The template's body is visible only in this source file, so the EnemyControl version must be
// instantiated here for other files to link against. A further derived controller needs a line of
// its own.
template void ActorControl::DescribeActor<EnemyControl>(TypeBuilder<EnemyControl>&);

void ActorControl::Describe(TypeBuilder<ActorControl>& t) {
  DescribeActor(t);
  // Registered outside DescribeActor, so a derived type does not receive Idle through the shared
  // description.
  t.Method("Idle", &ActorControl::Idle);
}

// ---- requests -------------------------------------------------------------------------------
void ActorControl::TapLeft() { Punch(kPunchLeft); }
void ActorControl::TapRight() { Punch(kPunchRight); }

void ActorControl::Punch(std::string_view str) {
  // A full point is needed: at 0.6 the test gives -0.4 and the punch is refused, while exactly 1
  // passes and leaves 0.
  if (curStamina - 1 < 0) return;
  Whoosh();
  curStamina -= 1;
  Log("Punching.");
  // Must come before the trigger and the marker are set, because it resets all four triggers and
  // disarms all four markers; afterwards it would undo this punch.
  ClearTrigger();
  if (Animator* a = _animatedAnimator.Get()) a->SetTrigger(str);
  if (str == kPunchLeft) {
    PushBody({3, 0.5f, 0});
    if (AttackingBody* ab = abHandL.Get()) ab->active = true;
  } else if (str == kPunchRight) {
    if (AttackingBody* ab = abHandR.Get()) ab->active = true;
    PushBody({2, 0.5f, 0});
  }
}

void ActorControl::Kick(std::string_view str) {
  if (curStamina - 1 < 0) return;
  curStamina -= 1;
  Whoosh();
  Log("Kicking.");
  ClearTrigger();
  if (Animator* a = _animatedAnimator.Get()) a->SetTrigger(str);
  // Both kicks strike with the right foot; the left kick also lunges back.
  if (str == kKickLeft) {
    PushBody({-3, 1, 0});
    if (AttackingBody* ab = abLegR.Get()) ab->active = true;
  } else if (str == kKickRight) {
    if (AttackingBody* ab = abLegR.Get()) ab->active = true;
  }
}

// Each request writes all three flags, so forward and backward are never both set.
void ActorControl::MoveForward() {
  _idle = false;
  _moving = true;
  _backing = false;
}

void ActorControl::MoveBackward() {
  _idle = false;
  _moving = false;
  _backing = true;
}

void ActorControl::Idle() {
  _idle = true;
  _moving = false;
  _backing = false;
}

// Markers stay null until OnStart finds them, or when a limb is absent, hence the test.
void ActorControl::ResetAB() {
  for (AttackingBody* ab : {abHandL.Get(), abHandR.Get(), abLegL.Get(), abLegR.Get()})
    if (ab) ab->active = false;
}

void ActorControl::ClearTrigger() {
  ResetAB();
  if (Animator* a = _animatedAnimator.Get()) {
    a->ResetTrigger(kPunchLeft);
    a->ResetTrigger(kKickLeft);
    a->ResetTrigger(kPunchRight);
    a->ResetTrigger(kKickRight);
  }
}

void ActorControl::Whoosh() {
  if (auto audio = AudioManager::audioManager) audio->PlayWhoosh();
}

// ---- moments --------------------------------------------------------------------------------
void ActorControl::OnStart() {
  auto gm = GameManager::gameManager;
  // Runs before maxHP is read below, so health and the bar use the value that stands after the
  // match has set the player up.
  if (gm) gm->InitPlayer(&object());
  Object* animated = object().FindChild("Animated");
  bodyPos = animated;
  if (gm) gm->plHP = maxHP;
  if (Object* camera = Object::FindWithTag("MainCamera"))
    if (auto* follow = camera->GetComponent<CameraFollow>()) {
      follow->cameraTarget = animated;
      follow->Frame(animated);
    }
  // The slider references are null until the bar exists, so this has to precede the range settings
  // below.
  BuildHealthBar();
  const float plHP = gm ? gm->plHP : maxHP;
  if (Slider* hp = HPbar.Get()) {
    hp->SetMinValue(0);
    hp->SetMaxValue(plHP);
    hp->SetValue(plHP);
  }
  if (Slider* stm = STMbar.Get()) {
    stm->SetMinValue(0);
    stm->SetMaxValue(maxSTM);
    // Only a starting value: OnFrame writes curStamina to the slider on every frame.
    stm->SetValue(0);
  }
  SetupAttackingBody();
}

// With maxSTM 5, regenSTM 1 and frames of 0.02 s, 5 becomes 5.02 and the next frame sets it back
// to 5. Stamina below zero recovers at the same rate, so from -1 a strike is possible after about
// 2 seconds.
void ActorControl::OnFrame() {
  // The test includes equality, so a full fighter alternates between the maximum and one
  // frame's regeneration above it.
  if (curStamina <= maxSTM)
    curStamina += Time::DeltaTime() * regenSTM;
  else
    curStamina = maxSTM;
  if (Slider* stm = STMbar.Get()) stm->SetValue(curStamina);

  // A finger on an on-screen control counts as a finger too.
  if (Input().Touch().FingerCount() == 0) {
    _moving = false;
    _backing = false;
    _idle = true;
  } else {
    // The direction flags are left alone, so a requested walk goes on for as long as a finger
    // stays down.
    _idle = false;
  }
  WriteMovementBools();
}

// Forward pushes with mvSpeed and backward with 1 - mvSpeed: at 6 that is +6 N and -5 N, so
// backing is slightly weaker.
void ActorControl::OnFixedStep() {
  Rigidbody* rb = rbody.Get();
  if (!rb) return;
  if (_moving)
    rb->AddForce({mvSpeed, 0, 0}, ForceMode::Force);
  else if (_backing)
    rb->AddForce({1 - mvSpeed, 0, 0}, ForceMode::Force);
}

// ---- helpers --------------------------------------------------------------------------------
void ActorControl::SetupAttackingBody() {
  auto marker = [this](std::string_view path) -> AttackingBody* {
    Object* limb = object().FindChild(path);
    return limb ? limb->GetComponent<AttackingBody>() : nullptr;
  };
  // These paths must match the fighter template's hierarchy. A renamed bone gives a null marker,
  // and its strike then plays without arming anything.
  abHandL = marker("Marionette/Torso/Chest/Arm.L/Forearm.L/Hand.L");
  abHandR = marker("Marionette/Torso/Chest/Arm.R/Forearm.R/Hand.R");
  abLegL = marker("Marionette/Torso/Thigh.L/Calve.L/Foot.L");
  abLegR = marker("Marionette/Torso/Thigh.R/Calve.R/Foot.R");
}

void ActorControl::BuildHealthBar() {
  Object* animated = object().FindChild("Animated");
  auto bar = Resources::Load<Template>("healthBar");
  // Without the template both sliders stay null, and OnStart and OnFrame skip them.
  if (!bar) return;
  Object* copy = Object::Instantiate(*bar);
  healthBar = copy;
  if (animated) copy->SetParent(animated, true);
  if (auto* rect = copy->GetComponent<RectTransform>()) rect->SetAnchoredPosition3D({0, 1.1f, 0});
  HPbar = copy->GetComponent<Slider>();
  // Children count from 0, so the stamina slider must be the third child of the bar template;
  // reordering the children breaks this.
  Object* stamina = copy->GetChild(2);
  STMbar = stamina ? stamina->GetComponent<Slider>() : nullptr;
}

void ActorControl::WriteMovementBools() {
  Animator* a = _animatedAnimator.Get();
  if (!a) return;
  a->SetBool("moving", _moving);
  a->SetBool("backing", _backing);
  a->SetBool("idle", _idle);
}

// VelocityChange ignores mass, so a push of 3 adds 3 m/s to a light or a heavy body alike, unlike
// the walking force.
void ActorControl::PushBody(Vec3 velocityChange) {
  if (Rigidbody* rb = rbody.Get()) rb->AddForce(velocityChange, ForceMode::VelocityChange);
}

}  // namespace rf
