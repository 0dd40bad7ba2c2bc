#pragma once
// A picture widget: a content picture stretched over its rectangle, tinted by `color`;
// without a picture it is a filled (optionally rounded, optionally graded) rectangle of that
// colour.
#include <memory>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/render/Picture.h"

namespace rf {

class PictureWidget : public Component {
  RF_COMPONENT(PictureWidget)
 public:
  std::shared_ptr<const Picture> sprite;  // a content path in scenes; null draws a plain rectangle
  Color color{1, 1, 1, 1};                // tint, multiplied with the picture's pixels
  bool preserveAspect = false;            // fit the picture inside the rectangle, centred
  float cornerRadius = 0;                 // canvas units; plain rectangles only
  bool gradient = false;                  // plain rectangles: `color` at the top to `bottomColor`
  Color bottomColor{1, 1, 1, 1};
  bool raycastTarget = false;             // true: touches on it count as over a control

  static void Describe(TypeBuilder<PictureWidget>& t);
};

}  // namespace rf
