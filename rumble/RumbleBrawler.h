#pragma once
// An enemy of the rumble that fights back, on the fighter's root beside its body: it walks its
// carrier up to the player's fighter the way the stick moves the player's (round to its side when
// the player faces another enemy), keeps it faced
// through its set-up's target, and throws straight and strong punches with wind-ups through
// the body's own punch operations, the ones the player's touches call. Its pace and accuracy
// rise with the rumble level. Without it (or disabled) an enemy keeps its set-up's plain auto
// punch.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class RagdollSystem;
class Rigidbody;

class RumbleBrawler : public Component {
  RF_COMPONENT(RumbleBrawler)
 public:
  // Within this many metres of its post it stands; within the wider band it may punch.
  static constexpr float kSteadyBand = 0.05f;
  static constexpr float kPlaceBand = 0.3f;
  // The share of its carrier's ground speed kept from one physics step to the next.
  static constexpr float kSettle = 0.85f;
  // Degrees round the target it heads for at a time when its post lies farther round.
  static constexpr float kRoundStep = 30;


  Ref<Object> target;           // whom it fights; empty: the rumble's player on the first frame
  float walkSpeed = 1.2f;       // m/s of its carrier while closing in
  float reach = 0.9f;           // m between the roots from which its punches land
  float punchInterval = 1.6f;   // game seconds between punches on the first level
  float windUp = 0.4f;          // game seconds a strong punch is held wound up
  float strongChance = 0.3f;    // share of strong punches
  float accuracy = 0.6f;        // chance a punch waits until it is at its post within reach
  float flankAngle = 80;        // degrees round from the face of a target that faces another
  float pacePerLevel = 0.25f;   // each level shortens the interval by this share of its pace
  float accuracyPerLevel = 0.1f;  // and adds this much accuracy (up to 1)

  static void Describe(TypeBuilder<RumbleBrawler>& t);

  // The interval and accuracy at the level being played (0-based).
  float IntervalAt(int level) const;
  float AccuracyAt(int level) const;

  void OnStart() override;
  void OnFrame() override;
  void OnFixedStep() override;

 private:
  // True while both fighters stand and the target is known.
  bool Fighting() const;
  // The horizontal vector from the own root to the target's.
  Vec3 ToTarget() const;
  // Where it fights from: at its reach from the target, before it when the target faces it,
  // else round to its side by flankAngle.
  Vec3 Post() const;
  // Where it walks toward its post from: the post itself, or a step round the target at its reach.
  Vec3 Waypoint(Vec3 post) const;
  void Throw();

  Ref<RagdollSystem> body;
  Ref<RagdollSystem> targetBody;
  Ref<Rigidbody> carrier;
  float interval = 0;     // this level's punch interval
  float aim = 0;          // this level's accuracy
  float sincePunch = 0;   // game seconds since the last punch (or the start)
  int wound = 0;          // -1 left or 1 right hand wound up for a strong punch, 0 none
  float woundFor = 0;     // game seconds the wind-up has been held
  bool waitForReach = true;  // the next punch waits until it is at its post
  bool inPlace = false;      // near its post, as of the last physics step
};

}  // namespace rf
