#pragma once
// Handles to running tweens. A handle is a small value; it reads as empty (IsActive() false)
// once its tween completed, was killed or ended with its object, and every call on an empty
// handle does nothing.
#include <cstdint>
#include <functional>

#include "runtime/tween/Ease.h"

namespace rf {

class Object;
struct TweenRecord;

class TweenHandle {
 public:
  TweenHandle() = default;

  // True while the tween runs (or waits for its delay or its turn in a sequence).
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }

  // Game seconds before it starts; its start value is read when it starts. Inside a sequence the
  // delay pushes back its own start and everything after it.
  TweenHandle& SetDelay(float seconds);
  // Its easing curve (quadratic ease-out when never set). Ignored by sequences and timers.
  TweenHandle& SetEase(Ease ease);
  // Runs once, during the tween update of the frame in which it completes. Replaces an earlier one.
  TweenHandle& OnComplete(std::function<void()> callback);
  // Ends the tween quietly (no completion) once this object is destroyed; null removes the link.
  TweenHandle& SetLink(Object* object);
  // Stops it where it is, without completing it.
  void Kill();

 protected:
  friend class Tween;
  friend class TweenSequence;
  TweenHandle(uint32_t index, uint64_t serial) : index_(index), serial_(serial) {}
  explicit TweenHandle(const TweenRecord* r);
  TweenRecord* Record() const;

  uint32_t index_ = 0;
  uint64_t serial_ = 0;  // 0: empty
};

}  // namespace rf
