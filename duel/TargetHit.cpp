#include "duel/TargetHit.h"

#include "duel/ActorControl.h"
#include "duel/AttackingBody.h"
#include "duel/Contact.h"
#include "duel/EnemyControl.h"
#include "duel/HitFlash.h"
#include "duel/MusclesControl.h"
#include "match/GameManager.h"
#include "match/KnockOutText.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/puppet/PuppetController.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Slider.h"
#include "services/AudioManager.h"
#include "services/PlayerSettings.h"
#include "services/CameraFollow.h"

namespace rf {

namespace {

// The one time-scale tween that may run.
TweenHandle gTimeScaleTween;

void EmitStrike(std::string_view outcome, std::string_view by) {
  if (!Trace::Enabled()) return;
  auto gm = GameManager::gameManager;
  Trace::Emit("strike", {{"outcome", outcome},
                         {"by", by},
                         {"plHP", gm ? gm->plHP : 0.0f},
                         {"enHP", gm ? gm->enHP : 0.0f}});
}

void PushTargetRoot(PuppetController* pm, Vec3 velocityChange) {
  if (!pm) return;
  if (Rigidbody* body = pm->TargetRootBody()) body->AddForce(velocityChange, ForceMode::VelocityChange);
}

MusclesControl* MusclesOf(PuppetController* pm) {
  return pm ? pm->object().Root()->GetComponent<MusclesControl>() : nullptr;
}

// Muscles limp, and nothing pins them again.
void Slacken(PuppetController* pm) {
  if (MusclesControl* muscles = MusclesOf(pm)) muscles->Dead();
  if (!pm) return;
  pm->muscleSpring = 0;
  pm->muscleDamper = 0;
  pm->state = PuppetState::Dead;
}

// A fighter is beaten once. Its receiver still resolves strikes on the fallen body (the
// enemy may walk on into it with a limb still armed), but a second defeat would stop the
// game's running tweens again (the end-of-run screens' fades among them) and book the
// game over or the win a second time.
bool Beaten(const PuppetController* pm) { return pm && pm->state == PuppetState::Dead; }

void PlayHit() {
  if (auto audio = AudioManager::audioManager) audio->PlayHit();
}

// What the player sees of a landed blow: the struck fighter flashes; a critical one shakes
// the camera.
void ShowBlow(PuppetController* pm, bool shake) {
  if (pm && pm->object().parent()) HitFlash::On(*pm->object().parent());
  if (!shake) return;
  if (Object* camera = Object::FindWithTag("MainCamera"))
    if (auto* follow = camera->GetComponent<CameraFollow>()) follow->Shake(0.09f, 0.3f);
}

void CallKnockOut() {
  if (KnockOutText* call = KnockOutText::knockOut) call->Show();
}

}  // namespace

void TargetHit::Describe(TypeBuilder<TargetHit>& t) {
  t.Field("_tag", &TargetHit::_tag).Field("health", &TargetHit::health);
}

void TargetHit::TweenTimeScale(float target, float duration) {
  gTimeScaleTween.Kill();
  gTimeScaleTween = Tween::To([] { return Time::TimeScale(); }, [](float v) { Time::SetTimeScale(v); },
                              target, duration)
                        .SetEase(Ease::InQuad);
}

void TargetHit::OnFrame() {
  const float dt = Time::DeltaTime();
  counterEn += dt;
  counterPl += dt;
}

// ---- resolution -----------------------------------------------------------------------------
void TargetHit::OnContactBegin(const Collision& collision) { ResolveStrike(duel::OtherObject(collision)); }

TargetHit& TargetHit::Window() {
  if (TargetHit* w = window_.Get()) return *w;
  // The fighter is the object of its controller; a receiver without one stands for a body alone.
  ActorControl* fighter = object().GetComponentInParent<ActorControl>();
  Object& body = fighter ? fighter->object() : *object().Root();
  TargetHit* first = body.GetComponentInChildren<TargetHit>(true);
  window_ = first ? first : this;
  return *window_;
}

void TargetHit::ResolveStrike(Object& other) {
  if (other.tag != _tag) return;
  AttackingBody* marker = other.GetComponent<AttackingBody>();
  if (!marker) return;
  auto gm = GameManager::gameManager;
  if (!gm) return;
  ActorControl* playerControl = gm->playerControl.Get();
  if (!playerControl) return;

  TargetHit& window = Window();
  if (_tag == "Player" && window.counterEn > kCooldown && marker->active) {
    const float r = Random::Value();
    marker->active = false;
    if (r < playerControl->counterRate)
      EnemyIsCritHit();
    else
      EnemyIsHit();
  }
  if (_tag == "Enemy" && marker->active && window.counterPl > kCooldown) {
    const float r1 = Random::Value();
    if (r1 < playerControl->evasionRate) {
      marker->active = false;
      PlayerEvading();
      return;
    }
    const float r2 = Random::Value();
    marker->active = false;
    if (r2 < playerControl->blockRate)
      PlayerBlocking();
    else
      PlayerIsHit();
  }
}

void TargetHit::EnemyIsHit() { HitEnemy(false); }
void TargetHit::EnemyIsCritHit() { HitEnemy(true); }
void TargetHit::PlayerIsHit() { HitPlayer(false); }
void TargetHit::PlayerBlocking() { HitPlayer(true); }

void TargetHit::PlayerEvading() {
  auto gm = GameManager::gameManager;
  if (gm) gm->PlayerEvading();
  EmitStrike("dodge", "Enemy");
}

void TargetHit::HitEnemy(bool crit) {
  auto gm = GameManager::gameManager;
  Log("Enemy is hit");
  PlayHit();
  PuppetController* pm = gm->puppetEnemy.Get();
  // Away from the player and up.
  PushTargetRoot(pm, {3, 1, 0});
  ShowBlow(pm, crit);
  if (crit)
    gm->EnemyCritHit();
  else
    gm->EnemyHit();
  if (EnemyControl* enemy = gm->enemyControl.Get())
    if (Slider* bar = enemy->HPbar.Get()) bar->SetValue(gm->enHP);
  EmitStrike(crit ? "crit" : "hit", "Player");
  if (gm->enHP <= 0) {
    if (!Beaten(pm)) EnemyDefeat(pm);
  } else {
    BeingHit(pm);
  }
  Window().counterEn = 0;
}

void TargetHit::HitPlayer(bool block) {
  auto gm = GameManager::gameManager;
  PlayHit();
  PuppetController* pm = gm->puppetPlayer.Get();
  PushTargetRoot(pm, {-3, 1, 0});
  ShowBlow(pm, false);
  // A block costs half the damage; it pushes, flinches and can defeat like a hit.
  if (block)
    gm->PlayerBlocking();
  else
    gm->PlayerHit();
  if (ActorControl* own = object().GetComponentInParent<ActorControl>())
    if (Slider* bar = own->HPbar.Get()) bar->SetValue(gm->plHP);
  EmitStrike(block ? "block" : "hit", "Enemy");
  PlayerSettings::Buzz(PlayerSettings::kHitTakenPulse);
  if (gm->plHP <= 0) {
    if (!Beaten(pm)) PlayerDefeat(pm);
  } else {
    BeingHit(pm);
  }
  Window().counterPl = 0;
}

// ---- flinch and defeat ----------------------------------------------------------------------
void TargetHit::BeingHit(PuppetController* pm) {
  if (auto audio = AudioManager::audioManager) audio->PlayScream();
  MusclesControl* muscles = MusclesOf(pm);
  if (muscles) muscles->Loose();
  constexpr float kDip = 0.1f;
  TweenTimeScale(0.85f, kDip);
  // When the dip has reached its depth: the muscles pin back and the game speed returns.
  if (muscles)
    Tween::Delay(kDip, [muscles] { muscles->Recover(); }).SetLink(&muscles->object());
  Tween::Delay(kDip, [] { TweenTimeScale(1, 0.5f); });
}

void TargetHit::EnemyDefeat(PuppetController* pm) {
  if (Trace::Enabled()) Trace::Emit("death", {{"who", "Enemy"}});
  PlayerSettings::Buzz(PlayerSettings::kFinishingBlowPulse);
  Slacken(pm);
  constexpr float kDip = 0.2f;
  TweenTimeScale(0.25f, kDip);
  // Once the slow motion is at its depth: the body stops colliding, the puppet goes a second
  // later, the enemy stops acting and the game speed returns. The puppet's part is linked to
  // the puppet; the rest must happen even without it.
  if (pm) {
    Ref<PuppetController> puppet = pm;
    Tween::Delay(kDip, [puppet] {
      PuppetController* p = puppet.Get();
      if (!p) return;
      if (Object* body = p->targetRoot.Get())
        if (auto* box = body->GetComponent<BoxCollider>()) box->SetEnabled(false);
      Object::Destroy(&p->object(), 1);
    }).SetLink(&pm->object());
  }
  Ref<TargetHit> self = this;
  Tween::Delay(kDip, [self] {
    if (auto gm = GameManager::gameManager)
      if (EnemyControl* enemy = gm->enemyControl.Get()) enemy->isDead = true;
    if (self)
      self->StopSlowmo();
    else
      TweenTimeScale(1, 0.5f);
  });
  if (auto audio = AudioManager::audioManager) audio->PlayDead();
  CallKnockOut();
  if (EnemyControl* enemy = object().GetComponentInParent<EnemyControl>())
    if (Object* bar = enemy->healthBar.Get()) bar->SetActive(false);
  if (auto gm = GameManager::gameManager) gm->CompleteLevel();
}

void TargetHit::PlayerDefeat(PuppetController* pm) {
  if (Trace::Enabled()) Trace::Emit("death", {{"who", "Player"}});
  PlayerSettings::Buzz(PlayerSettings::kFinishingBlowPulse);
  auto gm = GameManager::gameManager;
  if (EnemyControl* enemy = gm->enemyControl.Get()) enemy->playerNotDead = false;
  Slacken(pm);
  constexpr float kDip = 0.1f;
  TweenTimeScale(0.25f, kDip);
  Ref<TargetHit> self = this;
  Tween::Delay(kDip, [self] {
    if (self)
      self->StopSlowmo();
    else
      TweenTimeScale(1, 0.5f);
  });
  if (auto audio = AudioManager::audioManager) audio->PlayDead();
  CallKnockOut();
  if (ActorControl* own = object().GetComponentInParent<ActorControl>())
    if (Object* bar = own->healthBar.Get()) bar->SetActive(false);
  gm->Restart();
}

void TargetHit::StopSlowmo() {
  TweenTimeScale(1, 0.5f);
  Ref<TargetHit> self = this;
  gTimeScaleTween.OnComplete([self] {
    if (self) self->ShowAds();
  });
}

void TargetHit::ShowAds() {}

void TargetHit::StopShaking() { TweenTimeScale(1, 0.25f); }

}  // namespace rf
