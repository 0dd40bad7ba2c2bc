/*
 * Creates tweens by taking a record from the live TweenSystem, filling in its kind, length and end
 * value, and returning a handle to it. Nothing moves here: the system first steps the record in
 * the next frame, and its start value is read only once its delay has passed. A null object gives
 * an empty handle.
 */
#include "runtime/tween/Tween.h"

#include <algorithm>
#include <cassert>

#include "runtime/core/Object.h"
#include "runtime/tween/TweenRecord.h"
#include "runtime/tween/TweenSystem.h"

namespace rf {
namespace {

TweenRecord* Begin(TweenKind kind, float duration) {
  TweenSystem* s = TweenSystem::Current();
  assert(s && "tweens need a TweenSystem in the engine");
  if (!s) return nullptr;
  TweenRecord* r = s->Acquire();
  r->kind = kind;
  r->duration = std::max(0.0f, duration);  // also turns NaN into 0
  return r;
}

// Checks the object before Begin, because an acquired record is already running and counted.
TweenRecord* ObjectTween(TweenKind kind, Object* object, Vec3 target, float duration) {
  if (!object) return nullptr;
  TweenRecord* r = Begin(kind, duration);
  if (!r) return nullptr;
  r->target = object;
  r->to = target;
  return r;
}

}  // namespace

TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                      float duration) {
  TweenRecord* r = Begin(TweenKind::Float, duration);
  if (!r) return {};
  r->getter = std::move(getter);
  r->setter = std::move(setter);
  // A float tween uses only x, the component that Capture and Apply read for this kind.
  r->to.x = end;
  return TweenHandle(r);
}

TweenHandle Tween::Move(Object* object, Vec3 target, float duration) {
  return TweenHandle(ObjectTween(TweenKind::Position, object, target, duration));
}

TweenHandle Tween::MoveX(Object* object, float x, float duration) {
  // The zeros are never written: Apply keeps the object's current y and z for this kind.
  return TweenHandle(ObjectTween(TweenKind::PositionX, object, Vec3(x, 0, 0), duration));
}

TweenHandle Tween::MoveLocal(Object* object, Vec3 target, float duration) {
  return TweenHandle(ObjectTween(TweenKind::LocalPosition, object, target, duration));
}

TweenHandle Tween::Scale(Object* object, Vec3 target, float duration) {
  return TweenHandle(ObjectTween(TweenKind::Scale, object, target, duration));
}

TweenHandle Tween::Delay(float seconds, std::function<void()> callback) {
  // With duration 0 the timer completes in the first step that reaches its delay.
  TweenRecord* r = Begin(TweenKind::Timer, 0);
  if (!r) return {};
  r->delay = std::max(0.0f, seconds);
  r->onComplete = std::move(callback);
  return TweenHandle(r);
}

TweenSequence Tween::Sequence() {
  TweenRecord* r = Begin(TweenKind::Sequence, 0);
  if (!r) return {};
  return TweenSequence(r);
}

// Only marks records as killed; they go back to the pool at the end of an update.
void Tween::KillAll() {
  if (TweenSystem* s = TweenSystem::Current()) s->KillAll();
}

size_t Tween::RunningCount() {
  const TweenSystem* s = TweenSystem::Current();
  return s ? s->RunningCount() : 0;
}

}  // namespace rf
