#pragma once
// An axis-aligned rectangle in the pixels of a canvas: top-left corner and size, y down.
#include "runtime/core/Math.h"

namespace rf {

struct UiRect {
  Vec2 position{0, 0};  // top-left corner
  Vec2 size{0, 0};

  Vec2 Center() const { return position + size * 0.5f; }
  Vec2 Max() const { return position + size; }
  // True when the point lies inside or on the edge.
  bool Contains(Vec2 p) const {
    return p.x >= position.x && p.y >= position.y && p.x <= position.x + size.x && p.y <= position.y + size.y;
  }
};

}  // namespace rf
