/*
 * Keeps one generator state for the whole program, so every draw moves the sequence that later
 * callers see. Seeding or restoring replaces that state, and the float, integer and circle helpers
 * all draw through the raw step.
 */
#include "runtime/core/Random.h"

namespace rf {
namespace {
uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x5A308D31u};

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
  // SplitMix advances the local seed by reference, so the second call gives different bits.
  const uint64_t a = SplitMix(seed), b = SplitMix(seed);
  s[0] = static_cast<uint32_t>(a);
  s[1] = static_cast<uint32_t>(a >> 32);
  s[2] = static_cast<uint32_t>(b);
  s[3] = static_cast<uint32_t>(b >> 32);
  // From an all-zero state the step would yield zeros forever.
  if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}

std::array<uint32_t, 4> Random::State() { return {s[0], s[1], s[2], s[3]}; }

bool Random::SetState(const std::array<uint32_t, 4>& state) {
  if ((state[0] | state[1] | state[2] | state[3]) == 0) return false;
  for (int i = 0; i < 4; ++i) s[i] = state[i];
  return true;
}

uint32_t Random::Next() {
  const uint32_t result = Rotl(s[1] * 5, 7) * 9;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

// 24 bits fit a float exactly, so the largest result stays below 1.
float Random::Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply and shift scales the draw: span 10 and 0x80000000 give offset 5.
  return minInclusive + static_cast<int>((static_cast<uint64_t>(Next()) * span) >> 32);
}

float Random::Range(float min, float max) {
  return min + (max - min) * (static_cast<float>(Next() >> 8) * (1.0f / 16777215.0f));
}

// Redraws points outside the circle, so the number of draws used varies.
Vec2 Random::InsideUnitCircle() {
  for (;;) {
    const Vec2 p(Value() * 2 - 1, Value() * 2 - 1);
    if (glm::dot(p, p) < 1.0f) return p;
  }
}

}  // namespace rf
