/*
 * Registers the picture's fields by name for reflection; the string names are the keys, separate
 * from the C++ members they point to.
 */
#include "runtime/ui/Picture.h"

namespace rf {

void Picture::Describe(TypeBuilder<Picture>& t) {
  t.Field("sprite", &Picture::sprite)
      .Field("color", &Picture::color)
      .Field("preserveAspect", &Picture::preserveAspect)
      .Field("cornerRadius", &Picture::cornerRadius)
      .Field("gradient", &Picture::gradient)
      .Field("bottomColor", &Picture::bottomColor)
      .Field("raycastTarget", &Picture::raycastTarget);
}

}  // namespace rf
