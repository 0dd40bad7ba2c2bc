#pragma once
// A picture widget: a sprite stretched over its rectangle, tinted by `color`; without a
// sprite it is a filled (optionally rounded, optionally graded) rectangle of that colour.
#include <memory>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/ui/Sprite.h"

namespace rf {

class Picture : public Component {
  RF_COMPONENT(Picture)
 public:
  std::shared_ptr<const Sprite> sprite;  // a content path in scenes; null draws a plain rectangle
  Color color{1, 1, 1, 1};               // tint, multiplied with the sprite's pixels
  bool preserveAspect = false;           // fit the sprite inside the rectangle, centred
  float cornerRadius = 0;                // canvas units; plain rectangles only
  bool gradient = false;                 // plain rectangles: `color` at the top to `bottomColor`
  Color bottomColor{1, 1, 1, 1};
  bool raycastTarget = false;            // true: touches on it count as over a control

  static void Describe(TypeBuilder<Picture>& t);
};

}  // namespace rf
