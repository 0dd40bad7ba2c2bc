#pragma once
// The sandbox's cannon: fires a ball from its spawn point every `_timeInterval` seconds,
// copying the ball template until `_maxCannonBalls` are out and then reusing the oldest.
// Each shot is traced as "cannonShot" (the ball's number, where it left and how fast).
#include <memory>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Rigidbody;
class Template;

class Cannon : public Component {
  RF_COMPONENT(Cannon)
 public:
  std::shared_ptr<const Template> _cannonBallPrefab;  // the ball: a template with a rigid body
  Ref<Object> _spawnPoint;                // where and in which direction balls leave
  float _launchForce = 100;               // impulse (N*s) along the spawn point's forward
  float _timeInterval = 3;                // seconds between shots
  int _maxCannonBalls = 5;                // balls before the oldest is reused
  int _cannonBallSolverIterations = 8;    // set on each new ball
  int _cannonBallVelSolverIterations = 8;
  float timer = 0;                        // seconds since the last shot

  static void Describe(TypeBuilder<Cannon>& t);

  // The balls in firing order, oldest first.
  size_t BallCount() const { return balls_.size(); }
  Rigidbody* Ball(size_t i) const;
  // Shots fired so far.
  long long Shots() const { return shots_; }

  void OnStart() override;
  void OnFrame() override;

 private:
  struct Shot {
    Ref<Rigidbody> body;
    int number = 0;  // 1 for the first ball made
  };
  // Takes the ball for the next shot and puts it at the back of the queue; false when there
  // is none to take.
  bool TakeBall(Shot& out);
  // A new copy of the template at the spawn point; false (logged) when it has no rigid body.
  bool MakeBall(Shot& out);
  void Fire();

  // The queue as a ring that grows to _maxCannonBalls: the oldest ball is at oldest_.
  std::vector<Shot> balls_;
  size_t oldest_ = 0;
  int made_ = 0;
  long long shots_ = 0;
  bool cannotFire_ = false;
};

}  // namespace rf
