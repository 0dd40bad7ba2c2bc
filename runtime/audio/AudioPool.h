#pragma once
// Choosing a source from a pool: the first one that is not playing, or, when every one is
// busy, the last one (which then stacks the new sound on what it plays).
#include <cstddef>

namespace rf {

// Which source of a pool to play on.
struct PoolPick {
  int index = -1;     // -1 only for an empty pool
  bool free = false;  // false when every source was busy and the last one was taken
};

// `sources` is any sized range of pointer-like elements with IsPlaying() (AudioChannel*,
// AudioSource*, Ref<AudioSource>). Null elements count as busy. No allocation.
template <class Range>
PoolPick PickSource(const Range& sources) {
  PoolPick pick;
  int i = 0;
  for (const auto& s : sources) {
    if (s && !s->IsPlaying()) {
      pick.index = i;
      pick.free = true;
      return pick;
    }
    ++i;
  }
  pick.index = i - 1;
  return pick;
}

}  // namespace rf
