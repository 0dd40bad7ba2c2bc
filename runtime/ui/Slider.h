#pragma once
// A slider widget showing a value between a minimum and a maximum (health and stamina
// bars): its fill rectangle is stretched from the start edge to the value's fraction.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

// Which edge the fill grows from.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SliderDirection> {
  static constexpr std::pair<const char*, SliderDirection> values[] = {
      {"LeftToRight", SliderDirection::LeftToRight},
      {"RightToLeft", SliderDirection::RightToLeft},
      {"BottomToTop", SliderDirection::BottomToTop},
      {"TopToBottom", SliderDirection::TopToBottom}};
};

class Slider : public Component {
  RF_COMPONENT(Slider)
 public:
  Ref<Object> fillRect;    // a widget below the slider; its anchors are set from the value
  Ref<Object> handleRect;  // optional: a widget placed at the value's fraction
  SliderDirection direction = SliderDirection::LeftToRight;
  bool wholeNumbers = false;  // values round to integers

  static void Describe(TypeBuilder<Slider>& t);

  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  // The value, always within [min, max] (for min > max, within [max, min]).
  float Value() const;
  // The value as a fraction 0..1 of the range; 0 when the range is empty.
  float NormalizedValue() const;

  // Setting a bound keeps the value inside the new range.
  void SetMinValue(float v);
  void SetMaxValue(float v);
  // Clamps to the range (and rounds with wholeNumbers); non-finite values are ignored.
  void SetValue(float v);
  void SetNormalizedValue(float fraction);

  // Writes the fill and handle anchors for the current value (the layout calls it too).
  void UpdateVisuals();

  void OnCreate() override;

 private:
  float Clamp(float v) const;

  float minValue_ = 0;
  float maxValue_ = 1;
  float value_ = 0;
};

}  // namespace rf
