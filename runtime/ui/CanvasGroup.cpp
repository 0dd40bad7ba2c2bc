#include "runtime/ui/CanvasGroup.h"

#include <algorithm>

namespace rf {

// Both walk the components in place: they run while drawing, which allocates nothing.
float CanvasGroup::EffectiveAlpha(const Object& object) {
  float a = 1;
  for (const Object* o = &object; o; o = o->parent())
    for (const auto& c : o->Components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) a *= std::clamp(g->alpha, 0.0f, 1.0f);
  return a;
}

bool CanvasGroup::AllowsInteraction(const Object& object) {
  for (const Object* o = &object; o; o = o->parent())
    for (const auto& c : o->Components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable) return false;
  return true;
}

}  // namespace rf
