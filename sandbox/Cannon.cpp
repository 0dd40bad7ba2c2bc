#include "sandbox/Cannon.h"

#include <algorithm>

#include "runtime/core/Content.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {

namespace {
nlohmann::json Json3(Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }
}  // namespace

void Cannon::Describe(TypeBuilder<Cannon>& t) {
  t.Field("_cannonBallPrefab", &Cannon::_cannonBallPrefab)
      .Field("_spawnPoint", &Cannon::_spawnPoint)
      .Field("_launchForce", &Cannon::_launchForce)
      .Field("_timeInterval", &Cannon::_timeInterval)
      .Field("_maxCannonBalls", &Cannon::_maxCannonBalls)
      .Field("_cannonBallSolverIterations", &Cannon::_cannonBallSolverIterations, Range{1, 255})
      .Field("_cannonBallVelSolverIterations", &Cannon::_cannonBallVelSolverIterations, Range{1, 255})
      .Field("timer", &Cannon::timer);
}

Rigidbody* Cannon::Ball(size_t i) const {
  if (i >= balls_.size()) return nullptr;
  return balls_[(oldest_ + i) % balls_.size()].body.Get();
}

void Cannon::OnStart() {
  // A queue that can never hold a ball would take one from an empty queue: hold one.
  if (_maxCannonBalls < 1) {
    Log("Cannon on '" + object().name + "': _maxCannonBalls is " + std::to_string(_maxCannonBalls) +
        "; using 1");
    _maxCannonBalls = 1;
  }
  if (!_cannonBallPrefab || !_spawnPoint) {
    Log(std::string("Cannon on '") + object().name + "': no " + (!_cannonBallPrefab ? "_cannonBallPrefab" : "_spawnPoint") +
        "; it does not fire");
    cannotFire_ = true;
  }
}

void Cannon::OnFrame() {
  if (timer < _timeInterval) {
    timer += Time::DeltaTime();
    return;
  }
  Fire();
  timer = 0;
}

bool Cannon::MakeBall(Shot& out) {
  const Object* spawn = _spawnPoint.Get();
  Object* copy = Object::Instantiate(*_cannonBallPrefab, spawn->transform().Position(), spawn->transform().Rotation());
  auto* body = copy ? copy->GetComponent<Rigidbody>() : nullptr;
  if (!body) {
    Log("Cannon on '" + object().name + "': the ball template has no Rigidbody; it does not fire");
    if (copy) Object::Destroy(copy);
    cannotFire_ = true;
    return false;
  }
  body->SetSolverIterations(_cannonBallSolverIterations);
  body->SetSolverVelocityIterations(_cannonBallVelSolverIterations);
  out = {body, ++made_};
  return true;
}

bool Cannon::TakeBall(Shot& out) {
  // Filling up: a new ball at the back.
  if (balls_.size() < static_cast<size_t>(_maxCannonBalls)) {
    if (!MakeBall(out)) return false;
    balls_.push_back(out);
    return true;
  }
  // Full: the oldest leaves the front and comes back at the back, which in the ring is the
  // same slot. One destroyed meanwhile (by a script, a kill zone) is made anew in its place.
  Shot& slot = balls_[oldest_];
  oldest_ = (oldest_ + 1) % balls_.size();
  if (!slot.body && !MakeBall(slot)) return false;
  out = slot;
  return true;
}

void Cannon::Fire() {
  if (cannotFire_ || !_spawnPoint) return;
  Shot shot;
  if (!TakeBall(shot)) return;
  Rigidbody* body = shot.body.Get();
  const Transform& spawn = _spawnPoint->transform();
  const Vec3 at = spawn.Position();
  const Quat rotation = spawn.Rotation();
  // Stopped and put at the spawn point without travel, so a reused ball never sweeps
  // through the scene on its way back.
  body->SetAngularVelocity(Vec3(0));
  body->SetVelocity(Vec3(0));
  body->transform().SetPosition(at);
  body->transform().SetRotation(rotation);
  body->AddForce(spawn.Forward() * _launchForce, ForceMode::Impulse);
  ++shots_;
  if (Trace::Enabled())
    Trace::Emit("cannonShot", {{"object", object().name}, {"ball", shot.number}, {"position", Json3(at)},
                               {"velocity", Json3(body->velocity())}});
}

}  // namespace rf
