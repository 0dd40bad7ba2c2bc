#include "services/RowLayout.h"

#include "runtime/ui/RectTransform.h"

namespace rf {

void RowLayout::Arrange() {
  Object& row = object();
  float total = 0;
  int count = 0;
  for (size_t i = 0; i < row.ChildCount(); ++i) {
    Object* c = row.GetChild(i);
    auto* rt = c->GetComponent<RectTransform>();
    if (!rt || !c->activeSelf() || c->IsDestroying()) continue;
    total += rt->sizeDelta.x;
    ++count;
  }
  if (count == 0) return;
  total += spacing * static_cast<float>(count - 1);
  float x = -total / 2;
  for (size_t i = 0; i < row.ChildCount(); ++i) {
    Object* c = row.GetChild(i);
    auto* rt = c->GetComponent<RectTransform>();
    if (!rt || !c->activeSelf() || c->IsDestroying()) continue;
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->anchoredPosition.x = x + rt->sizeDelta.x * rt->pivot.x;
    x += rt->sizeDelta.x + spacing;
  }
}

}  // namespace rf
