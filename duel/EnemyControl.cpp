/*
 * Runs the enemy fighter: calibration copies its statistics and moves from a data record, then the
 * frame step regains stamina, measures the distance to the player and chooses between walking and
 * standing. OnFrame sets the walking flags and OnFixedStep turns them into forces. Attacks start
 * from Idle alone, and Attack hands its chosen move to DoSkill, which arms a limb for TargetHit to
 * read. CalibrateEnemy has to run first, as OnStart does nothing.
 */
#include "duel/EnemyControl.h"

#include "data/BodyTransform.h"
#include "data/EnemyData.h"
#include "data/SkillData.h"
#include "duel/AttackingBody.h"
#include "match/GameManager.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Slider.h"
#include "services/CameraFollow.h"

namespace rf {

void EnemyControl::Describe(TypeBuilder<EnemyControl>& t) {
  DescribeActor(t);
  t.Field("player", &EnemyControl::player).Field("attackRange", &EnemyControl::attackRange);
  t.Field("d", &EnemyControl::d).Field("timer", &EnemyControl::timer);
  t.Field("attackRate", &EnemyControl::attackRate).Field("actTimer", &EnemyControl::actTimer);
  t.Field("attackCD", &EnemyControl::attackCD).Field("status", &EnemyControl::status);
  t.Field("playerNotDead", &EnemyControl::playerNotDead);
}

// ---- calibration ----------------------------------------------------------------------------
void EnemyControl::CalibrateEnemy(const EnemyData& data) {
  auto gm = GameManager::gameManager;
  // Current health lives in the game manager, not here; CalibrateBar reads it back for the slider.
  if (gm) gm->enHP = data.maxHP;
  maxHP = data.maxHP;
  maxSTM = data.maxSTM;
  mvSpeed = data.mvSpeed;
  attackDamage = data.attackDamage;
  attackRange = data.attackRange;
  attackCD = data.attackCD;
  attackRate = data.attackRate;
  skills = data.skills;
  curStamina = data.maxSTM;
  if (gm) {
    player = gm->player;
    Object* playerRoot = player.Get();
    // Taken by position, so the order of the player root's children matters.
    target = playerRoot ? playerRoot->GetChild(2) : nullptr;
  }
  isEnemy = true;
  if (gm) gm->enHP = maxHP;
  bodyPos = object().FindChild("Animated");
  // The camera keeps the enemy in the picture beside the player.
  if (Object* camera = Object::FindWithTag("MainCamera"))
    if (auto* follow = camera->GetComponent<CameraFollow>()) follow->Frame(bodyPos.Get());
  BuildHealthBar();
  CalibrateBar();
  SetupAttackingBody();
}

void EnemyControl::CalibrateBar() {
  Log("Calibrate Bar");
  auto gm = GameManager::gameManager;
  if (Slider* hp = HPbar.Get()) {
    hp->SetMinValue(0);
    hp->SetMaxValue(maxHP);
    hp->SetValue(gm ? gm->enHP : maxHP);
  }
  // The stamina bar starts empty; the next frame shows the real (full) stamina.
  if (Slider* stm = STMbar.Get()) {
    stm->SetMinValue(0);
    stm->SetMaxValue(maxSTM);
    stm->SetValue(0);
  }
}

// ---- behaviour ------------------------------------------------------------------------------
void EnemyControl::OnStart() {}

void EnemyControl::OnFrame() {
  if (isDead || !playerNotDead) return;

  // The enemy regains stamina at half the rate.
  if (curStamina <= maxSTM)
    curStamina += Time::DeltaTime() * regenSTM * 0.5f;
  else
    curStamina = maxSTM;
  if (Slider* stm = STMbar.Get()) stm->SetValue(curStamina);

  Rigidbody* rb = rbody.Get();
  Object* anchor = target.Get();
  // Positive while the enemy is on the player's +x side; without a body or anchor the last value
  // stays.
  if (rb && anchor) d = rb->position().x - anchor->transform().Position().x;

  // Recovery holds the enemy in place but doesn't stop the attack clock: Idle runs there too and
  // adds to timer.
  if (actTimer > attackCD) {
    // With attackRange 1.5 it advances above 1.8, retreats below 1.5 and stands in between.
    if (d > attackRange + kBandWidth) {
      status = "Forward";
      _moving = true;
      _backing = false;
      _idle = false;
    } else if (d < attackRange) {
      status = "Backward";
      _moving = false;
      _backing = true;
      _idle = false;
    } else {
      Idle();
      status = "Idle";
    }
  } else {
    // Counted after Idle(), so an attack started there leaves one frame on the clock.
    Idle();
    status = "Idle";
    actTimer += Time::DeltaTime();
  }
  WriteMovementBools();
}

// With mvSpeed 5 the force is −5 forward and +4 backward; mvSpeed has to exceed 1 for the retreat
// to point toward +x.
void EnemyControl::OnFixedStep() {
  Rigidbody* rb = rbody.Get();
  if (!rb) return;
  if (_moving)
    rb->AddForce({-mvSpeed, 0, 0}, ForceMode::Force);
  else if (_backing)
    rb->AddForce({mvSpeed - 1, 0, 0}, ForceMode::Force);
}

// Walking pauses timer without clearing it: with attackRate 2, 1.5 s of standing before a step
// still counts afterwards.
void EnemyControl::Idle() {
  _idle = true;
  _moving = false;
  _backing = false;
  timer += Time::DeltaTime();
  if (timer > attackRate) Attack();
}

// A refused attempt leaves timer above attackRate, so the next idle frame draws again and may pick
// a cheaper move. Stamina may be spent to exactly 0: 20 left allows a cost of 20 but not 21.
void EnemyControl::Attack() {
  if (skills.empty()) return;
  const SkillData* move = skills[Random::Range(0, static_cast<int>(skills.size()))].get();
  Animator* animator = _animatedAnimator.Get();
  if (!animator || !animator->GetBool("free")) return;
  if (!move || curStamina - move->stamina < 0) return;
  actTimer = 0;
  status = "Attack";
  DoSkill(*move);
  timer = 0;
}

void EnemyControl::DoSkill(const SkillData& skill) {
  Whoosh();
  curStamina -= skill.stamina;
  Animator* animator = _animatedAnimator.Get();
  if (animator) animator->SetBool("free", true);
  Log(skill.assetName);
  if (animator) animator->CrossFade(skill.assetName, skill.transitionTime, 0, skill.offsetTime);
  // The enemy faces −x: the move's push is mirrored.
  PushBody({-skill.force.x, skill.force.y, skill.force.z});
  Object* limb = skill.bodyPath ? object().FindChild(skill.bodyPath->path) : nullptr;
  // A move without a limb path or marker still plays and pushes, but arms nothing.
  activeBody = limb ? limb->GetComponent<AttackingBody>() : nullptr;
  if (AttackingBody* ab = activeBody.Get()) ab->active = true;
  // Disarms whatever the last move armed when it fires, which may be a later move's limb.
  Tween::Sequence()
      .AppendInterval(kStrikeTime)
      .AppendCallback([this] { ResetActiveBody(); })
      .SetLink(&object());
}

// After an accepted strike TargetHit has already cleared the flag, and this changes nothing.
void EnemyControl::ResetActiveBody() {
  if (AttackingBody* ab = activeBody.Get()) ab->active = false;
}

}  // namespace rf
