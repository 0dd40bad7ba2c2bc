#include "runtime/ui/CanvasGroup.h"

#include <algorithm>

namespace rf {

float CanvasGroup::EffectiveAlpha(const Object& object) {
  float a = 1;
  for (const Object* o = &object; o; o = o->parent())
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
      if (g->enabled()) a *= std::clamp(g->alpha, 0.0f, 1.0f);
  return a;
}

bool CanvasGroup::AllowsInteraction(const Object& object) {
  for (const Object* o = &object; o; o = o->parent())
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
      if (g->enabled() && !g->interactable) return false;
  return true;
}

}  // namespace rf
