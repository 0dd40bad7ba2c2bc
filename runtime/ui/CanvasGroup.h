#pragma once
// Group opacity for a widget and everything below it: alphas of nested groups multiply, and
// a group can make its widgets unclickable or let touches pass through them.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class CanvasGroup : public Component {
  RF_COMPONENT(CanvasGroup)
 public:
  float alpha = 1;             // 0 transparent .. 1 opaque; fades drive it
  bool interactable = true;    // false: buttons below ignore clicks (they still block touches)
  bool blocksRaycasts = true;  // false: touches pass through everything below

  static void Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  }

  // The product of the alphas of every enabled group on this object and its ancestors.
  static float EffectiveAlpha(const Object& object);
  // False when an enabled group on this object or an ancestor is not interactable.
  static bool AllowsInteraction(const Object& object);
};

}  // namespace rf
