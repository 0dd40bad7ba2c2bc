#pragma once
// The finger record handed to finger-down, finger-update and finger-up handlers.
#include "runtime/core/Math.h"

namespace rf {

struct TouchFinger {
  // Which finger: 0 for the mouse and the first touch, further touches count up (scripts may
  // use −9..9).
  int index = 0;
  // Where it is now, in screen pixels from the top-left corner (y grows downward).
  Vec2 screenPosition{0, 0};
  // True when it is over an on-screen control (judged at each event from the position).
  bool isOverGui = false;
};

}  // namespace rf
