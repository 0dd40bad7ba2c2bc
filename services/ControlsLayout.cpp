/*
 * Mirrors the listed controls when the left-handed setting flips. The change count is compared
 * first, so the setting is read only after it moves.
 */
#include "services/ControlsLayout.h"

#include "runtime/ui/RectTransform.h"
#include "services/PlayerSettings.h"

namespace rf {

void ControlsLayout::Describe(TypeBuilder<ControlsLayout>& t) { t.Field("controls", &ControlsLayout::controls); }

void ControlsLayout::OnStart() { OnFrame(); }

void ControlsLayout::OnFrame() {
  if (seenChanges_ == PlayerSettings::Changes()) return;
  seenChanges_ = PlayerSettings::Changes();
  Apply(PlayerSettings::LeftHanded());
}

void ControlsLayout::Apply(bool leftHanded) {
  // Other settings may raise the count too; mirroring again for the same hand would undo the
  // layout.
  if (leftHanded == mirrored_) return;
  mirrored_ = leftHanded;
  // Mirroring twice gives the authored layout back, so no copy of it is kept.
  for (const Ref<Object>& c : controls) {
    Object* o = c.Get();
    RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt) continue;
    // Saved because the next line overwrites it: anchors 0.1 to 0.3 become 0.7 to 0.9, with min
    // still below max.
    const float minX = rt->anchorMin.x;
    rt->anchorMin.x = 1 - rt->anchorMax.x;
    rt->anchorMax.x = 1 - minX;
    rt->pivot.x = 1 - rt->pivot.x;
    rt->anchoredPosition.x = -rt->anchoredPosition.x;
  }
}

}  // namespace rf
