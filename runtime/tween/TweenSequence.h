#pragma once
// A timeline of tweens, intervals and callbacks played as one tween. Build it right after
// Tween::Sequence(); it starts with the next frame like any tween. A member tween whose object
// is destroyed ends quietly and the sequence goes on; killing the sequence kills its members.
#include <functional>

#include "runtime/tween/TweenHandle.h"

namespace rf {

class TweenSequence : public TweenHandle {
 public:
  TweenSequence() = default;

  // Plays the tween after everything appended so far. The tween leaves the top level and runs
  // only as part of this sequence.
  TweenSequence& Append(TweenHandle tween);
  // Plays the tween alongside the last appended one (from the sequence's start if none).
  TweenSequence& Join(TweenHandle tween);
  // Waits this many game seconds before whatever is appended next.
  TweenSequence& AppendInterval(float seconds);
  // Calls back once everything appended so far has played.
  TweenSequence& AppendCallback(std::function<void()> callback);

  TweenSequence& SetDelay(float seconds) {
    TweenHandle::SetDelay(seconds);
    return *this;
  }
  TweenSequence& OnComplete(std::function<void()> callback) {
    TweenHandle::OnComplete(std::move(callback));
    return *this;
  }
  TweenSequence& SetLink(Object* object) {
    TweenHandle::SetLink(object);
    return *this;
  }

 private:
  friend class Tween;
  explicit TweenSequence(const TweenRecord* r) : TweenHandle(r) {}
  TweenSequence& Add(int type, TweenHandle tween, float seconds, std::function<void()> callback);
};

}  // namespace rf
