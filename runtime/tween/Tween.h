#pragma once
// The game's way into the value-tweening service. Every tween starts at once (after its delay),
// reads its start value when it starts, advances once per frame by the frame's scaled time, and
// runs its completion during the frame's tween update:
//
//   Tween::Move(hand, punchPoint, 0.1f).OnComplete([this] { ... });
//   Tween::To([] { return Time::TimeScale(); }, [](float v) { Time::SetTimeScale(v); }, 0.85f, 0.1f)
//       .SetEase(Ease::InQuad);
//   Tween::To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1, 0.5f)
//       .SetLink(&g->object());  // a group fade ends quietly with its object
//   Tween::Sequence().AppendInterval(0.85f).AppendCallback([this] { ResetActiveBody(); });
//
// Object tweens end quietly when their object is destroyed. A getter/setter tween that touches a
// component must be linked to the component's object for the same protection.
#include <cstddef>
#include <functional>

#include "runtime/core/Math.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/TweenHandle.h"
#include "runtime/tween/TweenSequence.h"

namespace rf {

class Object;

class Tween {
 public:
  // Tweens a float from getter() to end over duration game seconds, writing through setter.
  static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float end,
                        float duration);
  // Tweens an object's world position.
  static TweenHandle Move(Object* object, Vec3 target, float duration);
  // Tweens only the x of an object's world position.
  static TweenHandle MoveX(Object* object, float x, float duration);
  // Tweens an object's position relative to its parent.
  static TweenHandle MoveLocal(Object* object, Vec3 target, float duration);
  // Tweens an object's local scale.
  static TweenHandle Scale(Object* object, Vec3 target, float duration);
  // A zero-length tween that starts after `seconds`: the callback runs when they have passed.
  static TweenHandle Delay(float seconds, std::function<void()> callback);
  // An empty sequence; fill it with Append, Join, AppendInterval and AppendCallback.
  static TweenSequence Sequence();
  // Stops every running tween of the game without completing it (safe inside tween callbacks).
  static void KillAll();
  // Top-level tweens, sequences and timers still running.
  static size_t RunningCount();
};

}  // namespace rf
