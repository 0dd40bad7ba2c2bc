#pragma once
// The game's one seedable random generator (xoshiro128**), the same sequence on every
// platform for the same seed.
#include <array>
#include <cstdint>

#include "runtime/core/Math.h"

namespace rf {

class Random {
 public:
  static void Seed(uint64_t seed);
  // Uniform float in [0, 1).
  static float Value();
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in [min, max].
  static float Range(float min, float max);
  // Uniform point inside the unit circle.
  static Vec2 InsideUnitCircle();
  // Raw 32 random bits.
  static uint32_t Next();
  // The generator's whole state, to go on later from exactly this point.
  static std::array<uint32_t, 4> State();
  // Goes on from a state taken with State(); an all-zero state (never produced) is refused.
  static bool SetState(const std::array<uint32_t, 4>& state);
};

}  // namespace rf
