#pragma once
// The duel enemy: an ActorControl with its own behaviour. It keeps a preferred distance to the
// player along x, stands between moves, and starts a random move (SkillData) once it has idled
// long enough, the animation is free and its stamina suffices. The ladder calibrates it from
// its EnemyData when it spawns.
#include <memory>
#include <string>

#include "duel/ActorControl.h"

namespace rf {

class EnemyData;

class EnemyControl : public ActorControl {
  RF_COMPONENT(EnemyControl)
 public:
  Ref<Object> player;        // the player's fighter root (set by calibration)
  float attackRange = 0;     // near edge of the preferred distance band, metres
  float d = 0;               // x distance to the player measured in the last frame
  float timer = 0;           // seconds idled since the last attack
  float attackRate = 0;      // idling seconds before an attack is tried
  float actTimer = 0;        // seconds since the last attack, counted while recovering
  float attackCD = 0;        // seconds of standing after an attack
  std::string status;        // last frame's state: "Forward", "Backward", "Idle" or "Attack"
  bool playerNotDead = true; // cleared when the player is beaten: the enemy stops acting

  // Width of the band beyond attackRange in which the enemy holds its ground, metres.
  static constexpr float kBandWidth = 0.3f;
  // Seconds a move's limb stays armed.
  static constexpr float kStrikeTime = 0.85f;

  static void Describe(TypeBuilder<EnemyControl>& t);

  // Takes the statistics and moves from the record, finds the player, builds the bar and finds
  // the striking markers.
  void CalibrateEnemy(const EnemyData& data);

  // Nothing: the ladder calibrates the enemy instead.
  void OnStart() override;
  // The behaviour: stamina, distance keeping, idling and attacks.
  void OnFrame() override;
  // The walking force, toward −x when moving forward.
  void OnFixedStep() override;

 private:
  void CalibrateBar();
  void Idle();
  void Attack();
  void DoSkill(const SkillData& skill);
  void ResetActiveBody();

  Ref<Object> target;            // the player's body anchor (child 2 of its root)
  Ref<AttackingBody> activeBody; // the marker armed by the last move
};

}  // namespace rf
