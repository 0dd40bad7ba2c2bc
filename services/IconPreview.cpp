/*
 * Turns a list of pictures into child widgets when the component is created; an empty list creates
 * nothing and leaves icon unset.
 */
#include "services/IconPreview.h"

#include <string>

#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"

namespace rf {

void IconPreview::OnCreate() {
  for (size_t i = 0; i < icons.size(); ++i) {
    Object* o = Object::Create("icon" + std::to_string(i));
    o->SetParent(&object(), true);
    o->AddComponent<RectTransform>();
    o->AddComponent<PictureWidget>()->sprite = icons[i];
    icon = o;
  }
}

}  // namespace rf
