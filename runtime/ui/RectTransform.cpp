/*
 * Registers the placement fields and keeps two ways of placing a widget in step. Under a parent
 * with a RectTransform the anchored fields hold the position; a layout root takes it from the
 * object's local position instead.
 */
#include "runtime/ui/RectTransform.h"

#include "runtime/ui/Canvas.h"

namespace rf {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchoredZ", &RectTransform::anchoredZ);
}

bool RectTransform::IsLayoutRoot() const {
  const Object* parent = object().parent();
  return parent == nullptr || parent->GetComponent<RectTransform>() == nullptr;
}

Vec3 RectTransform::AnchoredPosition3D() const {
  if (IsLayoutRoot()) return object().transform().localPosition;
  return {anchoredPosition.x, anchoredPosition.y, anchoredZ};
}

// The fields are written for a root too, although the getter then reads only the transform, so
// both hold the same position after this call.
void RectTransform::SetAnchoredPosition3D(Vec3 position) {
  anchoredPosition = {position.x, position.y};
  anchoredZ = position.z;
  if (IsLayoutRoot()) object().transform().localPosition = position;
}

Canvas* RectTransform::LaidOutCanvas() const { return laidOutCanvas_.Get(); }

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

}  // namespace rf
