/*
 * Looks up the record by pool index and serial on every call instead of keeping a pointer, so a
 * handle whose record has ended or been reused finds nothing and its setters change nothing.
 */
#include "runtime/tween/TweenHandle.h"

#include <algorithm>

#include "runtime/core/Object.h"
#include "runtime/tween/TweenRecord.h"
#include "runtime/tween/TweenSystem.h"

namespace rf {

TweenHandle::TweenHandle(const TweenRecord* r) {
  if (r) {
    index_ = r->index;
    serial_ = r->serial;
  }
}

TweenRecord* TweenHandle::Record() const {
  const TweenSystem* s = TweenSystem::Current();
  return s ? s->Resolve(index_, serial_) : nullptr;
}

bool TweenHandle::IsActive() const { return Record() != nullptr; }

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (TweenRecord* r = Record()) {
    r->delay = std::max(0.0f, seconds);  // also turns NaN into 0
    // A member's delay is part of its length, so every sequence around it must be laid out again.
    if (r->owner) TweenSystem::MarkLayoutDirty(r->owner);
  }
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (TweenRecord* r = Record()) r->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (TweenRecord* r = Record()) r->onComplete = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::SetLink(Object* object) {
  if (TweenRecord* r = Record()) {
    r->link = object;
    // Tells "never linked" from "linked object is gone", since both leave link reading null.
    r->hasLink = object != nullptr;
  }
  return *this;
}

void TweenHandle::Kill() {
  if (TweenRecord* r = Record()) TweenSystem::Kill(*r);
}

}  // namespace rf
