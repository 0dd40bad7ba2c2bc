#pragma once
// The hit receiver on a duel fighter's body. When an armed striking marker of the other side
// touches it, it rolls the outcome with the player's chances (a normal or critical hit on the
// enemy; a dodge, block or hit on the player), pushes the struck fighter, has the match manager
// book the damage, updates the health bar, and makes the fighter flinch in a brief dip of game
// speed, or runs the defeat with its slow motion.
//
// A fighter carries a receiver on each part of its body, so strikes land wherever they touch,
// but the fighter has one window: all its receivers share the counters of the first one (the
// window), which accepts at most one strike per second of game time for the whole body.
//
// The game speed is one global value, so at most one time-scale tween runs at a time: a new
// dip, slow motion or return to normal speed replaces the one running and starts from the
// current speed. What follows a dip (the muscles' recovery, the beaten enemy's clean-up, the
// return to normal speed) runs on its own timer of the dip's length, so replacing a dip never
// loses those steps.
#include <string>
#include <string_view>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class AttackingBody;
class PuppetController;
class Slider;

class TargetHit : public Component {
  RF_COMPONENT(TargetHit)
 private:
  float counterEn = 0;  // game seconds since the last accepted strike of the player's limbs
  float counterPl = 0;  // game seconds since the last accepted, undodged strike of the enemy's

 public:
  std::string _tag;     // the striking side accepted: "Player" on the enemy, "Enemy" on the player
  Ref<Slider> health;   // nothing reads it

  // Game seconds a receiver waits after an accepted strike (and after creation).
  static constexpr float kCooldown = 1;

  static void Describe(TypeBuilder<TargetHit>& t);

  // Advances both counters by the frame's game time.
  void OnFrame() override;
  // Strike resolution for a contact of another fighter's limb.
  void OnContactBegin(const Collision& collision) override;

  // Strike resolution for a limb object (the object carrying the limb's rigid body) touching
  // this receiver; what OnContactBegin does once it knows the other object.
  void ResolveStrike(Object& other);

  // The receiver whose counters this fighter's receivers share: the first one below the
  // fighter's controller (or below the topmost object, for a body without a controller).
  TargetHit& Window();

 private:
  void EnemyIsHit();
  void EnemyIsCritHit();
  void PlayerIsHit();
  void PlayerBlocking();
  void PlayerEvading();
  void HitEnemy(bool crit);
  void HitPlayer(bool block);
  void BeingHit(PuppetController* pm);
  void EnemyDefeat(PuppetController* pm);
  void PlayerDefeat(PuppetController* pm);
  void StopSlowmo();
  void ShowAds();
  void StopShaking();
  // Replaces the running time-scale tween with one to `target` over `duration` game seconds.
  static void TweenTimeScale(float target, float duration);

  Ref<TargetHit> window_;  // found on first use
};

}  // namespace rf
