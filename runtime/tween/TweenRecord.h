#pragma once
// The pooled state of one tween, sequence or timer. Internal to the tween module: game code holds
// TweenHandle values, never records.
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/core/Handle.h"
#include "runtime/core/Math.h"
#include "runtime/tween/Ease.h"

namespace rf {

class Object;
struct TweenRecord;

enum class TweenKind : uint8_t { Float, Position, PositionX, LocalPosition, Scale, Timer, Sequence };
enum class TweenState : uint8_t { Free, Running, Completed, Killed };

// One step of a sequence's timeline.
struct SequenceEntry {
  enum class Type : uint8_t { Append, Join, Interval, Callback };
  Type type = Type::Append;
  TweenRecord* child = nullptr;    // Append, Join
  float seconds = 0;               // Interval
  std::function<void()> callback;  // Callback
  double at = 0;                   // start on the sequence's clock, set by the layout
  bool done = false;
};

struct TweenRecord {
  uint64_t serial = 0;  // matches the handles made for this use of the record
  uint32_t index = 0;   // position in the pool
  TweenState state = TweenState::Free;
  TweenKind kind = TweenKind::Timer;
  Ease ease = Ease::OutQuad;
  bool started = false;      // start value captured
  bool hasLink = false;      // ends quietly once `link` is gone
  bool layoutDirty = false;  // sequence: entries or a child's delay changed
  long long bornFrame = 0;   // frame of creation; the tween first advances in the next one
  double elapsed = 0;        // game seconds on its own clock, delay included
  float delay = 0;
  float duration = 0;
  Vec3 from{0, 0, 0};
  Vec3 to{0, 0, 0};
  Ref<Object> target;  // object tweens: the object moved or scaled
  Ref<Object> link;
  TweenRecord* owner = nullptr;  // the sequence that plays it, if any
  std::function<float()> getter;
  std::function<void(float)> setter;
  std::function<void()> onComplete;
  std::vector<SequenceEntry> entries;  // sequence timeline
  double total = 0;                    // sequence: laid-out length in seconds
};

}  // namespace rf
