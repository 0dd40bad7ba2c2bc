#pragma once
// Easing curves: how far along its distance a tween is after a fraction of its duration.

namespace rf {

enum class Ease {
  Linear,   // covers u of the distance
  InQuad,   // covers u² of the distance: starts slow
  OutQuad,  // covers 1 − (1 − u)² of the distance: ends slow (the default)
};

// The covered fraction of the distance after the fraction u (0..1) of the duration.
inline float EaseValue(Ease ease, float u) {
  switch (ease) {
    case Ease::Linear:
      return u;
    case Ease::InQuad:
      return u * u;
    case Ease::OutQuad:
      return 1.0f - (1.0f - u) * (1.0f - u);
  }
  return u;
}

}  // namespace rf
