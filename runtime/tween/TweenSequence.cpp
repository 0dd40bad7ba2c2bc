/*
 * Builds a sequence's timeline, one entry per call, all through Add. Add takes a tween over from
 * the top level and marks the layout stale; start times are worked out later, when the sequence is
 * stepped or its length is needed.
 */
#include "runtime/tween/TweenSequence.h"

#include <algorithm>

#include "runtime/tween/TweenRecord.h"
#include "runtime/tween/TweenSystem.h"

namespace rf {

TweenSequence& TweenSequence::Add(int type, TweenHandle tween, float seconds,
                                  std::function<void()> callback) {
  TweenRecord* s = Record();
  if (!s || s->kind != TweenKind::Sequence) return *this;
  SequenceEntry e;
  e.type = static_cast<SequenceEntry::Type>(type);
  if (e.type == SequenceEntry::Type::Append || e.type == SequenceEntry::Type::Join) {
    TweenRecord* child = tween.Record();
    if (!child || child->owner) return *this;  // finished, or already in a sequence
    for (const TweenRecord* a = s; a; a = a->owner)
      if (a == child) return *this;  // a sequence cannot contain itself
    // With an owner set, Update no longer advances the child itself and drops it from the active
    // list; it is released with the sequence.
    child->owner = s;
    child->elapsed = 0;
    // Makes the child read its start value again when its turn comes.
    child->started = false;
    e.child = child;
  }
  e.seconds = std::max(0.0f, seconds);
  e.callback = std::move(callback);
  s->entries.push_back(std::move(e));
  // Enclosing sequences are marked too, as their lengths include this one.
  TweenSystem::MarkLayoutDirty(s);
  return *this;
}

TweenSequence& TweenSequence::Append(TweenHandle tween) {
  return Add(static_cast<int>(SequenceEntry::Type::Append), tween, 0, nullptr);
}

TweenSequence& TweenSequence::Join(TweenHandle tween) {
  return Add(static_cast<int>(SequenceEntry::Type::Join), tween, 0, nullptr);
}

// After a 0.2 s append, an interval of 0.1 makes the next entry start at 0.3 s.
TweenSequence& TweenSequence::AppendInterval(float seconds) {
  return Add(static_cast<int>(SequenceEntry::Type::Interval), {}, seconds, nullptr);
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
  return Add(static_cast<int>(SequenceEntry::Type::Callback), {}, 0, std::move(callback));
}

}  // namespace rf
