/*
 * Computes a canvas's scale for a screen and keeps the shared list of enabled canvases. OnEnable
 * appends and OnDisable removes, so list order is enabling order and a re-enabled canvas moves to
 * the end. Both also drop entries whose canvas is gone.
 */
#include "runtime/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace rf {
namespace {

std::vector<Ref<Canvas>>& LiveList() {
  static std::vector<Ref<Canvas>> list;
  return list;
}
long long nextSerial = 1;

}  // namespace

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("renderMode", &Canvas::renderMode)
      .Field("scaleMode", &Canvas::scaleMode)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("minTouchSize", &Canvas::minTouchSize)
      .Field("ignoreSafeArea", &Canvas::ignoreSafeArea);
}

float Canvas::ScaleFactorFor(Vec2 screenSize) const {
  if (IsWorldSpace() || scaleMode == CanvasScaleMode::ConstantPixelSize) return 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0) return 1;
  // A geometric blend keeps the factor symmetric: doubling the width is undone by halving it.
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // For 2560x1080 against 1280x720 the ratios are 2 and 1.5: match 0 gives 2, match 1 gives 1.5,
  // and 0.5 gives about 1.73. The logarithms need the positive sizes checked above.
  const float logW = std::log2(screenSize.x / referenceResolution.x);
  const float logH = std::log2(screenSize.y / referenceResolution.y);
  return std::exp2(logW + (logH - logW) * match);
}

void Canvas::OnEnable() {
  // A later enabling always gets a larger serial.
  enableSerial_ = nextSerial++;
  auto& list = LiveList();
  std::erase_if(list, [](const Ref<Canvas>& c) { return !c; });
  list.push_back(this);
}

void Canvas::OnDisable() {
  auto& list = LiveList();
  std::erase_if(list, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

const std::vector<Ref<Canvas>>& Canvas::Live() { return LiveList(); }

}  // namespace rf
