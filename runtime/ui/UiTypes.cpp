/*
 * Makes the widget classes known to the type registry, so that scene files can name them in a
 * component's "type" field, and adds the loader through which their sprites come from content, in
 * one start-up call.
 */
#include "runtime/ui/UiTypes.h"

#include "runtime/core/Reflect.h"
#include "runtime/render/Picture.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/FixedJoystick.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

namespace rf {

void RegisterUiTypes() {
  TypeRegistry::AddComponent<Canvas>();
  TypeRegistry::AddComponent<RectTransform>();
  TypeRegistry::AddComponent<CanvasGroup>();
  TypeRegistry::AddComponent<PictureWidget>();
  TypeRegistry::AddComponent<Text>();
  TypeRegistry::AddComponent<Button>();
  TypeRegistry::AddComponent<Slider>();
  TypeRegistry::AddComponent<FixedJoystick>();
  RegisterPictureLoader();
}

}  // namespace rf
