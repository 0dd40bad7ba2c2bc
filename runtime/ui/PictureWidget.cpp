/*
 * Binds the names of the widget's picture, colour, shape and touch settings to its members, giving
 * reflection the list it works from.
 */
#include "runtime/ui/PictureWidget.h"

namespace rf {

void PictureWidget::Describe(TypeBuilder<PictureWidget>& t) {
  t.Field("sprite", &PictureWidget::sprite)
      .Field("color", &PictureWidget::color)
      .Field("preserveAspect", &PictureWidget::preserveAspect)
      .Field("cornerRadius", &PictureWidget::cornerRadius)
      .Field("gradient", &PictureWidget::gradient)
      .Field("bottomColor", &PictureWidget::bottomColor)
      .Field("raycastTarget", &PictureWidget::raycastTarget);
}

}  // namespace rf
