/*
 * Keeps a value inside a range and shows it by moving the anchors of the fill and handle widgets.
 * The setters ignore non-finite input, store, clamp and then call UpdateVisuals, which works from
 * the normalized fraction.
 */
#include "runtime/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "runtime/ui/RectTransform.h"

namespace rf {

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.Field("minValue", &Slider::minValue_)
      .Field("maxValue", &Slider::maxValue_)
      .Field("value", &Slider::value_)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("direction", &Slider::direction)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect);
}

float Slider::Clamp(float v) const {
  const float lo = std::min(minValue_, maxValue_);
  const float hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  // Rounding can leave the range, so the result is clamped again to the whole numbers inside it:
  // in 0.5..2.5, 2.5 rounds to 3 and comes back to 2. The inner choice keeps the lower bound from
  // exceeding the upper, as std::clamp requires.
  if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi) < std::ceil(lo) ? std::ceil(lo) : std::floor(hi));
  return v;
}

// Clamped again on reading because wholeNumbers is a public field and can change without a setter
// running.
float Slider::Value() const { return Clamp(value_); }

float Slider::NormalizedValue() const {
  if (minValue_ == maxValue_) return 0;
  // Also works for a reversed range: from 10 to 0, a value of 3 gives -7 / -10 = 0.7.
  return std::clamp((Value() - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

// The value is clamped at once, so the order of two bound changes matters. From 0..1 with 0.5,
// setting the minimum to 10 gives 1, then the maximum to 20 gives 10.
void Slider::SetMinValue(float v) {
  if (!std::isfinite(v)) return;
  minValue_ = v;
  value_ = Clamp(value_);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  if (!std::isfinite(v)) return;
  maxValue_ = v;
  value_ = Clamp(value_);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  if (!std::isfinite(v)) return;
  value_ = Clamp(v);
  UpdateVisuals();
}

void Slider::SetNormalizedValue(float fraction) {
  if (!std::isfinite(fraction)) return;
  SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
  const float n = NormalizedValue();
  const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = horizontal ? 0 : 1;
  if (Object* fill = fillRect.Get())
    if (auto* rt = fill->GetComponent<RectTransform>()) {
      // Across the axis the anchors span the whole parent. At n = 0.25 a reversed fill runs from
      // 0.75 to 1.
      Vec2 lo{0, 0}, hi{1, 1};
      if (reversed)
        lo[axis] = 1 - n;
      else
        hi[axis] = n;
      rt->anchorMin = lo;
      rt->anchorMax = hi;
    }
  if (Object* handle = handleRect.Get())
    if (auto* rt = handle->GetComponent<RectTransform>()) {
      const float at = reversed ? 1 - n : n;
      Vec2 lo{0, 0}, hi{1, 1};
      lo[axis] = hi[axis] = at;
      rt->anchorMin = lo;
      rt->anchorMax = hi;
    }
}

void Slider::OnCreate() {
  value_ = Clamp(value_);
  UpdateVisuals();
}

}  // namespace rf
